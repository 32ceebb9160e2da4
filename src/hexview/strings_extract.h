#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "image/byte_block.h"

namespace zentara {

// Runs shorter than this many characters are not listed.
inline constexpr std::uint64_t kMinimumStringLength = 3;

// Told now and then how many of the bytes a long scan has covered; returning false cancels it.
using ScanProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Receives the text of the lines found, in order and in pieces of some KiB: joined, the pieces
// are the lines, each ending in '\n'.
using LineSink = std::function<void(std::string_view text)>;

// Wraps a scan's progress so that the memory of the bytes the scan has passed is given back to the
// system (ByteBlock::ReleaseMemory) before each report goes on: a scan of a mapped block then
// holds only the few MiB it is reading. size is that of the bytes scanned, from the block's first.
ScanProgress ReleasingScannedBytes(const ByteBlock& block, std::uint64_t size,
                                   ScanProgress progress);

enum class StringsKind { Ascii, Unicode, Both };

// The lines the strings window shows: the single-byte pass, the UTF-16 pass, or both passes over
// the same bytes, all single-byte lines first. Progress counts both passes together; returns
// false when the progress callback cancelled the scan (the lines found until then have been
// given).
//
// Single-byte pass: every maximal run of at least three printable bytes (0x20 to 0x7E), in order
// of position, one line each.
// UTF-16 little-endian pass: runs of at least three pairs (printable byte, 0x00), tried from
// every byte position, even or odd, except those inside a run just counted; the scan goes on one
// byte after the pair that ended a run. Each run is one line of the first bytes of its pairs.
bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, const LineSink& sink,
                    const ScanProgress& progress = {});
// The same, appended to one text.
bool ExtractStrings(std::span<const std::uint8_t> bytes, StringsKind kind, std::string& lines,
                    const ScanProgress& progress = {});

}  // namespace zentara
