#pragma once

// The image that the directory readers' tests craft: a small .text and a second section that
// holds the directory under test.

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report.h"
#include "support/pe_builder.h"

namespace zentara::testing {

// .text at RVA 0x1000 (file 0x400), the second section at RVA 0x2000 (file 0x600 while .text has
// its default 0x200 raw bytes); kRdataEnd is where the default second section ends.
inline constexpr std::uint32_t kText = 0x1000;
inline constexpr std::uint32_t kRdata = 0x2000;
inline constexpr std::uint64_t kRdataFile = 0x600;
inline constexpr std::uint32_t kRdataEnd = 0x5000;

struct SecondSection {
  std::string Name = ".rdata";
  std::uint32_t VirtualSize = kRdataEnd - kRdata;
  std::uint32_t RawSize = kRdataEnd - kRdata;
};

// An .rdata of `size` bytes, in memory and in the file.
inline SecondSection RdataOf(std::uint32_t size) { return {".rdata", size, size}; }

inline PeBuilder TwoSections(bool pe32Plus = false, const SecondSection& second = {},
                             std::uint32_t textRawSize = 0x200) {
  PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.AddLaidOutSection(".text", 0x1000, textRawSize)
      .AddLaidOutSection(second.Name, second.VirtualSize, second.RawSize);
  return pe;
}

inline const ReportField* FieldOf(const ReportSection& section, std::string_view key) {
  for (const ReportField& field : section.Fields) {
    if (field.Key == key) return &field;
  }
  return nullptr;
}

}  // namespace zentara::testing
