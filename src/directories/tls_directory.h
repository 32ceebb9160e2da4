#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// A program has a few TLS callbacks (its runtime's, a library's); 1,024 is far beyond any real
// array and bounds the rows an array without its closing zero would give.
inline constexpr std::size_t kMaxTlsCallbacks = 1024;

// One callback: the code that runs before the entry point, for every thread that starts.
struct TlsCallback {
  std::uint64_t Va = 0;
  std::uint64_t SlotOffset = 0;             // where the array holds it
  std::optional<std::uint32_t> Rva;         // nothing when the VA lies outside the image's 4 GiB
  std::optional<std::uint64_t> FileOffset;  // of the code; nothing when no section holds it
  std::optional<std::size_t> Section;       // index of the section that holds it
};

// IMAGE_TLS_DIRECTORY32 or IMAGE_TLS_DIRECTORY64, as far as the file holds it.
struct TlsDirectory {
  DirectoryPlace Place;
  // The four addresses are as wide as the image's addresses; a field the file does not hold
  // whole is nothing.
  std::optional<std::uint64_t> StartAddressOfRawData;
  std::optional<std::uint64_t> EndAddressOfRawData;
  std::optional<std::uint64_t> AddressOfIndex;
  std::optional<std::uint64_t> AddressOfCallBacks;
  std::optional<std::uint64_t> SizeOfZeroFill;
  std::optional<std::uint64_t> Characteristics;
  std::vector<TlsCallback> Callbacks;  // in array order, the closing zero left out
  std::optional<ReportStop> Stopped;
};

// The TLS directory and its callback array; nothing when the image has no TLS directory. The
// structure is read whole whatever the entry's Size says, as the loader reads it. The array is
// walked to its zero entry, within the raw data of the section that holds it and the file, and
// for at most kMaxTlsCallbacks entries; a walk that ends otherwise states why.
std::optional<TlsDirectory> ReadTlsDirectory(const LoadedImage& image, const ByteSource& file);

// The alignment that Characteristics asks for the template data (IMAGE_SCN_ALIGN_*), in bytes;
// nothing when it asks for none or for a value without meaning.
std::optional<std::uint32_t> TlsAlignment(std::uint64_t characteristics);

// The line the optional header page shows under the entry point: the TLS callbacks, which run
// before it, as RVAs (one outside the image's 4 GiB as its VA), the first kTlsCallbacksShown of
// them and how many more; empty when the image has none.
inline constexpr std::size_t kTlsCallbacksShown = 8;
std::string TlsCallbacksBeforeEntryPoint(const LoadedImage& image, const ByteSource& file);

std::optional<ReportSection> DescribeTlsDirectory(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
