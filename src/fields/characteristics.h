#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zentara {

// One check box that stands for one bit of a Characteristics value.
struct CharacteristicFlag {
  const char* ControlName;  // empty for the section boxes, which are addressed by index
  const char* Caption;
  std::uint32_t Mask;
  const char* Hint = "";
};

// The five boxes of the file header's 16-bit Characteristics.
std::span<const CharacteristicFlag> FileCharacteristicFlags();
// The thirteen boxes of every section page, in box order.
inline constexpr std::size_t kSectionFlagCount = 13;
std::span<const CharacteristicFlag> SectionCharacteristicFlags();

}  // namespace zentara
