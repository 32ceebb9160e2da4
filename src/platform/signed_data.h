#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zentara {

// What a PKCS#7 SignedData holds, as the system's own well-kept library decodes it: OpenSSL's
// libcrypto on Linux, CryptoAPI (crypt32) on Windows. The facts are plain values; nothing here is
// checked against anything, so nothing here says whether a signature can be trusted.

// One attribute of a distinguished name, in the order the name encodes them.
struct NameAttribute {
  std::string Oid;    // dotted, e.g. "2.5.4.3"
  std::string Value;  // UTF-8
  bool operator==(const NameAttribute&) const = default;
};
using DistinguishedName = std::vector<NameAttribute>;

struct CertificateFacts {
  DistinguishedName Subject;
  DistinguishedName Issuer;
  std::vector<std::uint8_t> SerialNumber;  // big-endian, without leading zero bytes
  std::int64_t NotBefore = 0;              // seconds since 1970-01-01 00:00:00 UTC
  std::int64_t NotAfter = 0;
};

struct SignerFacts {
  // The signer names its certificate by issuer and serial number.
  DistinguishedName Issuer;
  std::vector<std::uint8_t> SerialNumber;  // big-endian, without leading zero bytes
  std::string DigestAlgorithm;             // OID, dotted
  // The signing time among the signed attributes, else the one that a countersignature
  // (PKCS#9) or a time-stamp token (RFC 3161) signed.
  enum class TimeSource : std::uint8_t { SignedAttributes, Countersignature, TimeStamp };
  std::optional<std::int64_t> SigningTime;
  TimeSource SigningTimeSource = TimeSource::SignedAttributes;
  // The DER of each signature nested in this one (unsigned attribute 1.3.6.1.4.1.311.2.4.1).
  std::vector<std::vector<std::uint8_t>> NestedSignatures;
};

// SpcIndirectDataContent: what Authenticode signs, the digest of the file.
struct IndirectDataFacts {
  std::string DigestAlgorithm;  // OID, dotted
  std::vector<std::uint8_t> Digest;
};

struct SignedDataFacts {
  std::string ContentType;                    // OID, dotted
  std::optional<IndirectDataFacts> Indirect;  // nothing when the content is not decodable as one
  std::vector<SignerFacts> Signers;
  std::vector<CertificateFacts> Certificates;  // in the order the signature carries them
};

struct SignedDataReading {
  std::optional<SignedDataFacts> Facts;
  std::string Failure;  // why there are no facts: what the library said
};

inline constexpr const char* kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
inline constexpr const char* kNestedSignatureOid = "1.3.6.1.4.1.311.2.4.1";
inline constexpr const char* kCountersignatureOid = "1.2.840.113549.1.9.6";
inline constexpr const char* kTimeStampTokenOid = "1.3.6.1.4.1.311.3.3.1";

// Decodes a DER ContentInfo that holds a SignedData.
SignedDataReading ReadSignedData(std::span<const std::uint8_t> der);

}  // namespace zentara
