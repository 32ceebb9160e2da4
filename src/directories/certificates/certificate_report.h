#pragma once

#include <cstdint>
#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// Signatures nest one inside another (an SHA-1 signature holding an SHA-256 one); four levels
// are beyond what signing tools write and bound the work a crafted chain of them asks for.
inline constexpr int kMaxSignatureNesting = 4;
// A signature with its chain, timestamps and nested signatures is tens of kilobytes; 16 MiB
// bounds the memory that one entry's decoding asks for.
inline constexpr std::uint64_t kMaxSignatureSize = std::uint64_t{16} << 20;

// The certificate table: every entry, and for Authenticode signatures what they state (signer,
// certificates, the file digest) beside the digest of this file. No certificate is checked
// against anything: what it shows is what the file says, not whether to trust it.
std::optional<ReportSection> DescribeCertificates(const LoadedImage& image,
                                                  const ByteSource& file);

}  // namespace zentara
