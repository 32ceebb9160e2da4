/*
 * Decodes a PKCS#7 SignedData with CryptoAPI into the plain facts of signed_data.h. ReadSignedData
 * opens the DER as a message and checks that it is signed. It then reads the inner content type,
 * the Authenticode indirect data when that type names it, each signer and each certificate.
 * Buffers are sized by two calls (Param, Decode) and viewed as CryptoAPI structures through As, so
 * every value is copied out before its buffer goes. A signer's time comes from its signed
 * attributes, else from a countersignature or time-stamp token decoded on its own.
 */
#include <windows.h>
// after windows.h, which they need
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/signed_data.h"

namespace zentara {
namespace {

// Every decode and open call accepts both the X.509 and the PKCS#7 encodings.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// FILETIME counts 100-nanosecond ticks from 1601-01-01.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

struct MessageCloser {
  // unique_ptr calls this only for a message that is not null.
  void operator()(void* message) const { CryptMsgClose(message); }
};
using MessagePtr = std::unique_ptr<void, MessageCloser>;

std::string LibraryFailure(const char* what) {
  // The error code is read before any other call can replace it; for example, code 13 gives
  // "(error 0x0000000D)".
  const DWORD code = GetLastError();
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(code));
  return std::string(what) + " (error 0x" + text + ")";
}

// Sized by a first call, as CryptoAPI asks. Nothing when the library refuses.
std::optional<std::vector<BYTE>> Param(HCRYPTMSG message, DWORD type, DWORD index) {
  DWORD size = 0;
  if (!CryptMsgGetParam(message, type, index, nullptr, &size)) return std::nullopt;
  std::vector<BYTE> buffer(size);
  if (!CryptMsgGetParam(message, type, index, buffer.data(), &size)) return std::nullopt;
  // The second call may report fewer bytes than the first one asked for.
  buffer.resize(size);
  return buffer;
}

// With no flags, the library lays out the structure and the data it points at in this one buffer.
// Pointers into it therefore hold only while the vector lives.
std::optional<std::vector<BYTE>> Decode(LPCSTR structType, const BYTE* data, DWORD size) {
  DWORD needed = 0;
  if (!CryptDecodeObjectEx(kEncoding, structType, data, size, 0, nullptr, nullptr, &needed)) {
    return std::nullopt;
  }
  std::vector<BYTE> buffer(needed);
  if (!CryptDecodeObjectEx(kEncoding, structType, data, size, 0, nullptr, buffer.data(),
                           &needed)) {
    return std::nullopt;
  }
  return buffer;
}

template <typename T>
const T* As(const std::vector<BYTE>& buffer) {
  return reinterpret_cast<const T*>(buffer.data());
}

MessagePtr OpenMessage(std::span<const std::uint8_t> der) {
  MessagePtr message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
  // TRUE marks the DER as the final and only piece of the message.
  if (!message || !CryptMsgUpdate(message.get(), der.data(), static_cast<DWORD>(der.size()), TRUE)) {
    return nullptr;
  }
  return message;
}

std::string Utf8Of(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  // A failed conversion reports zero, which leaves the string empty.
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

DistinguishedName NameOf(const CERT_NAME_BLOB& blob) {
  DistinguishedName name;
  const auto decoded = Decode(X509_NAME, blob.pbData, blob.cbData);
  // A name that cannot be decoded gives an empty name, not a failure.
  if (!decoded) return name;
  const auto* info = As<CERT_NAME_INFO>(*decoded);
  // Attributes come out in encoded order, and the members of a multi-valued RDN come out in turn.
  for (DWORD i = 0; i < info->cRDN; ++i) {
    for (DWORD j = 0; j < info->rgRDN[i].cRDNAttr; ++j) {
      CERT_RDN_ATTR& attribute = info->rgRDN[i].rgRDNAttr[j];
      const DWORD length = CertRDNValueToStrW(attribute.dwValueType, &attribute.Value, nullptr, 0);
      std::wstring value(length, L'\0');
      CertRDNValueToStrW(attribute.dwValueType, &attribute.Value, value.data(), length);
      // The length counts the terminating NUL.
      name.push_back({attribute.pszObjId, Utf8Of(value.c_str(), static_cast<int>(wcslen(value.c_str())))});
    }
  }
  return name;
}

// CryptoAPI keeps integers least significant byte first.
std::vector<std::uint8_t> Serial(const CRYPT_INTEGER_BLOB& blob) {
  // For example, the stored bytes 34 12 00 reverse to 00 12 34, and dropping the leading zero
  // leaves 12 34.
  std::vector<std::uint8_t> bytes(blob.pbData, blob.pbData + blob.cbData);
  std::reverse(bytes.begin(), bytes.end());
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
  bytes.erase(bytes.begin(), first);
  return bytes;
}

std::int64_t SecondsOf(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  // Gives whole seconds: 116444736000000000 ticks, the start of 1970, gives 0.
  return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

std::optional<std::int64_t> SigningTimeOf(const CRYPT_ATTRIBUTES& attributes) {
  for (DWORD i = 0; i < attributes.cAttr; ++i) {
    const CRYPT_ATTRIBUTE& attribute = attributes.rgAttr[i];
    // Only the first value of the first signingTime attribute that decodes counts; an attribute
    // that fails to decode lets the search go on.
    if (std::strcmp(attribute.pszObjId, szOID_RSA_signingTime) != 0 || attribute.cValue < 1) {
      continue;
    }
    const auto decoded =
        Decode(szOID_RSA_signingTime, attribute.rgValue[0].pbData, attribute.rgValue[0].cbData);
    if (decoded) return SecondsOf(*As<FILETIME>(*decoded));
  }
  return std::nullopt;
}

// A countersignature is a SignerInfo of its own.
std::optional<std::int64_t> CountersignatureTime(const CRYPT_ATTR_BLOB& value) {
  const auto decoded = Decode(PKCS7_SIGNER_INFO, value.pbData, value.cbData);
  if (!decoded) return std::nullopt;
  // Its time is the signingTime among its own signed attributes.
  return SigningTimeOf(As<CMSG_SIGNER_INFO>(*decoded)->AuthAttrs);
}

// A time-stamp token is a SignedData whose signer signed the time.
std::optional<std::int64_t> TimeStampTime(const CRYPT_ATTR_BLOB& value) {
  const MessagePtr token = OpenMessage({value.pbData, value.cbData});
  if (!token) return std::nullopt;
  // Only the token's first signer is asked for the time.
  const auto signer = Param(token.get(), CMSG_SIGNER_INFO_PARAM, 0);
  if (!signer) return std::nullopt;
  return SigningTimeOf(As<CMSG_SIGNER_INFO>(*signer)->AuthAttrs);
}

SignerFacts SignerOf(const CMSG_SIGNER_INFO& signer) {
  SignerFacts facts;
  facts.Issuer = NameOf(signer.Issuer);
  facts.SerialNumber = Serial(signer.SerialNumber);
  facts.DigestAlgorithm = signer.HashAlgorithm.pszObjId;
  // The signed attributes come first; the unsigned ones below only fill in a time that is still
  // missing.
  facts.SigningTime = SigningTimeOf(signer.AuthAttrs);
  for (DWORD i = 0; i < signer.UnauthAttrs.cAttr; ++i) {
    const CRYPT_ATTRIBUTE& attribute = signer.UnauthAttrs.rgAttr[i];
    const std::string oid = attribute.pszObjId;
    for (DWORD j = 0; j < attribute.cValue; ++j) {
      const CRYPT_ATTR_BLOB& value = attribute.rgValue[j];
      if (oid == kNestedSignatureOid) {
        facts.NestedSignatures.emplace_back(value.pbData, value.pbData + value.cbData);
      }
      // This skip comes after the nested check, so it never stops nested signatures from being
      // gathered. A time attempt that yields nothing leaves later values free to try.
      if (facts.SigningTime) continue;
      if (oid == kCountersignatureOid) {
        facts.SigningTime = CountersignatureTime(value);
        facts.SigningTimeSource = SignerFacts::TimeSource::Countersignature;
      } else if (oid == kTimeStampTokenOid) {
        facts.SigningTime = TimeStampTime(value);
        facts.SigningTimeSource = SignerFacts::TimeSource::TimeStamp;
      }
    }
  }
  return facts;
}

std::optional<CertificateFacts> CertificateOf(const std::vector<BYTE>& encoded) {
  const PCCERT_CONTEXT context =
      CertCreateCertificateContext(kEncoding, encoded.data(), static_cast<DWORD>(encoded.size()));
  if (context == nullptr) return std::nullopt;
  const CERT_INFO& info = *context->pCertInfo;
  // The names and the serial number are copied out, so freeing the context below leaves the facts
  // whole.
  CertificateFacts facts{NameOf(info.Subject), NameOf(info.Issuer), Serial(info.SerialNumber),
                         SecondsOf(info.NotBefore), SecondsOf(info.NotAfter)};
  CertFreeCertificateContext(context);
  return facts;
}

std::optional<IndirectDataFacts> IndirectDataOf(HCRYPTMSG message) {
  // The inner content bytes, decoded as SpcIndirectDataContent. The algorithm OID and the digest
  // are copied before the decoded buffer goes.
  const auto content = Param(message, CMSG_CONTENT_PARAM, 0);
  if (!content) return std::nullopt;
  const auto decoded =
      Decode(SPC_INDIRECT_DATA_OBJID, content->data(), static_cast<DWORD>(content->size()));
  if (!decoded) return std::nullopt;
  const auto* indirect = As<SPC_INDIRECT_DATA_CONTENT>(*decoded);
  return IndirectDataFacts{
      indirect->DigestAlgorithm.pszObjId,
      std::vector<std::uint8_t>(indirect->Digest.pbData,
                                indirect->Digest.pbData + indirect->Digest.cbData)};
}

// Reads a DWORD-valued parameter, such as a count or the message type. A refused or short answer
// reads as 0.
DWORD CountOf(HCRYPTMSG message, DWORD type) {
  const auto count = Param(message, type, 0);
  if (!count || count->size() < sizeof(DWORD)) return 0;
  DWORD value = 0;
  std::memcpy(&value, count->data(), sizeof value);
  return value;
}

}  // namespace

SignedDataReading ReadSignedData(std::span<const std::uint8_t> der) {
  const MessagePtr message = OpenMessage(der);
  if (!message) return {std::nullopt, LibraryFailure("The library could not decode the signature")};
  // A message of any other type stops here with a failure text of its own.
  if (CountOf(message.get(), CMSG_TYPE_PARAM) != CMSG_SIGNED) {
    return {std::nullopt, "The signature is not a PKCS#7 SignedData"};
  }
  SignedDataFacts facts;
  if (const auto type = Param(message.get(), CMSG_INNER_CONTENT_TYPE_PARAM, 0)) {
    // strnlen keeps the OID within the buffer even if no terminator lies inside it.
    facts.ContentType.assign(reinterpret_cast<const char*>(type->data()),
                             strnlen(reinterpret_cast<const char*>(type->data()), type->size()));
  }
  // The indirect data is looked for only when the content type names it.
  if (facts.ContentType == kSpcIndirectDataOid) facts.Indirect = IndirectDataOf(message.get());
  const DWORD signers = CountOf(message.get(), CMSG_SIGNER_COUNT_PARAM);
  for (DWORD i = 0; i < signers; ++i) {
    // A signer that the library refuses is skipped, so Signers may hold fewer entries than the
    // count.
    if (const auto signer = Param(message.get(), CMSG_SIGNER_INFO_PARAM, i)) {
      facts.Signers.push_back(SignerOf(*As<CMSG_SIGNER_INFO>(*signer)));
    }
  }
  const DWORD certificates = CountOf(message.get(), CMSG_CERT_COUNT_PARAM);
  for (DWORD i = 0; i < certificates; ++i) {
    const auto encoded = Param(message.get(), CMSG_CERT_PARAM, i);
    if (!encoded) continue;
    // Certificates that fail to load are skipped in the same way; the rest keep the message's
    // order.
    if (auto certificate = CertificateOf(*encoded)) facts.Certificates.push_back(std::move(*certificate));
  }
  // An empty Failure goes with the facts.
  return {std::move(facts), {}};
}

}  // namespace zentara
