/*
 * Reads the bound import directory, a run of 8-byte descriptors ended by an all-zero one, each
 * followed by as many 8-byte forwarder references as it declares, and describes it as a report.
 * ReadBoundImports finds the directory, falls back to the headers when no section holds it, and
 * pulls every entry in order from a single EntryWalk, which checks each entry against the
 * directory's Size and Extent. Names lie at offsets counted from the directory's start rather than
 * at RVAs. A failed check leaves a stop reason along with what was read so far.
 */
#include "directories/bound_imports.h"

#include <algorithm>
#include <array>

#include "directories/windowed_reader.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

constexpr std::size_t kBoundImportDirectoryIndex = 11;
// IMAGE_BOUND_IMPORT_DESCRIPTOR and IMAGE_BOUND_FORWARDER_REF: a time stamp and two 16-bit words.
constexpr std::uint64_t kBoundEntrySize = 8;
using Entry = std::array<std::uint8_t, kBoundEntrySize>;

// Reads the entries of one directory in order, each within its Size and its extent.
class EntryWalk {
 public:
  // start_ is 0 when the place has no file offset; ReadBoundImports builds a walk only after
  // making sure it has one.
  EntryWalk(const ByteSource& file, const DirectoryPlace& place)
      : file_(file), place_(place), start_(place.FileOffset.value_or(0)) {}

  // The file offset of the next entry to be read.
  std::uint64_t At() const { return start_ + at_; }

  // The next entry; nothing, with the reason, when it does not lie whole in the directory.
  std::optional<Entry> Next(std::optional<ReportStop>& stopped) {
    // Size is checked before Extent, so a list with no terminator inside its declared size is told
    // apart from a directory cut short by its section or the file.
    if (at_ + kBoundEntrySize > place_.Size) {
      stopped = ReportStop{
          "The descriptors run past the directory's size before their zero "
          "descriptor",
          At()};
      return std::nullopt;
    }
    if (at_ + kBoundEntrySize > place_.Extent) {
      stopped = ReportStop{
          "The directory runs past the raw data of its section or the end of the file", At()};
      return std::nullopt;
    }
    Entry entry{};
    // The entry starts zero-filled, so any bytes ReadAt leaves unwritten read as zero.
    file_.ReadAt(At(), entry);
    at_ += kBoundEntrySize;
    return entry;
  }

  // The bytes at `offset` from the directory's start up to their NUL, within the directory and
  // kMaxBoundImportNameLength; nothing when they do not end in time.
  std::optional<std::string> NameAt(std::uint16_t offset) {
    // A name must lie within both the declared size and the extent in the file: Size 0x40 with
    // Extent 0x30 gives a room of 0x30.
    const std::uint64_t room = std::min<std::uint64_t>(place_.Size, place_.Extent);
    if (offset >= room) return std::nullopt;
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min(room - offset, kMaxBoundImportNameLength + 1)));
    // Trims the buffer to what ReadAt returned, so the zeros of an unfilled tail cannot pass for a
    // terminating NUL.
    bytes.resize(file_.ReadAt(start_ + offset, bytes));
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (end == bytes.end()) return std::nullopt;
    return std::string(bytes.begin(), end);
  }

 private:
  WindowedReader file_;
  // Held by reference, so the walk must not outlive the BoundImports whose Place it reads.
  const DirectoryPlace& place_;
  std::uint64_t start_;
  std::uint64_t at_ = 0;
};

// The directory lies in a section as every directory does, or, below SizeOfHeaders and outside
// every section, in the headers at the file offset equal to its RVA.
void PlaceInHeaders(const LoadedImage& image, BoundImports& imports) {
  DirectoryPlace& place = imports.Place;
  // Only a directory that no section holds and whose RVA lies below SizeOfHeaders moves into the
  // headers: RVA 0x250 with SizeOfHeaders 0x400 gives file offset 0x250.
  if (place.FileOffset || place.Rva >= image.Value(HeaderField::SizeOfHeaders)) return;
  place.FileOffset = place.Rva;
  // The extent is worked out again for the new offset, so later reads stay within the file.
  place.Extent = ExtentInFile(image, place.Rva, place.Size, place.Rva);
  imports.InHeaders = true;
}

ReportValue NameValue(const std::optional<std::string>& name) {
  return name ? ReportValue::Bytes(*name) : ReportValue::Absent();
}

}  // namespace

std::optional<BoundImports> ReadBoundImports(const LoadedImage& image, const ByteSource& file) {
  const std::optional<DirectoryPlace> found = FindDirectory(image, kBoundImportDirectoryIndex);
  if (!found) return std::nullopt;
  BoundImports imports;
  imports.Place = *found;
  PlaceInHeaders(image, imports);
  // When neither a section nor the headers hold it, the report keeps the directory's place and a
  // reason, with no modules.
  if (!imports.Place.FileOffset) {
    imports.Stopped =
        ReportStop{"Neither a section nor the headers hold the bound import directory's address",
                   std::nullopt};
    return imports;
  }
  EntryWalk walk(file, imports.Place);
  // Counts forwarder references over all modules, so kMaxBoundImportForwarders bounds the whole
  // directory and not just one descriptor.
  std::uint64_t forwarders = 0;
  for (;;) {
    // Taken before Next advances, so it is the descriptor's own offset.
    const std::uint64_t descriptorAt = walk.At();
    const std::optional<Entry> descriptor = walk.Next(imports.Stopped);
    if (!descriptor) return imports;
    // An all-zero descriptor ends the list as it should, with no stop reason.
    if (std::all_of(descriptor->begin(), descriptor->end(),
                    [](std::uint8_t b) { return b == 0; })) {
      return imports;
    }
    // Checked after the terminator test, so a directory with exactly kMaxBoundImportModules
    // descriptors and its zero descriptor reads without a stop.
    if (imports.Modules.size() == kMaxBoundImportModules) {
      imports.Stopped = ReportStop{"The directory holds more descriptors than the " +
                                       std::to_string(kMaxBoundImportModules) + " that are listed",
                                   descriptorAt};
      return imports;
    }
    BoundModule& module = imports.Modules.emplace_back();
    module.TimeDateStamp = LoadU32(*descriptor, 0);
    module.OffsetModuleName = LoadU16(*descriptor, 4);
    module.NumberOfModuleForwarderRefs = LoadU16(*descriptor, 6);
    module.FileOffset = descriptorAt;
    // A name that cannot be found within room and length leaves Name empty but keeps the module.
    module.Name = walk.NameAt(module.OffsetModuleName);
    // The references follow their descriptor directly and come from the same walk before the next
    // descriptor; a stop among them leaves the module with the references read so far.
    for (std::uint16_t i = 0; i < module.NumberOfModuleForwarderRefs; ++i) {
      if (forwarders == kMaxBoundImportForwarders) {
        imports.Stopped =
            ReportStop{"The directory holds more forwarder references than the " +
                           std::to_string(kMaxBoundImportForwarders) + " that are listed",
                       walk.At()};
        return imports;
      }
      const std::uint64_t referenceAt = walk.At();
      const std::optional<Entry> reference = walk.Next(imports.Stopped);
      if (!reference) return imports;
      ++forwarders;
      BoundForwarder& forwarder = module.Forwarders.emplace_back();
      forwarder.TimeDateStamp = LoadU32(*reference, 0);
      forwarder.OffsetModuleName = LoadU16(*reference, 4);
      forwarder.Reserved = LoadU16(*reference, 6);
      forwarder.Name = walk.NameAt(forwarder.OffsetModuleName);
      forwarder.FileOffset = referenceAt;
    }
  }
}

std::optional<ReportSection> DescribeBoundImports(const LoadedImage& image,
                                                  const ByteSource& file) {
  const std::optional<BoundImports> imports = ReadBoundImports(image, file);
  if (!imports) return std::nullopt;
  ReportSection section;
  section.Key = "bound_imports";
  section.Title = "Bound Imports";
  const std::optional<std::uint64_t> offset = imports->Place.FileOffset;
  // in_headers tells whether the offset was found in the headers instead of in a section.
  section.Fields = {
      {"offset", "Offset", offset ? ReportValue::Hex(*offset) : ReportValue::Absent(), offset},
      {"in_headers", "In the Headers", ReportValue::Flag(imports->InHeaders), std::nullopt},
  };
  ReportTable modules{"modules",
                      "Modules",
                      {{"name", "DLL", true},
                       {"TimeDateStamp", "Time Stamp", false},
                       {"OffsetModuleName", "Name Offset", false},
                       {"NumberOfModuleForwarderRefs", "Forwarder References", false}},
                      {}};
  for (const BoundModule& module : imports->Modules) {
    ReportTable references{"forwarders",
                           "Forwarder References",
                           {{"name", "DLL", true},
                            {"TimeDateStamp", "Time Stamp", false},
                            {"OffsetModuleName", "Name Offset", false},
                            {"Reserved", "Reserved", false}},
                           {}};
    for (const BoundForwarder& forwarder : module.Forwarders) {
      references.Rows.push_back(
          {{NameValue(forwarder.Name), ReportValue::Hex(forwarder.TimeDateStamp),
            ReportValue::Hex(forwarder.OffsetModuleName), ReportValue::Hex(forwarder.Reserved)},
           forwarder.FileOffset,
           {}});
    }
    ReportSection details;
    details.Key = "forwarders";
    details.Title = "Forwarder References";
    details.Tables.push_back(std::move(references));
    // Each module row nests its forwarder references as a "forwarders" report in Details and
    // points at its descriptor's file offset.
    modules.Rows.push_back({{NameValue(module.Name), ReportValue::Hex(module.TimeDateStamp),
                             ReportValue::Hex(module.OffsetModuleName),
                             ReportValue::Decimal(module.NumberOfModuleForwarderRefs)},
                            module.FileOffset,
                            {std::move(details)}});
  }
  section.Tables.push_back(std::move(modules));
  // The stop's reason and offset reach the report unchanged.
  section.Stopped = imports->Stopped;
  return section;
}

}  // namespace zentara
