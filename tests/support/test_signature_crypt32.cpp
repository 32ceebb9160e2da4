/*
 * Builds an Authenticode-style PKCS#7 SignedData with CryptoAPI. Two in-memory RSA keys sign a
 * self-issued root and a signer certificate issued by it. The content is an SpcIndirectDataContent
 * assembled from generic encoders. The signer is named by the root's subject and its own serial,
 * with an optional signing time and nested signatures as unsigned attributes. Failing calls throw
 * through Check. The root must exist before the signer, and every buffer that encode structures
 * point into stays alive until the message is read out.
 */
#include <windows.h>
// after windows.h, which they need
#include <wincrypt.h>
#include <wintrust.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "support/test_signature.h"

namespace zentara::testing {
namespace {

// Certificates need the X.509 encoding and messages the PKCS#7 one, so both flags go to every
// call.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// GetLastError is read while the message is built, right after the failing call returns, before
// anything else can reset it.
void Check(BOOL ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string("test signature: ") + what + " (error " +
                             std::to_string(GetLastError()) + ")");
  }
}

// A key of its own, in memory only.
struct KeyHolder {
  HCRYPTPROV Provider = 0;
  HCRYPTKEY Key = 0;
  // CRYPT_VERIFYCONTEXT gives a temporary container with nothing stored on disk; the upper 16 bits
  // of the flags ask for a 1024-bit key.
  KeyHolder() {
    Check(CryptAcquireContextW(&Provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT),
          "provider");
    Check(CryptGenKey(Provider, AT_SIGNATURE, (1024u << 16) | CRYPT_EXPORTABLE, &Key), "key");
  }
  ~KeyHolder() {
    CryptDestroyKey(Key);
    CryptReleaseContext(Provider, 0);
  }
  // A copy would destroy the same key and release the same provider twice.
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
};

// Two passes: the first asks for the size, and the second may report fewer bytes, hence the
// resize. A structType may be a small predefined constant rather than an OID string, so only
// string types go into the error text.
std::vector<BYTE> Encode(LPCSTR structType, const void* value) {
  DWORD size = 0;
  Check(CryptEncodeObjectEx(kEncoding, structType, value, 0, nullptr, nullptr, &size),
        IS_INTRESOURCE(structType) ? "encoding a structure" : structType);
  std::vector<BYTE> bytes(size);
  Check(CryptEncodeObjectEx(kEncoding, structType, value, 0, nullptr, bytes.data(), &size),
        "encoding");
  bytes.resize(size);
  return bytes;
}

// Attributes in the order they are written, the most general first.
std::vector<BYTE> Name(const char* commonName) {
  // Each narrow character is widened byte by byte, which keeps ASCII names unchanged.
  const std::wstring text =
      L"C=DE, O=Zentara Tests, CN=" + std::wstring(commonName, commonName + std::strlen(commonName));
  DWORD size = 0;
  Check(CertStrToNameW(X509_ASN_ENCODING, text.c_str(), CERT_X500_NAME_STR, nullptr, nullptr, &size,
                       nullptr),
        "name");
  std::vector<BYTE> bytes(size);
  Check(CertStrToNameW(X509_ASN_ENCODING, text.c_str(), CERT_X500_NAME_STR, nullptr, bytes.data(),
                       &size, nullptr),
        "name");
  return bytes;
}

FILETIME FileTimeOf(std::int64_t seconds) {
  // FILETIME counts 100-nanosecond ticks since 1601, and 11644473600 seconds lie between 1601 and
  // 1970. Second 0 becomes 116444736000000000 ticks, split into low and high 32-bit halves.
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10000000;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Least significant byte first, with a zero byte on top so that the number stays positive.
std::vector<BYTE> SerialBytes(std::uint64_t serial) {
  std::vector<BYTE> bytes;
  do {
    bytes.push_back(static_cast<BYTE>(serial & 0xFF));
    serial >>= 8;
  } while (serial != 0);
  bytes.push_back(0);
  return bytes;
}

// Subject and Serial are kept because CERT_INFO and the signer info point into them; Encoded is
// the signed DER.
struct Certificate {
  std::vector<BYTE> Subject;
  std::vector<BYTE> Serial;
  std::vector<BYTE> Encoded;
};

Certificate NewCertificate(const char* commonName, std::uint64_t serial, std::int64_t notBefore,
                           std::int64_t notAfter, const KeyHolder& key, const Certificate* issuer,
                           const KeyHolder& issuerKey) {
  Certificate certificate{Name(commonName), SerialBytes(serial), {}};
  DWORD keySize = 0;
  // Two-pass export; the buffer holds the CERT_PUBLIC_KEY_INFO and the data it points to, so
  // keyInfo must outlive the signing below.
  Check(CryptExportPublicKeyInfo(key.Provider, AT_SIGNATURE, X509_ASN_ENCODING, nullptr, &keySize),
        "public key");
  std::vector<BYTE> keyInfo(keySize);
  auto* publicKey = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(keyInfo.data());
  Check(CryptExportPublicKeyInfo(key.Provider, AT_SIGNATURE, X509_ASN_ENCODING, publicKey, &keySize),
        "public key");
  CERT_INFO info{};
  info.dwVersion = CERT_V3;
  info.SerialNumber = {static_cast<DWORD>(certificate.Serial.size()), certificate.Serial.data()};
  // pszObjId is a non-const LPSTR, so the OID is copied into a writable array.
  char algorithm[] = szOID_RSA_SHA256RSA;
  info.SignatureAlgorithm.pszObjId = algorithm;
  // With no issuer the certificate names itself as issuer; the caller then also passes its own key
  // as issuerKey.
  const std::vector<BYTE>& issuerName = issuer != nullptr ? issuer->Subject : certificate.Subject;
  info.Issuer = {static_cast<DWORD>(issuerName.size()), const_cast<BYTE*>(issuerName.data())};
  info.Subject = {static_cast<DWORD>(certificate.Subject.size()), certificate.Subject.data()};
  info.NotBefore = FileTimeOf(notBefore);
  info.NotAfter = FileTimeOf(notAfter);
  info.SubjectPublicKeyInfo = *publicKey;
  DWORD size = 0;
  // The issuer's private key signs, and the same algorithm identifier serves as both the
  // certificate's field and the signing algorithm, so the two always agree.
  Check(CryptSignAndEncodeCertificate(issuerKey.Provider, AT_SIGNATURE, X509_ASN_ENCODING,
                                      X509_CERT_TO_BE_SIGNED, &info, &info.SignatureAlgorithm,
                                      nullptr, nullptr, &size),
        "certificate");
  certificate.Encoded.resize(size);
  Check(CryptSignAndEncodeCertificate(issuerKey.Provider, AT_SIGNATURE, X509_ASN_ENCODING,
                                      X509_CERT_TO_BE_SIGNED, &info, &info.SignatureAlgorithm,
                                      nullptr, certificate.Encoded.data(), &size),
        "certificate");
  certificate.Encoded.resize(size);
  return certificate;
}

// A SEQUENCE of one OID: what the library writes for a one-purpose key usage.
std::vector<BYTE> OidSequence(const std::string& oid) {
  std::string text = oid;
  LPSTR identifiers[] = {text.data()};
  CERT_ENHKEY_USAGE usage{1, identifiers};
  return Encode(X509_ENHANCED_KEY_USAGE, &usage);
}

// values is taken by non-const reference because the blobs point into its buffers; each value must
// already be complete DER.
std::vector<BYTE> Sequence(std::vector<std::vector<BYTE>>& values) {
  std::vector<CRYPT_DER_BLOB> blobs;
  for (std::vector<BYTE>& value : values) blobs.push_back({static_cast<DWORD>(value.size()), value.data()});
  CRYPT_SEQUENCE_OF_ANY sequence{static_cast<DWORD>(blobs.size()), blobs.data()};
  return Encode(X509_SEQUENCE_OF_ANY, &sequence);
}

// SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE { type OID }, messageDigest DigestInfo },
// from the library's generic encoders: Wine's encoder of the structure writes a pointer's bytes
// as the type's OID.
std::vector<BYTE> IndirectData(const TestSignatureRequest& request) {
  // A copy gives the blob a mutable pointer.
  std::vector<BYTE> digest(request.FileDigest.begin(), request.FileDigest.end());
  CRYPT_DATA_BLOB digestBlob{static_cast<DWORD>(digest.size()), digest.data()};
  // DigestInfo: the algorithm as SEQUENCE { OID } with no parameters, then the digest as an OCTET
  // STRING.
  std::vector<std::vector<BYTE>> digestInfo = {OidSequence(request.DigestOid),
                                               Encode(X509_OCTET_STRING, &digestBlob)};
  std::vector<std::vector<BYTE>> content = {OidSequence("1.3.6.1.4.1.311.2.1.15"),  // SpcPeImageData
                                            Sequence(digestInfo)};
  return Sequence(content);
}

}  // namespace

std::vector<std::uint8_t> MakeTestSignature(const TestSignatureRequest& request) {
  // Both keys are declared first, so they are destroyed last, after the message that uses the
  // signer's provider. The root key signs both certificates.
  const KeyHolder rootKey;
  const KeyHolder signerKey;
  const Certificate root = NewCertificate("Zentara Test Root", kTestRootSerial, kTestRootNotBefore,
                                          kTestRootNotAfter, rootKey, nullptr, rootKey);
  const Certificate signer =
      NewCertificate("Zentara Test Signer", kTestSignerSerial, kTestSignerNotBefore,
                     kTestSignerNotAfter, signerKey, &root, rootKey);

  // The message finds the signer certificate by issuer name and serial, so these point to the same
  // bytes the certificate was encoded from.
  CERT_INFO signerInfo{};
  signerInfo.Issuer = {static_cast<DWORD>(root.Subject.size()), const_cast<BYTE*>(root.Subject.data())};
  signerInfo.SerialNumber = {static_cast<DWORD>(signer.Serial.size()),
                             const_cast<BYTE*>(signer.Serial.data())};

  // Declared outside the if so that the attribute's pointers stay valid until the message is
  // encoded.
  std::vector<BYTE> signingTime;
  CRYPT_ATTR_BLOB signingTimeValue{};
  char signingTimeOid[] = szOID_RSA_signingTime;
  CRYPT_ATTRIBUTE signed_[1]{};
  if (request.SigningTime) {
    const FILETIME time = FileTimeOf(*request.SigningTime);
    signingTime = Encode(szOID_RSA_signingTime, &time);
    signingTimeValue = {static_cast<DWORD>(signingTime.size()), signingTime.data()};
    signed_[0] = {signingTimeOid, 1, &signingTimeValue};
  }
  // The blobs point into the request's own vectors, so request must outlive the encoding.
  std::vector<CRYPT_ATTR_BLOB> nestedValues;
  for (const std::vector<std::uint8_t>& nested : request.Nested) {
    nestedValues.push_back({static_cast<DWORD>(nested.size()), const_cast<BYTE*>(nested.data())});
  }
  char nestedOid[] = "1.3.6.1.4.1.311.2.4.1";
  // One attribute carries every nested signature as one of its values.
  CRYPT_ATTRIBUTE unsigned_[1] = {
      {nestedOid, static_cast<DWORD>(nestedValues.size()), nestedValues.data()}};

  CMSG_SIGNER_ENCODE_INFO signerEncode{};
  signerEncode.cbSize = sizeof signerEncode;
  signerEncode.pCertInfo = &signerInfo;
  signerEncode.hCryptProv = signerKey.Provider;
  signerEncode.dwKeySpec = AT_SIGNATURE;
  char sha256[] = szOID_NIST_sha256;
  signerEncode.HashAlgorithm.pszObjId = sha256;
  // A count of 0 leaves rgAuthAttr unread, so the empty slot is never encoded; likewise the
  // unsigned attribute is left out when there are no nested values.
  signerEncode.cAuthAttr = request.SigningTime ? 1 : 0;
  signerEncode.rgAuthAttr = signed_;
  signerEncode.cUnauthAttr = nestedValues.empty() ? 0 : 1;
  signerEncode.rgUnauthAttr = unsigned_;

  // Leaf first, then the root.
  CERT_BLOB certificates[] = {
      {static_cast<DWORD>(signer.Encoded.size()), const_cast<BYTE*>(signer.Encoded.data())},
      {static_cast<DWORD>(root.Encoded.size()), const_cast<BYTE*>(root.Encoded.data())}};
  CMSG_SIGNED_ENCODE_INFO signedEncode{};
  signedEncode.cbSize = sizeof signedEncode;
  signedEncode.cSigners = 1;
  signedEncode.rgSigners = &signerEncode;
  signedEncode.cCertEncoded = 2;
  signedEncode.rgCertEncoded = certificates;

  // Copied because the inner content OID parameter is a mutable LPSTR; the content is stored under
  // this type.
  std::string contentOid = request.ContentOid;
  const HCRYPTMSG message = CryptMsgOpenToEncode(kEncoding, 0, CMSG_SIGNED, &signedEncode,
                                                 contentOid.data(), nullptr);
  Check(message != nullptr, "message");
  const std::vector<BYTE> content = IndirectData(request);
  // The whole content goes in one final update (TRUE), which lets the message hash and sign it.
  Check(CryptMsgUpdate(message, content.data(), static_cast<DWORD>(content.size()), TRUE),
        "content");
  DWORD size = 0;
  // Two passes again; CMSG_CONTENT_PARAM returns the complete encoded message.
  Check(CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, nullptr, &size), "message size");
  std::vector<std::uint8_t> der(size);
  Check(CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, der.data(), &size), "message bytes");
  der.resize(size);
  CryptMsgClose(message);
  return der;
}

}  // namespace zentara::testing
