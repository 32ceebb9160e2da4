/*
 * Computes MD5, SHA-1 or SHA-2 digests through Windows CNG. The constructor opens a provider and a
 * hash object, Update feeds the data in pieces, and Finish returns the digest. Any call the
 * library refuses throws std::runtime_error.
 */
#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "platform/digest.h"

namespace zentara {
namespace {

// A value outside the five cases gives null. Opening the provider then fails, and the constructor
// throws.
const wchar_t* AlgorithmOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::Md5:
      return BCRYPT_MD5_ALGORITHM;
    case DigestAlgorithm::Sha1:
      return BCRYPT_SHA1_ALGORITHM;
    case DigestAlgorithm::Sha256:
      return BCRYPT_SHA256_ALGORITHM;
    case DigestAlgorithm::Sha384:
      return BCRYPT_SHA384_ALGORITHM;
    case DigestAlgorithm::Sha512:
      return BCRYPT_SHA512_ALGORITHM;
  }
  return nullptr;
}

// An NTSTATUS of zero or above reports success.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// BCryptHashData takes a 32-bit length.
constexpr std::size_t kLargestPiece = 1u << 30;

}  // namespace

struct Digest::State {
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;
  // The hash object is destroyed before the provider that made it.
  ~State() {
    if (Hash != nullptr) BCryptDestroyHash(Hash);
    if (Algorithm != nullptr) BCryptCloseAlgorithmProvider(Algorithm, 0);
  }
};

Digest::Digest(DigestAlgorithm algorithm) : state_(std::make_unique<State>()) {
  // If this throws, state_ is already constructed, so its destructor releases whichever handle was
  // opened.
  if (!Succeeded(BCryptOpenAlgorithmProvider(&state_->Algorithm, AlgorithmOf(algorithm), nullptr,
                                             0)) ||
      !Succeeded(BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::runtime_error("the digest library refused the algorithm");
  }
}

// Defined here, where State is complete, so unique_ptr can destroy it.
Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // For example, 3 GiB of input goes in as three calls of 1 GiB each.
    const std::size_t piece = std::min(bytes.size(), kLargestPiece);
    if (!Succeeded(BCryptHashData(state_->Hash, const_cast<PUCHAR>(bytes.data()),
                                  static_cast<ULONG>(piece), 0))) {
      throw std::runtime_error("the digest library failed");
    }
    bytes = bytes.subspan(piece);
  }
}

std::vector<std::uint8_t> Digest::Finish() {
  DWORD size = 0;
  ULONG written = 0;
  // The digest's size comes from the hash object, for example 32 bytes for SHA-256.
  if (!Succeeded(BCryptGetProperty(state_->Hash, BCRYPT_HASH_LENGTH,
                                   reinterpret_cast<PUCHAR>(&size), sizeof size, &written, 0))) {
    throw std::runtime_error("the digest library failed");
  }
  std::vector<std::uint8_t> digest(size);
  if (!Succeeded(BCryptFinishHash(state_->Hash, digest.data(), size, 0))) {
    throw std::runtime_error("the digest library failed");
  }
  return digest;
}

}  // namespace zentara
