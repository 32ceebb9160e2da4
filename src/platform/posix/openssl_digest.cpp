/*
 * Computes a message digest through the OpenSSL EVP interface. The constructor picks the algorithm
 * and starts a context, Update takes the bytes in any number of pieces, and Finish returns the
 * digest. The context lives in a State that the Digest owns and frees with it, and every failure
 * of the library becomes a runtime_error.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/digest.h"

namespace zentara {
namespace {

const EVP_MD* AlgorithmOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Md5:
      return EVP_md5();
    case DigestAlgorithm::Sha1:
      return EVP_sha1();
    case DigestAlgorithm::Sha256:
      return EVP_sha256();
    case DigestAlgorithm::Sha384:
      return EVP_sha384();
    case DigestAlgorithm::Sha512:
      return EVP_sha512();
  }
  // An algorithm that no case matches reaches here, and the null type makes EVP_DigestInit_ex
  // fail, so the constructor throws.
  return nullptr;
}

}  // namespace

struct Digest::State {
  EVP_MD_CTX* Context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(Context); }
};

Digest::Digest(DigestAlgorithm algorithm) : state_(std::make_unique<State>()) {
  if (state_->Context == nullptr ||
      EVP_DigestInit_ex(state_->Context, AlgorithmOf(algorithm), nullptr) != 1) {
    throw std::runtime_error("the digest library refused the algorithm");
  }
}

Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> bytes) {
  if (EVP_DigestUpdate(state_->Context, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("the digest library failed");
  }
}

std::vector<std::uint8_t> Digest::Finish() {
  // Room for the longest digest the library makes, cut down to the size Final reports: 32 bytes
  // for SHA-256, for example.
  std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(state_->Context, digest.data(), &size) != 1) {
    throw std::runtime_error("the digest library failed");
  }
  digest.resize(size);
  return digest;
}

}  // namespace zentara
