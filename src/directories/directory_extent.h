#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// A data directory as the readers of the further parts find it: where its address lies in the
// file and how far a walk may reach from there.
struct DirectoryPlace {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
  std::optional<std::uint64_t> FileOffset;  // nothing when no section holds Rva
  // The bytes from FileOffset that the directory may use: Size, cut as ExtentInFile cuts it.
  std::uint64_t Extent = 0;
};

// Data-directory entry `index` when the image has that part: NumberOfRvaAndSizes counts the
// entry and its address is not zero. Nothing otherwise, and the dump leaves the key out.
std::optional<DirectoryPlace> FindDirectory(const LoadedImage& image, std::size_t index);

// The entries of entrySize bytes that a directory made of such entries lists: the whole entries of
// its Size, at most `limit`, as far as its extent holds them whole. Stopped says why fewer are
// listed than its Size holds, or that its Size leaves part of an entry after them; `name` names
// the directory in those reasons ("debug directory").
struct DirectoryEntries {
  std::uint64_t Count = 0;
  std::optional<ReportStop> Stopped;
};
DirectoryEntries CountDirectoryEntries(const DirectoryPlace& place, std::uint64_t entrySize,
                                       std::uint64_t limit, const std::string& name);

// How many of `size` bytes at fileOffset, where rva maps, the file holds as the raw data of the
// section that holds rva: size, cut to that section's raw end and to the end of the file.
std::uint64_t ExtentInFile(const LoadedImage& image, std::uint32_t rva, std::uint64_t size,
                           std::uint64_t fileOffset);

// VA - ImageBase, when the VA lies in the 4 GiB above the image base; nothing otherwise.
std::optional<std::uint32_t> VaToRva(const LoadedImage& image, std::uint64_t va);

}  // namespace zentara
