/*
 * Decodes a DER PKCS#7 SignedData with OpenSSL and turns it into plain facts. These are the
 * content type (and, for indirect data, the digest algorithm and digest it carries), each signer's
 * issuer, serial, digest algorithm, signing time and nested signatures, and each certificate's
 * names, serial and validity. ReadSignedData drives the walk, and SignerOf and CertificateOf
 * convert library structures into the program's types. Owning pointers free every object the
 * library allocates. The error queue is cleared after each quiet failure so that a later failure
 * reason does not pick up stale errors.
 */
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

#include "platform/signed_data.h"

namespace zentara {
namespace {

// Lets unique_ptr free a library object with the library's own free function, which is chosen at
// compile time.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* value) const { Free(value); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Freer<PKCS7, PKCS7_free>>;
using SignerInfoPtr = std::unique_ptr<PKCS7_SIGNER_INFO, Freer<PKCS7_SIGNER_INFO, PKCS7_SIGNER_INFO_free>>;
using SigPtr = std::unique_ptr<X509_SIG, Freer<X509_SIG, X509_SIG_free>>;
using TimePtr = std::unique_ptr<ASN1_TIME, Freer<ASN1_TIME, ASN1_TIME_free>>;

// Frees each element as well as the stack; a plain stack free would leave the elements allocated.
void FreeSequence(ASN1_SEQUENCE_ANY* sequence) { sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free); }
using SequencePtr = std::unique_ptr<ASN1_SEQUENCE_ANY, Freer<ASN1_SEQUENCE_ANY, FreeSequence>>;

// What the library last said went wrong, or a general reason when it said nothing.
std::string LibraryFailure(const char* what) {
  // The last queued error is the most specific one, and the queue is then emptied so later calls
  // start clean.
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + " (" + text + ")";
}

std::string OidText(const ASN1_OBJECT* object) {
  char text[128];
  // The last argument 1 asks for the dotted numeric form and never the short name. The returned
  // length can exceed what fitted, so the copy is capped at the buffer less its terminator.
  const int length = OBJ_obj2txt(text, sizeof text, object, 1);
  if (length <= 0) return {};
  return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
}

std::vector<std::uint8_t> Bytes(const ASN1_STRING* string) {
  const unsigned char* data = ASN1_STRING_get0_data(string);
  return std::vector<std::uint8_t>(data, data + ASN1_STRING_length(string));
}

std::vector<std::uint8_t> Serial(const ASN1_INTEGER* serial) {
  std::vector<std::uint8_t> bytes = Bytes(serial);
  // Leading zero bytes are dropped: a serial encoded as 00 8F 12 comes out as 8F 12, and a zero
  // serial comes out as no bytes.
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
  bytes.erase(bytes.begin(), first);
  return bytes;
}

DistinguishedName NameOf(const X509_NAME* name) {
  DistinguishedName attributes;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    NameAttribute attribute{OidText(X509_NAME_ENTRY_get_object(entry)), {}};
    unsigned char* utf8 = nullptr;
    // A value that cannot be converted to UTF-8 leaves the attribute's value empty but keeps its
    // type.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    if (length >= 0) attribute.Value.assign(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    attributes.push_back(std::move(attribute));
  }
  return attributes;
}

std::optional<std::int64_t> SecondsOf(const ASN1_TIME* time) {
  // Seconds since the Unix epoch, taken as the day and second difference from an epoch time the
  // library builds. One day and 30 seconds after it gives 86430.
  const TimePtr epoch(ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  if (!epoch || time == nullptr || ASN1_TIME_diff(&days, &seconds, epoch.get(), time) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return std::int64_t{days} * 86400 + seconds;
}

std::optional<std::int64_t> SigningTimeOf(PKCS7_SIGNER_INFO* signer) {
  const ASN1_TYPE* value = PKCS7_get_signed_attribute(signer, NID_pkcs9_signingTime);
  if (value == nullptr) return std::nullopt;
  // Only the two ASN.1 time forms are read; a value of any other type counts as no time.
  if (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME) return std::nullopt;
  return SecondsOf(value->value.asn1_string);
}

// The encoding of a SEQUENCE value: the library keeps it whole, tag and length included.
std::span<const std::uint8_t> SequenceEncoding(const ASN1_TYPE* value) {
  // Empty for anything that is not a SEQUENCE, and every caller treats empty as nothing to read.
  if (value == nullptr || value->type != V_ASN1_SEQUENCE) return {};
  return {ASN1_STRING_get0_data(value->value.sequence),
          static_cast<std::size_t>(ASN1_STRING_length(value->value.sequence))};
}

// A countersignature is a SignerInfo of its own.
std::optional<std::int64_t> CountersignatureTime(std::span<const std::uint8_t> der) {
  const unsigned char* cursor = der.data();
  const SignerInfoPtr counter(d2i_PKCS7_SIGNER_INFO(nullptr, &cursor, static_cast<long>(der.size())));
  if (!counter) {
    ERR_clear_error();
    return std::nullopt;
  }
  return SigningTimeOf(counter.get());
}

// A time-stamp token is a SignedData whose signer signed the time.
std::optional<std::int64_t> TimeStampTime(std::span<const std::uint8_t> der) {
  const unsigned char* cursor = der.data();
  const Pkcs7Ptr token(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
  if (!token || !PKCS7_type_is_signed(token.get())) {
    ERR_clear_error();
    return std::nullopt;
  }
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(token.get());
  if (sk_PKCS7_SIGNER_INFO_num(signers) < 1) return std::nullopt;
  // Only the first signer's time is taken, even when the token carries several signers.
  return SigningTimeOf(sk_PKCS7_SIGNER_INFO_value(signers, 0));
}

SignerFacts SignerOf(PKCS7_SIGNER_INFO* signer) {
  SignerFacts facts;
  facts.Issuer = NameOf(signer->issuer_and_serial->issuer);
  facts.SerialNumber = Serial(signer->issuer_and_serial->serial);
  facts.DigestAlgorithm = OidText(signer->digest_alg->algorithm);
  facts.SigningTime = SigningTimeOf(signer);
  const STACK_OF(X509_ATTRIBUTE)* unsignedAttributes = signer->unauth_attr;
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(unsignedAttributes); ++i) {
    X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(unsignedAttributes, i);
    const std::string oid = OidText(X509_ATTRIBUTE_get0_object(attribute));
    // Values of the nested signature attribute are kept as their whole encoding, so the caller can
    // read each one as a signature of its own.
    const bool nested = oid == kNestedSignatureOid;
    for (int j = 0; j < X509_ATTRIBUTE_count(attribute); ++j) {
      const std::span<const std::uint8_t> der =
          SequenceEncoding(X509_ATTRIBUTE_get0_type(attribute, j));
      if (der.empty()) continue;
      // Nested signatures are collected before the time check, so they are kept even after a time
      // is found.
      if (nested) facts.NestedSignatures.emplace_back(der.begin(), der.end());
      // The first time found wins: the signed attribute's time if there is one, otherwise the
      // first countersignature or time-stamp whose time can be read. One whose time cannot be read
      // still sets the source but leaves the time empty, so later values are still tried.
      if (facts.SigningTime) continue;
      if (oid == kCountersignatureOid) {
        facts.SigningTime = CountersignatureTime(der);
        facts.SigningTimeSource = SignerFacts::TimeSource::Countersignature;
      } else if (oid == kTimeStampTokenOid) {
        facts.SigningTime = TimeStampTime(der);
        facts.SigningTimeSource = SignerFacts::TimeSource::TimeStamp;
      }
    }
  }
  return facts;
}

// A validity time that cannot be read becomes 0, the epoch itself.
CertificateFacts CertificateOf(const X509* certificate) {
  return {NameOf(X509_get_subject_name(certificate)), NameOf(X509_get_issuer_name(certificate)),
          Serial(X509_get0_serialNumber(certificate)),
          SecondsOf(X509_get0_notBefore(certificate)).value_or(0),
          SecondsOf(X509_get0_notAfter(certificate)).value_or(0)};
}

// SpcIndirectDataContent ::= SEQUENCE { data SpcAttributeTypeAndOptionalValue,
// messageDigest DigestInfo }, and DigestInfo is what the library calls X509_SIG.
std::optional<IndirectDataFacts> IndirectDataOf(const ASN1_TYPE* content) {
  const std::span<const std::uint8_t> der = SequenceEncoding(content);
  if (der.empty()) return std::nullopt;
  const unsigned char* cursor = der.data();
  const SequencePtr sequence(d2i_ASN1_SEQUENCE_ANY(nullptr, &cursor, static_cast<long>(der.size())));
  if (!sequence || sk_ASN1_TYPE_num(sequence.get()) < 2) {
    ERR_clear_error();
    return std::nullopt;
  }
  // The second element is the DigestInfo; the first, the data being described, is not read.
  const std::span<const std::uint8_t> digestInfo =
      SequenceEncoding(sk_ASN1_TYPE_value(sequence.get(), 1));
  cursor = digestInfo.data();
  const SigPtr sig(d2i_X509_SIG(nullptr, &cursor, static_cast<long>(digestInfo.size())));
  if (!sig) {
    ERR_clear_error();
    return std::nullopt;
  }
  const X509_ALGOR* algorithm = nullptr;
  const ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_get0(sig.get(), &algorithm, &digest);
  const ASN1_OBJECT* oid = nullptr;
  X509_ALGOR_get0(&oid, nullptr, nullptr, algorithm);
  return IndirectDataFacts{OidText(oid), Bytes(digest)};
}

}  // namespace

SignedDataReading ReadSignedData(std::span<const std::uint8_t> der) {
  // Errors queued before this call would otherwise show up in the failure reason.
  ERR_clear_error();
  const unsigned char* cursor = der.data();
  const Pkcs7Ptr message(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
  if (!message) return {std::nullopt, LibraryFailure("The library could not decode the signature")};
  if (!PKCS7_type_is_signed(message.get()) || message->d.sign == nullptr) {
    return {std::nullopt, "The signature is not a PKCS#7 SignedData"};
  }
  SignedDataFacts facts;
  const PKCS7* content = message->d.sign->contents;
  // A detached or typeless content leaves ContentType empty and Indirect unset.
  if (content != nullptr && content->type != nullptr) {
    facts.ContentType = OidText(content->type);
    if (facts.ContentType == kSpcIndirectDataOid) facts.Indirect = IndirectDataOf(content->d.other);
  }
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(message.get());
  for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
    facts.Signers.push_back(SignerOf(sk_PKCS7_SIGNER_INFO_value(signers, i)));
  }
  const STACK_OF(X509)* certificates = message->d.sign->cert;
  // Certificates are listed in the order carried, not matched to the signers.
  for (int i = 0; i < sk_X509_num(certificates); ++i) {
    facts.Certificates.push_back(CertificateOf(sk_X509_value(certificates, i)));
  }
  // Clears errors left behind by optional parts that failed quietly along the way.
  ERR_clear_error();
  return {std::move(facts), {}};
}

}  // namespace zentara
