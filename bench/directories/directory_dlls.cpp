/*
 * Builds the synthetic PE32+ DLLs of the benchmarks with the test PeBuilder. Each has a code
 * section and a data section whose size is estimated from the entry counts, and the export or
 * import directory is placed at the virtual address of that last section.
 */
#include "directory_dlls.h"

#include <cstdio>
#include <string>

#include "support/pe_builder.h"

namespace zentara::bench {
namespace {

using testing::PeBuilder;

std::string Numbered(const char* prefix, std::uint32_t n) {
  char text[64];
  // The six-digit zero padding keeps the names in index order when sorted, up to 999999; for
  // example 42 gives "ZentaraBenchExport_000042".
  std::snprintf(text, sizeof text, "%s%06u", prefix, n);
  return text;
}

// A DLL with a code section and a data section of `dataSize` bytes for a directory.
PeBuilder DllWithDataSection(std::uint32_t dataSize) {
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.Characteristics(0x2022).EntryPoint(0x1010);
  pe.AddLaidOutSection(".text", 0x10000, 0x10000);
  pe.AddLaidOutSection(".rdata", dataSize, dataSize, 0x40000040);
  return pe;
}

}  // namespace

std::vector<std::uint8_t> ExportDll(std::uint32_t functions, std::uint32_t names) {
  testing::ExportContent exportContent;
  exportContent.Functions.reserve(functions);
  for (std::uint32_t i = 0; i < functions; ++i)
    exportContent.Functions.push_back(0x1000 + (i * 16) % 0x10000);
  exportContent.Names.reserve(names);
  for (std::uint32_t k = 0; k < names; ++k) {
    exportContent.Names.push_back(
        {Numbered("ZentaraBenchExport_", k), static_cast<std::uint16_t>(k)});
  }
  // The estimate allows 64 bytes plus 4 per function and 32 per name: 100000 and 100000 give
  // 3,600,064 bytes.
  PeBuilder pe = DllWithDataSection(64 + functions * 4 + names * 32);
  return pe.Exports(pe.Sections().back().VirtualAddress, exportContent).Build();
}

std::vector<std::uint8_t> ImportDll(std::uint32_t functions) {
  testing::ImportModuleContent module{"ZENTARA_BENCH.dll", {}};
  module.Functions.reserve(functions);
  for (std::uint32_t n = 0; n < functions; ++n) {
    module.Functions.push_back(
        {std::nullopt, static_cast<std::uint16_t>(n), Numbered("ImportedFunction_", n)});
  }
  // The estimate allows 128 bytes plus 48 per function.
  PeBuilder pe = DllWithDataSection(128 + functions * 48);
  return pe.Imports(pe.Sections().back().VirtualAddress, {module}).Build();
}

}  // namespace zentara::bench
