// Debug directories of real files against llvm-readobj's --coff-debug-directory, entry by entry,
// with the CodeView records' GUIDs, ages and PDB paths.
#include "directories/debug_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "image/reader.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_images.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

std::string TextOf(const ReportValue& value) {
  return value.kind == ReportValue::Kind::Number ? std::to_string(value.number) : value.text;
}

// The GUID that llvm-readobj writes as its 16 bytes in file order, "(C3 20 6D 12 ...)", in the
// registry's form, whose first three groups are little-endian numbers.
std::string RegistryGuid(const std::string& bytesText) {
  std::istringstream in(bytesText);
  std::vector<std::string> bytes;
  for (std::string byte; in >> byte;) bytes.push_back(byte);
  if (bytes.size() != 16) return "malformed: " + bytesText;
  const auto run = [&](std::initializer_list<int> order) {
    std::string text;
    for (const int i : order) text += bytes[static_cast<std::size_t>(i)];
    return text;
  };
  return "{" + run({3, 2, 1, 0}) + "-" + run({5, 4}) + "-" + run({7, 6}) + "-" + run({8, 9}) + "-" +
         run({10, 11, 12, 13, 14, 15}) + "}";
}

// Every value of the keys both readers write, in entry order.
using Values = std::map<std::string, std::vector<std::string>>;

Values ReadobjEntries(const std::string& output) {
  Values values;
  for (const char* key : {"Characteristics", "MajorVersion", "MinorVersion", "SizeOfData",
                          "AddressOfRawData", "PointerToRawData", "PDBAge", "PDBFileName"}) {
    values[key] = testing::ReadobjValues(output, key);
  }
  for (const char* key : {"TimeDateStamp", "Type"}) {
    for (const std::string& value : testing::ReadobjValues(output, key)) {
      values[key].push_back(testing::InParentheses(value));
    }
  }
  std::vector<std::string>& guids = values["PDBGUID"];
  for (const std::string& value : testing::ReadobjValues(output, "PDBGUID")) {
    guids.push_back(RegistryGuid(testing::InParentheses(value)));
  }
  return values;
}

Values OurEntries(const LoadedImage& image, const ByteSource& file) {
  Values values;
  const std::optional<ReportSection> report = DescribeDebugDirectory(image, file);
  if (!report) return values;
  EXPECT_FALSE(report->Stopped) << report->Stopped->Reason;
  const ReportTable& entries = report->Tables.at(0);
  for (const ReportRow& row : entries.Rows) {
    for (std::size_t column = 0; column < entries.Columns.size(); ++column) {
      const std::string& key = entries.Columns[column].Key;
      if (key == "type_name") continue;
      values[key].push_back(testing::ReadobjHex(row.Cells[column].number));
    }
    for (const ReportSection& detail : row.Details) {
      if (detail.Key != "codeview") continue;
      EXPECT_FALSE(detail.Stopped) << detail.Stopped->Reason;
      for (const ReportField& field : detail.Fields) {
        if (field.Key == "guid") values["PDBGUID"].push_back(TextOf(field.Value));
        if (field.Key == "age") values["PDBAge"].push_back(TextOf(field.Value));
        if (field.Key == "path") values["PDBFileName"].push_back(TextOf(field.Value));
      }
    }
  }
  return values;
}

// The programs, .NET assemblies, and a few of Wine's DLLs (which carry no debug directory).
bool Chosen(const std::filesystem::path& path, RealFileGroup group) {
  if (group == RealFileGroup::MicrosoftBuilt || group == RealFileGroup::DotNet) return true;
  static const char* const kDlls[] = {"kernel32.dll", "ntdll.dll", "user32.dll", "msvcrt.dll"};
  return std::any_of(std::begin(kDlls), std::end(kDlls),
                     [&](const char* name) { return path.filename() == name; });
}

TEST(RealFiles, DebugDirectoriesAgreeWithLlvmReadobj) {
  if (!testing::LlvmReadobjInstalled()) GTEST_SKIP() << testing::kLlvmReadobjMissing;
  std::size_t codeViewRecords = 0;
  const auto missing = testing::VisitRealImages([&](const testing::RealImage& real) {
    if (!Chosen(real.Path, real.Group)) return;
    SCOPED_TRACE(real.Path.string());
    const auto output = testing::LlvmReadobj(real.Path, "--coff-debug-directory");
    ASSERT_TRUE(output) << testing::kLlvmReadobjMissing;
    const Values expected = ReadobjEntries(*output);
    Values ours = OurEntries(real.Image, real.File);
    for (const auto& [key, values] : expected) {
      EXPECT_EQ(ours[key], values) << key;
    }
    codeViewRecords += expected.at("PDBGUID").size();
  });
  if (missing) GTEST_SKIP() << *missing;
  // The Microsoft-built programs that have one: the notifu and snoretoast programs.
  EXPECT_GE(codeViewRecords, 4u);
}

}  // namespace
}  // namespace zentara
