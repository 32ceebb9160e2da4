/*
 * Checks DescribeCertificates on a small PE32 image whose certificate table sits at kTableOffset
 * and holds signatures made by MakeTestSignature. Image builds the unsigned layout and Signed
 * appends a table with one entry. DigestOf computes the Authenticode digest that a test signature
 * then states, so the report's digest comparison can be checked. Describe opens the built bytes
 * and reads the report, and SignatureOf, Field and Table find the decoded signature and its parts
 * by position or key. The tests cover the digest comparison, what a signature states, nested
 * signatures and their depth limit, faults reported as stops, and entries that are not decoded.
 */
#include "directories/certificates/certificate_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "directories/certificates/authenticode_digest.h"
#include "image/reader.h"
#include "support/pe_builder.h"
#include "support/test_signature.h"

namespace zentara {

// Values as text in the messages of failed expectations.
void PrintTo(const ReportValue& value, std::ostream* out) {
  *out << (value.kind == ReportValue::Kind::Number ? std::to_string(value.number) : value.text);
}

namespace {

using testing::MakeTestSignature;
using testing::PeBuilder;
using testing::TestSignatureRequest;

// .data's raw data ends at 0xA00, so the table follows the image's last section.
constexpr std::uint64_t kTableOffset = 0xA00;
// A certificate entry begins with an 8-byte header, so its signature bytes start here, where the
// stops below are reported.
constexpr std::uint64_t kSignatureOffset = kTableOffset + 8;
constexpr const char* kSha1 = "1.3.14.3.2.26";

// Headers up to 0x400, .text raw at 0x400..0x600 with a few bytes of code, .data up to 0xA00.
PeBuilder Image() {
  PeBuilder pe = PeBuilder::Pe32();
  pe.AddLaidOutSection(".text", 0x1000, 0x200).AddLaidOutSection(".data", 0x1000, 0x400);
  // Puts four bytes of code at the start of .text's raw data, so the digest covers a code byte
  // that a case changes.
  return pe.SetBytes(0x400, {0x55, 0x8B, 0xEC, 0xC3});
}

PeBuilder Signed(PeBuilder pe, const std::vector<std::uint8_t>& signature) {
  return pe.CertificateTable(kTableOffset, {{signature}});
}

// The image's Authenticode digest: signing writes nothing that it covers.
std::vector<std::uint8_t> DigestOf(const PeBuilder& pe, DigestAlgorithm algorithm) {
  // The table is laid out with a one-byte signature. Because the digest skips what signing writes,
  // the result equals the digest of the image signed with any signature.
  const MemoryByteSource file(Signed(pe, {0}).Build());
  return ComputeAuthenticodeDigest(ReadImage(file).Image, file, algorithm).Digest;
}

ReportSection Describe(const std::vector<std::uint8_t>& bytes) {
  const MemoryByteSource file(bytes);
  std::optional<ReportSection> section = DescribeCertificates(ReadImage(file).Image, file);
  // Throws so that callers get the section itself, and the test fails if there is none.
  if (!section) throw std::runtime_error("no certificates section");
  return *section;
}

const ReportSection& SignatureOf(const ReportSection& certificates) {
  // at() throws if the table, row or detail is missing, which fails the test instead of reading
  // out of range.
  return certificates.Tables.at(0).Rows.at(0).Details.at(0);
}

const ReportValue* Field(const ReportSection& section, const std::string& key) {
  const auto found = std::find_if(section.Fields.begin(), section.Fields.end(),
                                  [&](const ReportField& field) { return field.Key == key; });
  // Returns nullptr when no field has the key.
  return found == section.Fields.end() ? nullptr : &found->Value;
}

const ReportTable* Table(const ReportSection& section, const std::string& key) {
  const auto found = std::find_if(section.Tables.begin(), section.Tables.end(),
                                  [&](const ReportTable& table) { return table.Key == key; });
  return found == section.Tables.end() ? nullptr : &*found;
}

ReportValue Text(const char* text) { return ReportValue::Text(text); }

// The stated digest is of the image as signed: what signing writes leaves it matching, any other
// byte changed does not.
TEST(CertificateReport, TheSignedDigestMatchesUntilTheImageChanges) {
  TestSignatureRequest request;
  request.FileDigest = DigestOf(Image(), DigestAlgorithm::Sha256);
  const std::vector<std::uint8_t> signature = MakeTestSignature(request);
  // This is the CheckSum field's offset, which the second case rewrites. The digest skips that
  // field, so the image still matches.
  const std::uint64_t checksum = 0x80 + 24 + 64;
  const struct {
    const char* What;
    PeBuilder Pe;
    const char* Comparison;
  } cases[] = {
      {"as signed", Signed(Image(), signature), "matches"},
      {"another CheckSum", Signed(Image(), signature).SetU32(checksum, 0x12345678), "matches"},
      {"a byte of code", Signed(Image(), signature).SetBytes(0x401, {0x90}), "does not match"},
      {"a byte of the DOS stub", Signed(Image(), signature).SetBytes(0x40, {0x0E}),
       "does not match"},
      {"data appended after the table", Signed(Image(), signature).FileSize(0x1200),
       "does not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const ReportSection certificates = Describe(c.Pe.Build());
    const ReportSection& authenticode = SignatureOf(certificates);
    // The stop reason is only streamed when the expectation fails, that is, when Stopped holds a
    // value.
    EXPECT_FALSE(authenticode.Stopped) << authenticode.Stopped->Reason;
    EXPECT_EQ(*Field(authenticode, "digest_algorithm"), Text("SHA-256"));
    EXPECT_EQ(*Field(authenticode, "digest_comparison"), Text(c.Comparison));
  }
}

TEST(CertificateReport, WhatTheSignatureStatesAndThatItIsNoTrustDecision) {
  TestSignatureRequest request;
  request.SigningTime = 1709212455;  // 2024-02-29 13:14:15
  const ReportSection certificates = Describe(Signed(Image(), MakeTestSignature(request)).Build());
  EXPECT_EQ(certificates.Key, "certificates");
  EXPECT_EQ(*Field(certificates, "offset"), ReportValue::Hex(kTableOffset));
  // The trust field states that no certificate chain is validated, so the report is no trust
  // decision.
  EXPECT_NE(Field(certificates, "trust")->text.find("no certificate chain is validated"),
            std::string::npos);
  const ReportTable& entries = certificates.Tables.at(0);
  ASSERT_EQ(entries.Rows.size(), 1u);
  EXPECT_EQ(entries.Rows[0].FileOffset, kTableOffset);
  // Cell 2 names the entry's revision and cell 4 its certificate type.
  EXPECT_EQ(entries.Rows[0].Cells[2], Text("WIN_CERT_REVISION_2_0"));
  EXPECT_EQ(entries.Rows[0].Cells[4], Text("WIN_CERT_TYPE_PKCS_SIGNED_DATA"));

  const ReportSection& authenticode = SignatureOf(certificates);
  EXPECT_EQ(*Field(authenticode, "content_type"), Text("SpcIndirectDataContent"));
  std::string statedDigest;
  // The request sets no FileDigest. The signature states 32 bytes of 0xAB, which differs from the
  // image's digest.
  for (int i = 0; i < 32; ++i) statedDigest += "ab";
  EXPECT_EQ(*Field(authenticode, "file_digest"), ReportValue::Text(statedDigest));
  EXPECT_EQ(*Field(authenticode, "digest_comparison"), Text("does not match"));
  const ReportTable* signers = Table(authenticode, "signers");
  ASSERT_TRUE(signers);
  ASSERT_EQ(signers->Rows.size(), 1u);
  EXPECT_EQ(signers->Rows[0].Cells,
            (std::vector<ReportValue>{Text(testing::kTestSignerName), Text(testing::kTestRootName),
                                      Text("C0FFEE01"), Text("SHA-256"),
                                      Text("2024-02-29 13:14:15 UTC"), Text("signed attributes")}));
  // In the order the signature carries them, which its encoder may have sorted.
  const ReportTable* chain = Table(authenticode, "certificates");
  ASSERT_TRUE(chain);
  std::vector<std::vector<ReportValue>> carried;
  for (const ReportRow& row : chain->Rows) carried.push_back(row.Cells);
  EXPECT_THAT(carried,
              ::testing::UnorderedElementsAre(
                  std::vector<ReportValue>{Text(testing::kTestSignerName),
                                           Text(testing::kTestRootName), Text("C0FFEE01"),
                                           Text("2020-01-01 00:00:00 UTC"),
                                           Text("2030-06-15 12:00:00 UTC")},
                  std::vector<ReportValue>{Text(testing::kTestRootName),
                                           Text(testing::kTestRootName), Text("01"),
                                           Text("2019-01-01 00:00:00 UTC"),
                                           Text("2049-12-31 23:59:59 UTC")}));
}

// Each nested signature is told as its own, with the file's digest computed by its algorithm.
TEST(CertificateReport, NestedSignaturesEachWithTheirOwnDigest) {
  TestSignatureRequest inner;
  // The inner signature uses SHA-1 and the outer SHA-256. Each states the digest computed by its
  // own algorithm, so both can match.
  inner.DigestOid = kSha1;
  inner.FileDigest = DigestOf(Image(), DigestAlgorithm::Sha1);
  TestSignatureRequest outer;
  outer.FileDigest = DigestOf(Image(), DigestAlgorithm::Sha256);
  outer.Nested = {MakeTestSignature(inner)};
  const ReportSection certificates = Describe(Signed(Image(), MakeTestSignature(outer)).Build());
  const ReportTable* nested = Table(SignatureOf(certificates), "nested_signatures");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->Rows.size(), 1u);
  const ReportSection& signature = nested->Rows[0].Details.at(0);
  EXPECT_EQ(*Field(signature, "digest_algorithm"), Text("SHA-1"));
  EXPECT_EQ(*Field(signature, "digest_comparison"), Text("matches"));
}

TEST(CertificateReport, NestingDeeperThanTheLimitIsAStatedStop) {
  std::vector<std::uint8_t> signature = MakeTestSignature({});
  // Wraps the innermost signature kMaxSignatureNesting times, one level more than is read.
  for (int level = 1; level <= kMaxSignatureNesting; ++level) {
    TestSignatureRequest outer;
    outer.Nested = {signature};
    signature = MakeTestSignature(outer);
  }
  const ReportSection certificates = Describe(Signed(Image(), signature).Build());
  const ReportSection* section = &SignatureOf(certificates);
  // After kMaxSignatureNesting - 1 steps down, the signature reached still carries one nested
  // signature. That one is not read, so there is no nested table and a stop is given instead.
  for (int level = 1; level < kMaxSignatureNesting; ++level) {
    ASSERT_TRUE(Table(*section, "nested_signatures")) << level;
    section = &Table(*section, "nested_signatures")->Rows.at(0).Details.at(0);
  }
  EXPECT_FALSE(Table(*section, "nested_signatures"));
  ASSERT_TRUE(section->Stopped);
  EXPECT_EQ(section->Stopped->Reason, "Signatures nested deeper than 4 levels are not read");
}

// What was read stays; why the rest was not is said.
TEST(CertificateReport, FaultsAreStatedStops) {
  TestSignatureRequest unknownDigest;
  unknownDigest.DigestOid = "1.2.3.4";
  TestSignatureRequest plainData;
  plainData.ContentOid = "1.2.840.113549.1.7.1";
  const struct {
    const char* What;
    std::vector<std::uint8_t> Signature;
    const char* Stop;  // the start of the reason
    const char* LastField;
  } cases[] = {
      {"no bytes at all", {}, "The entry holds no signature", nullptr},
      {"bytes that are no signature", std::vector<std::uint8_t>(40, 0x30),
       "The library could not decode the signature", nullptr},
      {"a digest algorithm this program does not compute", MakeTestSignature(unknownDigest),
       "The digest algorithm 1.2.3.4 is not one this program computes", "file_digest"},
      {"content that is not SpcIndirectDataContent", MakeTestSignature(plainData),
       "The signed content is 1.2.840.113549.1.7.1, not SpcIndirectDataContent", "content_type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const ReportSection certificates = Describe(Signed(Image(), c.Signature).Build());
    const ReportSection& signature = SignatureOf(certificates);
    ASSERT_TRUE(signature.Stopped);
    // rfind at position 0 returns 0 only when the reason begins with the expected text.
    EXPECT_EQ(signature.Stopped->Reason.rfind(c.Stop, 0), 0u) << signature.Stopped->Reason;
    // Every stop is reported at the start of the signature bytes, past the entry's header.
    EXPECT_EQ(signature.Stopped->FileOffset, kSignatureOffset);
    // Fields read before the stop remain, and the last one shows how far decoding got.
    if (c.LastField != nullptr) {
      ASSERT_FALSE(signature.Fields.empty());
      EXPECT_EQ(signature.Fields.back().Key, c.LastField);
    }
  }
}

TEST(CertificateReport, OnlySignedDataIsDecoded) {
  const ReportSection certificates = Describe(
      Image().CertificateTable(kTableOffset, {{MakeTestSignature({}), 1, 0x0200}}).Build());
  EXPECT_TRUE(certificates.Tables.at(0).Rows.at(0).Details.empty());
}

}  // namespace
}  // namespace zentara
