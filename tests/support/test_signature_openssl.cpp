/*
 * Builds the same Authenticode-style SignedData with OpenSSL from fresh P-256 keys. NewCertificate
 * makes the self-issued root and then the signer it issues. IndirectData encodes the content as
 * DER, which is set as the inner content. The signed attributes contentType, optional signingTime
 * and a SHA-256 messageDigest of that content are added before PKCS7_SIGNER_INFO_sign, and nested
 * signatures are added afterwards as unsigned attributes. unique_ptr deleters free every owned
 * object, and a failed step throws through Check.
 */
#include "support/test_signature.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace zentara::testing {
namespace {

// A stateless deleter type that calls the given OpenSSL free function.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* value) const { Free(value); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Freer<PKCS7, PKCS7_free>>;
using SigPtr = std::unique_ptr<X509_SIG, Freer<X509_SIG, X509_SIG_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, Freer<ASN1_OBJECT, ASN1_OBJECT_free>>;
// pop_free frees each element and then the stack itself.
void FreeSequence(ASN1_SEQUENCE_ANY* sequence) { sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free); }
using SequencePtr = std::unique_ptr<ASN1_SEQUENCE_ANY, Freer<ASN1_SEQUENCE_ANY, FreeSequence>>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test signature: ") + what);
}

// With out set to null, encode allocates the buffer; its bytes are copied, then it is released
// with OPENSSL_free. A length of 0 or less counts as failure.
template <typename T>
std::vector<std::uint8_t> Der(const T* value, int (*encode)(const T*, unsigned char**)) {
  unsigned char* out = nullptr;
  const int length = encode(value, &out);
  Check(length > 0, "encoding");
  std::vector<std::uint8_t> bytes(out, out + length);
  OPENSSL_free(out);
  return bytes;
}

KeyPtr NewKey() {
  // A new key each call, so no two signatures share keys.
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  return key;
}

X509Ptr NewCertificate(const char* commonName, std::uint64_t serial, std::int64_t notBefore,
                       std::int64_t notAfter, EVP_PKEY* key, const X509* issuer,
                       EVP_PKEY* issuerKey) {
  X509Ptr certificate(X509_new());
  // Version value 2 is X.509 v3, as the field counts from zero.
  Check(certificate && X509_set_version(certificate.get(), 2) == 1, "certificate");
  // The integer is written as DER, which adds a leading zero byte itself when the top bit is set.
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  const auto add = [&](const char* field, const char* value) {
    Check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value), -1, -1, 0) == 1,
          "name");
  };
  // C, O, then CN, the same order as the CryptoAPI build.
  add("C", "DE");
  add("O", "Zentara Tests");
  add("CN", commonName);
  // With no issuer the certificate names itself; the caller then signs it with its own key.
  X509_set_issuer_name(certificate.get(),
                       issuer != nullptr ? X509_get_subject_name(issuer) : name);
  Check(ASN1_TIME_set(X509_getm_notBefore(certificate.get()), notBefore) != nullptr &&
            ASN1_TIME_set(X509_getm_notAfter(certificate.get()), notAfter) != nullptr,
        "validity");
  // Only the public part of key goes into the certificate; issuerKey signs it with SHA-256.
  X509_set_pubkey(certificate.get(), key);
  Check(X509_sign(certificate.get(), issuerKey, EVP_sha256()) > 0, "certificate signature");
  return certificate;
}

// A DER value as an ASN1_TYPE that keeps it whole.
ASN1_TYPE* SequenceValue(const std::vector<std::uint8_t>& der) {
  // A SEQUENCE-typed ASN1_TYPE holding complete DER is written back verbatim; the string passes
  // into value, which the caller owns or hands to a stack.
  ASN1_STRING* string = ASN1_STRING_type_new(V_ASN1_SEQUENCE);
  ASN1_STRING_set(string, der.data(), static_cast<int>(der.size()));
  ASN1_TYPE* value = ASN1_TYPE_new();
  ASN1_TYPE_set(value, V_ASN1_SEQUENCE, string);
  return value;
}

// SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE { type OID }, messageDigest DigestInfo }.
std::vector<std::uint8_t> IndirectData(const TestSignatureRequest& request) {
  // The data field: SEQUENCE holding only the SpcPeImageData OID and no value.
  const SequencePtr data(sk_ASN1_TYPE_new_null());
  ASN1_TYPE* type = ASN1_TYPE_new();
  ASN1_TYPE_set(type, V_ASN1_OBJECT, OBJ_txt2obj("1.3.6.1.4.1.311.2.1.15", 1));  // SpcPeImageData
  sk_ASN1_TYPE_push(data.get(), type);

  // X509_SIG has DigestInfo's shape: an algorithm identifier and an OCTET STRING. set0 takes
  // ownership of the OID and writes the parameters as NULL.
  const SigPtr digestInfo(X509_SIG_new());
  X509_ALGOR* algorithm = nullptr;
  ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_getm(digestInfo.get(), &algorithm, &digest);
  X509_ALGOR_set0(algorithm, OBJ_txt2obj(request.DigestOid.c_str(), 1), V_ASN1_NULL, nullptr);
  ASN1_OCTET_STRING_set(digest, request.FileDigest.data(),
                        static_cast<int>(request.FileDigest.size()));

  const SequencePtr content(sk_ASN1_TYPE_new_null());
  // Each part is encoded first and then wrapped, so the outer SEQUENCE holds the finished bytes.
  sk_ASN1_TYPE_push(content.get(), SequenceValue(Der(data.get(), i2d_ASN1_SEQUENCE_ANY)));
  sk_ASN1_TYPE_push(content.get(), SequenceValue(Der(digestInfo.get(), i2d_X509_SIG)));
  return Der(content.get(), i2d_ASN1_SEQUENCE_ANY);
}

}  // namespace

std::vector<std::uint8_t> MakeTestSignature(const TestSignatureRequest& request) {
  const KeyPtr rootKey = NewKey();
  const KeyPtr signerKey = NewKey();
  const X509Ptr root = NewCertificate("Zentara Test Root", kTestRootSerial, kTestRootNotBefore,
                                      kTestRootNotAfter, rootKey.get(), nullptr, rootKey.get());
  const X509Ptr signer =
      NewCertificate("Zentara Test Signer", kTestSignerSerial, kTestSignerNotBefore,
                     kTestSignerNotAfter, signerKey.get(), root.get(), rootKey.get());

  const Pkcs7Ptr message(PKCS7_new());
  Check(message && PKCS7_set_type(message.get(), NID_pkcs7_signed) == 1, "message");
  // Records the signer's issuer and serial and SHA-256 as the digest algorithm.
  PKCS7_SIGNER_INFO* info = PKCS7_add_signature(message.get(), signer.get(), signerKey.get(),
                                                EVP_sha256());
  Check(info != nullptr, "signer");
  PKCS7_add_certificate(message.get(), signer.get());
  PKCS7_add_certificate(message.get(), root.get());

  // The content, under its own type, as the value of [0] EXPLICIT.
  const std::vector<std::uint8_t> content = IndirectData(request);
  // The inner ContentInfo, handed to message by PKCS7_set_content.
  PKCS7* inner = PKCS7_new();
  inner->type = OBJ_txt2obj(request.ContentOid.c_str(), 1);
  // For the data type the library encodes d.data; any other type is written from d.other.
  if (OBJ_obj2nid(inner->type) == NID_pkcs7_data) {
    // The library keeps data content as an OCTET STRING of its own.
    inner->d.data = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(inner->d.data, content.data(), static_cast<int>(content.size()));
  } else {
    inner->d.other = SequenceValue(content);
  }
  Check(PKCS7_set_content(message.get(), inner) == 1, "content");

  // The attribute takes ownership of what it gets, so it gets a duplicate of this object.
  ObjectPtr contentType(OBJ_txt2obj(request.ContentOid.c_str(), 1));
  PKCS7_add_signed_attribute(info, NID_pkcs9_contentType, V_ASN1_OBJECT,
                             OBJ_dup(contentType.get()));
  if (request.SigningTime) {
    PKCS7_add_signed_attribute(info, NID_pkcs9_signingTime, V_ASN1_UTCTIME,
                               ASN1_UTCTIME_set(nullptr, *request.SigningTime));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  // SHA-256 over the content exactly as IndirectData returned it, matching the digest algorithm
  // set for the signer.
  Check(EVP_Digest(content.data(), content.size(), digest, &digestSize, EVP_sha256(), nullptr) == 1,
        "content digest");
  ASN1_OCTET_STRING* messageDigest = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(messageDigest, digest, static_cast<int>(digestSize));
  PKCS7_add_signed_attribute(info, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, messageDigest);
  // Signs the encoded signed attributes, so every signed attribute must be added before this call.
  Check(PKCS7_SIGNER_INFO_sign(info) == 1, "signing");

  const ObjectPtr nestedOid(OBJ_txt2obj("1.3.6.1.4.1.311.2.4.1", 1));
  for (const std::vector<std::uint8_t>& nested : request.Nested) {
    // Added after signing because unsigned attributes are not covered by the signature; add1
    // copies the bytes, and each call appends an attribute of its own.
    Check(X509at_add1_attr_by_OBJ(&info->unauth_attr, nestedOid.get(), V_ASN1_SEQUENCE,
                                  nested.data(), static_cast<int>(nested.size())) != nullptr,
          "nested signature");
  }
  // The whole ContentInfo as DER.
  return Der(message.get(), i2d_PKCS7);
}

}  // namespace zentara::testing
