// The Authenticode signatures of real files, against what osslsigncode (Debian's osslsigncode)
// reads and computes in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "directories/certificates/certificate_report.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

// The value after the colon of the first line that starts with label, trimmed.
std::string FirstValue(const std::string& output, const std::string& label) {
  // Scans output line by line; "  Serial: 01ab\r" with label "Serial" gives "01ab".
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    // After the last line this passes the string's end and stops the loop.
    at = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    // rfind with position 0 is a prefix test: it matches only at the start of the trimmed line.
    if (line.rfind(label, 0) != 0) continue;
    // With no colon, npos + 1 wraps to 0 and the whole line is taken.
    std::string value = line.substr(line.find(':') + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(" \r") + 1);
    return value;
  }
  // No line with that label gives an empty string, which fails the comparison it feeds.
  return {};
}

std::string Upper(std::string text) {
  // Each char is cast to unsigned char first, as std::toupper requires for values outside the
  // unsigned range.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// osslsigncode's "Sep  9 16:20:53 2019 GMT" as the report writes it, "2019-09-09 16:20:53 UTC".
std::string ReportTime(const std::string& time) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Three letters plus the terminating null.
  char month[4] = {};
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  // All six numbers must be read, otherwise the input is returned marked as unreadable so that the
  // comparison fails and shows it.
  if (std::sscanf(time.c_str(), "%3s %d %d:%d:%d %d", month, &day, &hour, &minute, &second,
                  &year) != 6) {
    return "unreadable: " + time;
  }
  const auto found = std::find_if(std::begin(kMonths), std::end(kMonths),
                                  [&](const char* name) { return std::string(name) == month; });
  char text[80];
  // The month number is the index in kMonths plus one, so "Sep" gives 9.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", year,
                static_cast<int>(found - std::begin(kMonths)) + 1, day, hour, minute, second);
  return text;
}

// Returns the text of the first field with that key, or an empty string.
std::string FieldText(const ReportSection& section, const std::string& key) {
  for (const ReportField& field : section.Fields) {
    if (field.Key == key) return field.Value.text;
  }
  return {};
}

// The primary signature's stated and computed digests, its signer and its signing time, as
// osslsigncode reads them.
TEST(RealFiles, SignedProgramsAgreeWithOsslsigncode) {
  const auto files = testing::RealFiles(RealFileGroup::MicrosoftBuilt);
  if (files.empty()) GTEST_SKIP() << testing::RealFilesMissing(RealFileGroup::MicrosoftBuilt);
  std::size_t signedFiles = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto file = OpenFileReadOnly(path);
    ASSERT_TRUE(file);
    const std::optional<ReportSection> certificates =
        DescribeCertificates(ReadImage(*file).Image, *file);
    // Files without a certificate section are not counted.
    if (!certificates) continue;
    ++signedFiles;
    // Without the network, only the revocation lists are out of reach.
    const std::optional<std::string> out =
        testing::ToolOutput("osslsigncode verify -ignore-crl -in", "", path);
    // Skips the whole test at the first signed file if the tool gives no output.
    if (!out) GTEST_SKIP() << "osslsigncode is not installed or did not verify the file";
    // The first detail of the first row of the first table is the primary signature.
    const ReportSection& signature = certificates->Tables.at(0).Rows.at(0).Details.at(0);
    EXPECT_FALSE(signature.Stopped);
    const std::string algorithm = FieldText(signature, "digest_algorithm");
    // The report's algorithm name is compared without its fourth character.
    EXPECT_EQ(FirstValue(*out, "Message digest algorithm"),
              algorithm.substr(0, 3) + algorithm.substr(4));
    EXPECT_EQ(FirstValue(*out, "Current message digest"), Upper(FieldText(signature, "file_digest")));
    EXPECT_EQ(FirstValue(*out, "Calculated message digest"),
              Upper(FieldText(signature, "computed_digest")));
    EXPECT_EQ(FieldText(signature, "digest_comparison"), "matches");
    const ReportTable& signers = signature.Tables.at(0);
    ASSERT_EQ(signers.Key, "signers");
    ASSERT_EQ(signers.Rows.size(), 1u);
    // Cell 2 of the signer row holds the serial and cell 4 the signing time.
    EXPECT_EQ(FirstValue(*out, "Serial"), signers.Rows[0].Cells[2].text);
    // Both programs carry the time that their time-stamp token signed.
    EXPECT_EQ(ReportTime(FirstValue(*out, "Signing time")), signers.Rows[0].Cells[4].text);
    EXPECT_EQ(signers.Rows[0].Cells[5].text, "time-stamp token");
  }
  // At least two signed files must have been checked.
  EXPECT_GE(signedFiles, 2u) << "the two snoretoast programs are signed";
}

}  // namespace
}  // namespace zentara
