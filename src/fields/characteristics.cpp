/*
 * Holds the check-box tables for the file header's and the sections' Characteristics bits as
 * static constant arrays. They are handed out as spans, so callers read the one shared table. Each
 * entry pairs a caption with the single bit it stands for.
 */
#include "fields/characteristics.h"

#include <array>

namespace zentara {

std::span<const CharacteristicFlag> FileCharacteristicFlags() {
  // Row order is the order of the boxes, not the order of the bits. Only the large-address box
  // carries a hint.
  static constexpr std::array<CharacteristicFlag, 5> kFlags = {{
      {"CheckBoxSystem", "System file", 0x1000},
      {"CheckBoxDLL", "File is a DLL", 0x2000},
      {"CheckBoxExec", "File is executable", 0x0002},
      {"CheckBox32Bit", "Supports 32 bit words", 0x0100},
      {"CheckBoxLargeAddress", "Large Address Aware", 0x0020,
       "Application can handle addresses larger than 2 GB"},
  }};
  return kFlags;
}

std::span<const CharacteristicFlag> SectionCharacteristicFlags() {
  static constexpr auto kFlags = std::to_array<CharacteristicFlag>({
      {"", "Section can be discarded", 0x02000000},
      {"", "Section is not cachable", 0x04000000},
      {"", "Section is not pageable", 0x08000000},
      {"", "Section is shareable", 0x10000000},
      {"", "Section is executable", 0x20000000},
      {"", "Section is readable", 0x40000000},
      {"", "Section is writeable", 0x80000000},
      {"", "Section contains code", 0x00000020},
      {"", "Section contains initialized data", 0x00000040},
      {"", "Section contains uninitialized data", 0x00000080},
      {"", "Section contains comments", 0x00000200},
      {"", "Section contents will not be part of image", 0x00000800},
      {"", "Section contains extended relocations", 0x01000000},
  });
  // The section boxes are addressed by position, so a row added or removed without
  // kSectionFlagCount following it stops the build here.
  static_assert(kFlags.size() == kSectionFlagCount);
  return kFlags;
}

}  // namespace zentara
