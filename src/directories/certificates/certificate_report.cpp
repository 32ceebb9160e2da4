/*
 * Builds the certificate-table report section, one row per entry, and decodes each whole PKCS
 * signed-data entry as an Authenticode signature. DescribeSignature decodes the DER through
 * ReadSignedData and adds the stated and computed file digests and the signer and certificate
 * tables. It then recurses into nested signatures, up to kMaxSignatureNesting levels. One
 * FileDigests object is shared by the whole walk, so each algorithm hashes the file at most once.
 * The tables and helpers at the top turn OIDs, names, serials and times into text.
 */
#include "directories/certificates/certificate_report.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "directories/certificates/authenticode_digest.h"
#include "directories/certificates/certificate_table.h"
#include "fields/hex_digits.h"
#include "platform/signed_data.h"
#include "report/value_names.h"

namespace zentara {
namespace {

constexpr auto kRevisions = std::to_array<NamedValue>({
    {0x0100, "WIN_CERT_REVISION_1_0"},
    {0x0200, "WIN_CERT_REVISION_2_0"},
});

constexpr auto kCertificateTypes = std::to_array<NamedValue>({
    {1, "WIN_CERT_TYPE_X509"},
    {2, "WIN_CERT_TYPE_PKCS_SIGNED_DATA"},
    {3, "WIN_CERT_TYPE_RESERVED_1"},
    {4, "WIN_CERT_TYPE_TS_STACK_SIGNED"},
});

// Maps a digest OID to its display name and, where this program can hash with it, the algorithm to
// run.
struct DigestName {
  const char* Oid;
  const char* Name;
  std::optional<DigestAlgorithm> Algorithm;  // nothing: named, but not computed here
};
constexpr auto kDigestNames = std::to_array<DigestName>({
    {"1.2.840.113549.2.5", "MD5", DigestAlgorithm::Md5},
    {"1.3.14.3.2.26", "SHA-1", DigestAlgorithm::Sha1},
    {"2.16.840.1.101.3.4.2.1", "SHA-256", DigestAlgorithm::Sha256},
    {"2.16.840.1.101.3.4.2.2", "SHA-384", DigestAlgorithm::Sha384},
    {"2.16.840.1.101.3.4.2.3", "SHA-512", DigestAlgorithm::Sha512},
});

// The short names of distinguished-name attributes, as certificate viewers write them.
struct AttributeName {
  const char* Oid;
  const char* Name;
};
constexpr auto kAttributeNames = std::to_array<AttributeName>({
    {"2.5.4.3", "CN"},
    {"2.5.4.4", "SN"},
    {"2.5.4.5", "SERIALNUMBER"},
    {"2.5.4.6", "C"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "ST"},
    {"2.5.4.9", "STREET"},
    {"2.5.4.10", "O"},
    {"2.5.4.11", "OU"},
    {"2.5.4.12", "T"},
    {"2.5.4.15", "businessCategory"},
    {"2.5.4.17", "PostalCode"},
    {"2.5.4.42", "G"},
    {"1.2.840.113549.1.9.1", "E"},
    {"0.9.2342.19200300.100.1.25", "DC"},
    {"1.3.6.1.4.1.311.60.2.1.1", "jurisdictionL"},
    {"1.3.6.1.4.1.311.60.2.1.2", "jurisdictionST"},
    {"1.3.6.1.4.1.311.60.2.1.3", "jurisdictionC"},
});

// Linear search on the exact dotted OID text; nullptr for any OID not listed.
const DigestName* FindDigest(const std::string& oid) {
  const auto* found = std::find_if(kDigestNames.begin(), kDigestNames.end(),
                                   [&](const DigestName& name) { return oid == name.Oid; });
  return found == kDigestNames.end() ? nullptr : found;
}

// An unknown algorithm still shows, as its dotted OID.
ReportValue DigestNameOf(const std::string& oid) {
  const DigestName* digest = FindDigest(oid);
  return ReportValue::Text(digest != nullptr ? digest->Name : oid);
}

// Most specific attribute first, as "CN=..., O=..., C=...".
std::string NameText(const DistinguishedName& name) {
  std::string text;
  // Walks the attributes backwards; an OID not in kAttributeNames keeps its dotted form as the
  // label, e.g. "1.2.3=value".
  for (auto attribute = name.rbegin(); attribute != name.rend(); ++attribute) {
    const auto* known =
        std::find_if(kAttributeNames.begin(), kAttributeNames.end(),
                     [&](const AttributeName& candidate) { return attribute->Oid == candidate.Oid; });
    if (!text.empty()) text += ", ";
    text += known != kAttributeNames.end() ? known->Name : attribute->Oid;
    text += "=" + attribute->Value;
  }
  return text;
}

ReportValue SerialText(const std::vector<std::uint8_t>& serial) {
  // An empty serial prints as "00" rather than an empty cell.
  return ReportValue::Text(serial.empty() ? "00" : HexText(serial, true));
}

// Seconds since 1970 as "YYYY-MM-DD HH:MM:SS UTC", for any year a certificate may name.
std::string UtcText(std::int64_t seconds) {
  // C++ division truncates toward zero, so a negative remainder borrows a day: -1 becomes day -1,
  // second 86399, i.e. 1969-12-31 23:59:59.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days to a civil date in the proleptic Gregorian calendar, by 400-year eras.
  days += 719468;
  // The added 719468 days make the count start on 1 March of year 0, so each leap day falls last
  // in its year; the era is a floor division, hence the adjustment for negative days.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March (index 0), and indexes 10 and 11 are January and February of the next
  // civil year, hence the +1 below. Trace for 0 seconds: days 719468, era 4, dayOfEra 135080,
  // yearOfEra 369, dayOfYear 306, monthIndex 10, day 1, month 1, year 369 + 1600 + 1 = 1970.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Pads to two digits; the year is not padded.
  const auto two = [](std::int64_t value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + two(rest / 3600) + ":" +
         two(rest / 60 % 60) + ":" + two(rest % 60) + " UTC";
}

// The file's Authenticode digest, computed once per algorithm however many signatures ask.
class FileDigests {
 public:
  // Keeps references, so the object must not outlive the image or the file.
  FileDigests(const LoadedImage& image, const ByteSource& file) : image_(image), file_(file) {}

  // std::map keeps its elements in place across inserts, so a reference handed out earlier stays
  // valid when nested signatures add other algorithms.
  const AuthenticodeDigest& Of(DigestAlgorithm algorithm) {
    auto found = digests_.find(algorithm);
    if (found == digests_.end()) {
      found = digests_.emplace(algorithm, ComputeAuthenticodeDigest(image_, file_, algorithm)).first;
    }
    return found->second;
  }

 private:
  const LoadedImage& image_;
  const ByteSource& file_;
  std::map<DigestAlgorithm, AuthenticodeDigest> digests_;
};

// Each failed check records a stop at the entry's data offset and returns, keeping the fields
// added before it.
void DescribeIndirectData(const SignedDataFacts& facts, FileDigests& digests,
                          std::uint64_t at, ReportSection& section) {
  if (facts.ContentType != kSpcIndirectDataOid) {
    section.Stopped = ReportStop{
        "The signed content is " + facts.ContentType + ", not SpcIndirectDataContent", at};
    return;
  }
  if (!facts.Indirect) {
    section.Stopped =
        ReportStop{"The library could not decode the signed SpcIndirectDataContent", at};
    return;
  }
  section.Fields.push_back({"digest_algorithm", "Digest Algorithm",
                            DigestNameOf(facts.Indirect->DigestAlgorithm), std::nullopt});
  section.Fields.push_back({"file_digest", "File Digest Signed",
                            ReportValue::Text(HexText(facts.Indirect->Digest, false)),
                            std::nullopt});
  // An OID outside kDigestNames, or one named without an algorithm, stops here before any hashing.
  const DigestName* digest = FindDigest(facts.Indirect->DigestAlgorithm);
  if (digest == nullptr || !digest->Algorithm) {
    section.Stopped = ReportStop{"The digest algorithm " + facts.Indirect->DigestAlgorithm +
                                     " is not one this program computes",
                                 at};
    return;
  }
  const AuthenticodeDigest& computed = digests.Of(*digest->Algorithm);
  section.Fields.push_back({"computed_digest", "File Digest Computed",
                            ReportValue::Text(HexText(computed.Digest, false)), std::nullopt});
  // Byte-for-byte vector equality: digests of different lengths never match.
  section.Fields.push_back(
      {"digest_comparison", "Digests",
       ReportValue::Text(computed.Digest == facts.Indirect->Digest ? "matches" : "does not match"),
       std::nullopt});
  // A short read still shows both digests and the comparison; the stop has no offset because the
  // shortfall is in the file, not in the signature.
  if (!computed.Whole) {
    section.Stopped =
        ReportStop{"The file ended before its size while its digest was computed", std::nullopt};
  }
}

const char* TimeSourceText(SignerFacts::TimeSource source) {
  switch (source) {
    case SignerFacts::TimeSource::SignedAttributes:
      return "signed attributes";
    case SignerFacts::TimeSource::Countersignature:
      return "countersignature";
    case SignerFacts::TimeSource::TimeStamp:
      return "time-stamp token";
  }
  // Reached only for a value outside the three listed sources, which then shows as empty text.
  return "";
}

ReportTable SignersTable(const SignedDataFacts& facts) {
  ReportTable table{"signers",
                    "Signers",
                    {{"subject", "Subject", false},
                     {"issuer", "Issuer", true},
                     {"serial_number", "Serial Number", true},
                     {"digest_algorithm", "Digest Algorithm", false},
                     {"signing_time", "Signing Time", false},
                     {"signing_time_source", "Signing Time From", false}},
                    {}};
  for (const SignerFacts& signer : facts.Signers) {
    // The signer names its certificate by issuer and serial number.
    const auto certificate = std::find_if(
        facts.Certificates.begin(), facts.Certificates.end(), [&](const CertificateFacts& c) {
          // The first certificate whose issuer and serial both equal the signer's supplies the
          // Subject; with none, the cell is Absent.
          return c.Issuer == signer.Issuer && c.SerialNumber == signer.SerialNumber;
        });
    // The time source is filled only beside a signing time, so neither column shows without the
    // other.
    table.Rows.push_back(
        {{certificate != facts.Certificates.end() ? ReportValue::Text(NameText(certificate->Subject))
                                                  : ReportValue::Absent(),
          ReportValue::Text(NameText(signer.Issuer)), SerialText(signer.SerialNumber),
          DigestNameOf(signer.DigestAlgorithm),
          signer.SigningTime ? ReportValue::Text(UtcText(*signer.SigningTime))
                             : ReportValue::Absent(),
          signer.SigningTime ? ReportValue::Text(TimeSourceText(signer.SigningTimeSource))
                             : ReportValue::Absent()},
         std::nullopt,
         {}});
  }
  return table;
}

ReportTable CertificatesTable(const SignedDataFacts& facts) {
  ReportTable table{"certificates",
                    "Certificates",
                    {{"subject", "Subject", false},
                     {"issuer", "Issuer", true},
                     {"serial_number", "Serial Number", true},
                     {"not_before", "Valid From", false},
                     {"not_after", "Valid To", false}},
                    {}};
  for (const CertificateFacts& certificate : facts.Certificates) {
    table.Rows.push_back({{ReportValue::Text(NameText(certificate.Subject)),
                           ReportValue::Text(NameText(certificate.Issuer)),
                           SerialText(certificate.SerialNumber),
                           ReportValue::Text(UtcText(certificate.NotBefore)),
                           ReportValue::Text(UtcText(certificate.NotAfter))},
                          std::nullopt,
                          {}});
  }
  return table;
}

// depth starts at 0 for the entry's own signature, and digests is shared down the recursion.
// Nested sections also report at, the entry's data offset, since offsets inside the DER are not
// tracked.
ReportSection DescribeSignature(std::span<const std::uint8_t> der, std::uint64_t at, int depth,
                                FileDigests& digests) {
  ReportSection section;
  section.Key = "authenticode";
  section.Title = "Authenticode Signature";
  const SignedDataReading reading = ReadSignedData(der);
  // A decoding failure leaves only the stop with ReadSignedData's reason; no fields or tables
  // follow.
  if (!reading.Facts) {
    section.Stopped = ReportStop{reading.Failure, at};
    return section;
  }
  const SignedDataFacts& facts = *reading.Facts;
  section.Fields.push_back({"content_type", "Content Type",
                            ReportValue::Text(facts.ContentType == kSpcIndirectDataOid
                                                  ? "SpcIndirectDataContent"
                                                  : facts.ContentType),
                            std::nullopt});
  // Runs before the nesting loop, so a digest stop set here is kept over the nesting stop.
  DescribeIndirectData(facts, digests, at, section);
  section.Tables.push_back(SignersTable(facts));
  section.Tables.push_back(CertificatesTable(facts));
  ReportTable nested{"nested_signatures", "Nested Signatures", {{"index", "Index", true}}, {}};
  for (const SignerFacts& signer : facts.Signers) {
    for (const std::vector<std::uint8_t>& inner : signer.NestedSignatures) {
      // With a limit of 4, depths 0 to 3 are described and nested signatures inside depth 3 are
      // skipped. The break leaves only this signer's list; later signers reach the same check, and
      // the first stop set stays.
      if (depth + 1 >= kMaxSignatureNesting) {
        if (!section.Stopped) {
          section.Stopped = ReportStop{"Signatures nested deeper than " +
                                           std::to_string(kMaxSignatureNesting) +
                                           " levels are not read",
                                       at};
        }
        break;
      }
      // The index is the row count before the push, so numbering runs 0, 1, 2… across all signers.
      // Each row carries the nested section as its detail.
      nested.Rows.push_back({{ReportValue::Decimal(nested.Rows.size())},
                             std::nullopt,
                             {DescribeSignature(inner, at, depth + 1, digests)}});
    }
  }
  // The table is added only when some nested signature was read.
  if (!nested.Rows.empty()) section.Tables.push_back(std::move(nested));
  return section;
}

}  // namespace

std::optional<ReportSection> DescribeCertificates(const LoadedImage& image,
                                                  const ByteSource& file) {
  const std::optional<CertificateTable> table = ReadCertificateTable(image, file);
  // No certificate table means no section at all.
  if (!table) return std::nullopt;
  ReportSection section;
  section.Key = "certificates";
  section.Title = "Certificates";
  section.Fields = {
      {"offset", "Offset", ReportValue::Hex(table->Offset), table->Offset},
      {"size", "Size", ReportValue::Hex(table->Size), std::nullopt},
      {"trust", "Trust",
       ReportValue::Text("Not a trust decision: the signatures are shown as they state "
                         "themselves; no certificate chain is validated against a root store"),
       std::nullopt},
  };
  ReportTable entries{"entries",
                      "Entries",
                      {{"dwLength", "Length", false},
                       {"wRevision", "Revision", false},
                       {"revision_name", "Revision Name", false},
                       {"wCertificateType", "Type", true},
                       {"type_name", "Type Name", false}},
                      {}};
  // One cache for every entry: two signatures using SHA-256 hash the file once.
  FileDigests digests(image, file);
  for (const CertificateEntry& entry : table->Entries) {
    std::vector<ReportSection> details;
    const std::uint64_t dataOffset = entry.FileOffset + kCertificateHeaderSize;
    // Clamped because the table reader keeps an entry whose Length is under the 8-byte header; its
    // data size is 0, not a wrapped value.
    const std::uint64_t dataSize = entry.Length - std::min<std::uint64_t>(entry.Length, kCertificateHeaderSize);
    // Only PKCS signed-data entries whose bytes lie whole in the file are decoded; other entries
    // get a row without details.
    if (entry.Type == kCertificateTypePkcsSignedData && entry.DataWhole) {
      // An empty or over-limit signature gets a section holding only a stop at its data offset;
      // the message gives the limit as 16 MiB.
      if (dataSize == 0 || dataSize > kMaxSignatureSize) {
        details.push_back({"authenticode", "Authenticode Signature", {}, {}, {},
                           ReportStop{dataSize == 0 ? "The entry holds no signature"
                                                    : "The signature is longer than the " +
                                                          std::to_string(kMaxSignatureSize >> 20) +
                                                          " MiB that are read",
                                      dataOffset}});
      } else {
        const std::vector<std::uint8_t> der =
            ReadBytes(file, dataOffset, static_cast<std::size_t>(dataSize));
        details.push_back(DescribeSignature(der, dataOffset, 0, digests));
      }
    }
    entries.Rows.push_back(
        {{ReportValue::Hex(entry.Length),
          ReportValue::Hex(entry.Revision), NameOf(kRevisions, entry.Revision),
          ReportValue::Decimal(entry.Type), NameOf(kCertificateTypes, entry.Type)},
         entry.FileOffset,
         std::move(details)});
  }
  section.Tables.push_back(std::move(entries));
  // The table reader's stop, if any, becomes this section's, below the entries read before it.
  section.Stopped = table->Stopped;
  return section;
}

}  // namespace zentara
