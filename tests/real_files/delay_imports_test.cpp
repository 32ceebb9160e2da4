// Delay-load imports against llvm-readobj's --coff-imports. None of the real files here loads a
// DLL late, so the files are the PE builder's, of both widths, written to the temporary folder.
#include "directories/delay_imports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/reader.h"
#include "real_files/llvm_readobj.h"
#include "support/pe_builder.h"

namespace zentara {
namespace {

using testing::PeBuilder;

// For each width, one builder image is written to disk for llvm-readobj and read from the same
// bytes in memory by our reader. The test then compares five lists, each in order across all
// modules.
TEST(RealFiles, DelayImportsAgreeWithLlvmReadobj) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
    // USER32 gets one import by name with hint 0x1A2 and one by ordinal 7, and SHELL32 one by
    // name. This exercises both forms of the tool's Symbol line.
    pe.AddLaidOutSection(".text", 0x1000, 0x200)
        .AddLaidOutSection(".rdata", 0x1000, 0x1000)
        .DelayImports(0x2000, {{"USER32.dll", {{std::nullopt, 0x1A2, "MessageBoxW"}, {7, 0, ""}}},
                               {"SHELL32.dll", {{std::nullopt, 3, "ShellExecuteW"}}}});
    const std::vector<std::uint8_t> bytes = pe.Build();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       (pe32Plus ? "zentara-delay64.dll" : "zentara-delay32.dll");
    // The temporary ofstream closes at the end of this statement, so the whole file is on disk
    // before llvm-readobj runs.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto output = testing::LlvmReadobj(path, "--coff-imports");
    // The file is removed before the skip check, so a missing tool still leaves nothing behind.
    std::filesystem::remove(path);
    if (!output) GTEST_SKIP() << testing::kLlvmReadobjMissing;

    // Our reader works on the very bytes that were written, so it reads exactly what the tool
    // read.
    const MemoryByteSource file(bytes);
    const LoadedImage image = ReadImage(file).Image;
    const std::optional<DelayImports> imports = ReadDelayImports(image, file);
    ASSERT_TRUE(imports);
    std::vector<std::string> names, handles, iats, ints, symbols;
    for (const DelayImportModule& module : imports->Modules) {
      // An unnamed module still adds one entry, "-", so every list keeps one entry per module.
      names.push_back(module.Name.value_or("-"));
      handles.push_back(testing::ReadobjHex(module.ModuleHandle));
      iats.push_back(testing::ReadobjHex(module.ImportAddressTable));
      ints.push_back(testing::ReadobjHex(module.ImportNameTable));
      for (const DelayImportFunction& function : module.Functions) {
        // An ordinal import is written "(7)" and a named one "MessageBoxW (418)", with the hint
        // 0x1A2 in decimal.
        symbols.push_back(function.Ordinal
                              ? "(" + std::to_string(*function.Ordinal) + ")"
                              : function.Name + " (" + std::to_string(function.Hint) + ")");
      }
    }
    // ReadobjValues collects every line with the key across the whole output, so each list covers
    // all modules at once.
    EXPECT_EQ(testing::ReadobjValues(*output, "Name"), names);
    EXPECT_EQ(testing::ReadobjValues(*output, "ModuleHandle"), handles);
    EXPECT_EQ(testing::ReadobjValues(*output, "ImportAddressTable"), iats);
    EXPECT_EQ(testing::ReadobjValues(*output, "ImportNameTable"), ints);
    EXPECT_EQ(testing::ReadobjValues(*output, "Symbol"), symbols);
  }
}

}  // namespace
}  // namespace zentara
