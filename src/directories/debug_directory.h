#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "directories/directory_extent.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// IMAGE_DEBUG_DIRECTORY.
inline constexpr std::uint64_t kDebugEntrySize = 28;
// Linkers write a handful of entries (CodeView, feature and profile records, a reproducibility
// hash); 4,096 is far beyond any real directory and bounds the rows a crafted Size asks for.
inline constexpr std::uint64_t kMaxDebugEntries = 4096;
// The longest path Windows accepts is 32,767 characters; a PDB path is read no further.
inline constexpr std::uint64_t kMaxPdbPathSize = 32767;

// The published types of debug data.
inline constexpr std::uint32_t kDebugTypeCodeView = 2;
inline constexpr std::uint32_t kDebugTypeExDllCharacteristics = 20;

struct DebugEntry {
  std::uint32_t Characteristics = 0;
  std::uint32_t TimeDateStamp = 0;
  std::uint16_t MajorVersion = 0;
  std::uint16_t MinorVersion = 0;
  std::uint32_t Type = 0;
  std::uint32_t SizeOfData = 0;
  std::uint32_t AddressOfRawData = 0;
  std::uint32_t PointerToRawData = 0;
  std::uint64_t FileOffset = 0;  // of the entry
};

struct DebugDirectory {
  DirectoryPlace Place;
  std::vector<DebugEntry> Entries;  // in directory order
  std::optional<ReportStop> Stopped;
};

// The entries of the debug directory, Size / 28 of them, each read whole from within the raw
// data of the section that holds the directory and the file; nothing when the image has no
// debug directory. The walk ends with a stated reason where the directory leaves its section or
// the file, past kMaxDebugEntries, and at a Size that leaves part of an entry.
std::optional<DebugDirectory> ReadDebugDirectory(const LoadedImage& image, const ByteSource& file);

// A CodeView record: "RSDS" (GUID, age, path) or the older "NB10" (offset, signature, age, path).
struct CodeViewRecord {
  enum class Format : std::uint8_t { Rsds, Nb10 };
  Format Kind = Format::Rsds;
  std::array<std::uint8_t, 16> Guid{};  // RSDS
  std::uint32_t Offset = 0;             // NB10
  std::uint32_t Signature = 0;          // NB10: the PDB's time stamp
  std::uint32_t Age = 0;
  std::uint64_t PathOffset = 0;  // from the record's start
  std::string Path;              // the bytes up to the first NUL
  bool PathEndsWithNul = false;  // false: the record ended first
};

// The record in bytes; nothing when they start with neither signature or are shorter than the
// fixed part.
std::optional<CodeViewRecord> DecodeCodeView(std::span<const std::uint8_t> bytes);

// A GUID as written in the registry: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, the first three
// groups read as little-endian numbers.
std::string GuidText(const std::array<std::uint8_t, 16>& guid);

std::optional<ReportSection> DescribeDebugDirectory(const LoadedImage& image,
                                                    const ByteSource& file);

}  // namespace zentara
