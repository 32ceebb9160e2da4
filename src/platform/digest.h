#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zentara {

enum class DigestAlgorithm : std::uint8_t { Md5, Sha1, Sha256, Sha384, Sha512 };

// A message digest computed by the system's own well-kept library: OpenSSL's libcrypto on
// Linux, CNG (bcrypt) on Windows. Bytes are fed in pieces of any size, then Finish gives the
// digest once. A library that refuses the algorithm throws std::runtime_error.
class Digest {
 public:
  explicit Digest(DigestAlgorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zentara
