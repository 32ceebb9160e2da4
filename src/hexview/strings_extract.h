#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zentara {

// Runs shorter than this many characters are not listed.
inline constexpr std::uint64_t kMinimumStringLength = 3;

// Told now and then how many of the bytes a long scan has covered; returning false cancels it.
using ScanProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Single-byte pass: every maximal run of at least three printable bytes (0x20 to 0x7E), in order
// of position. Each run is appended to lines as one line ending in '\n'. Returns false when the
// progress callback cancelled the scan (the lines found so far stay).
bool ExtractAsciiStrings(std::span<const std::uint8_t> bytes, std::string& lines,
                         const ScanProgress& progress = {});

// UTF-16 little-endian pass: runs of at least three pairs (printable byte, 0x00), tried from
// every byte position, even or odd, except those inside a run just counted; the scan goes on one
// byte after the pair that ended a run. Each run is appended as the text of its first bytes.
bool ExtractUtf16Strings(std::span<const std::uint8_t> bytes, std::string& lines,
                         const ScanProgress& progress = {});

enum class StringsKind { Ascii, Unicode, Both };

// The lines the strings window shows: the single-byte pass, the UTF-16 pass, or both passes over
// the same bytes, all single-byte lines first. Progress counts both passes together.
bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, std::string& lines,
                    const ScanProgress& progress = {});

}  // namespace zentara
