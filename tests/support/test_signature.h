#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentara::testing {

// What a test signature states.
struct TestSignatureRequest {
  std::string ContentOid = "1.3.6.1.4.1.311.2.1.4";  // SpcIndirectDataContent
  std::string DigestOid = "2.16.840.1.101.3.4.2.1";  // SHA-256
  std::vector<std::uint8_t> FileDigest = std::vector<std::uint8_t>(32, 0xAB);
  std::optional<std::int64_t> SigningTime{};  // a signed attribute, seconds since 1970
  std::vector<std::vector<std::uint8_t>> Nested{};  // further signatures, as unsigned attributes
};

// The certificates every test signature carries, leaf first: kTestSignerName issued by
// kTestRootName, which issued itself. Serial numbers and validity are fixed; the keys are made
// when the signature is.
inline constexpr const char* kTestSignerName = "CN=Zentara Test Signer, O=Zentara Tests, C=DE";
inline constexpr const char* kTestRootName = "CN=Zentara Test Root, O=Zentara Tests, C=DE";
inline constexpr std::uint64_t kTestSignerSerial = 0xC0FFEE01;  // its top bit asks for a zero byte
inline constexpr std::int64_t kTestSignerNotBefore = 1577836800;  // 2020-01-01 00:00:00
inline constexpr std::int64_t kTestSignerNotAfter = 1907755200;   // 2030-06-15 12:00:00
inline constexpr std::uint64_t kTestRootSerial = 1;
inline constexpr std::int64_t kTestRootNotBefore = 1546300800;  // 2019-01-01 00:00:00
// The last second that both libraries write as a UTCTime (Wine's writes 2050 as 1950 too).
inline constexpr std::int64_t kTestRootNotAfter = 2524607999;  // 2049-12-31 23:59:59

// A DER PKCS#7 SignedData as Authenticode writes it, made and signed here by keys made for it,
// with the library that the platform decodes signatures with: the content, the signer's
// attributes and both certificates.
std::vector<std::uint8_t> MakeTestSignature(const TestSignatureRequest& request);

}  // namespace zentara::testing
