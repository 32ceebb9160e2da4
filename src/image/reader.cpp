/*
 * Reads an MZ/PE file's headers through ImageReader, a one-shot object that writes into the
 * ReadResult's Image as it goes. Run calls the steps in a fixed order, and each step reads what
 * earlier steps stored: PeHeaderOffset, SectionCount and the optional header bytes. The first step
 * that returns an outcome ends the load, and Stop records that outcome with its message. Past the
 * optional header nothing stops the load: directory entries, section spans, directory file offsets
 * and the export copy are filled, then Validate marks the image Loaded. The free functions map an
 * outcome to its dump name and to what the caller shows or keeps.
 */
#include "image/reader.h"

#include <algorithm>
#include <span>

#include "image/directory_layout.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// A PE header offset below this counts as overlapping the MZ header; LocatePeHeader sets the flag.
constexpr std::uint32_t kMzHeaderOverlapLimit = 64;
// The smallest SectionAlignment with which the reader rounds spans to their alignments.
constexpr std::uint32_t kSpanAdjustMinAlignment = 4096;

// The message each outcome but a loaded image shows.
const char* OutcomeMessage(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::NotExecutable:
      return "File is not executable. It has no MZ header.";
    case LoadOutcome::DosExecutable:
    case LoadOutcome::NoPeSignature:
      return "The file does not have PE header. It's a DOS executable file";
    case LoadOutcome::Ne:
      return "This is NE(16 bit windows) file.";
    case LoadOutcome::Le:
      return "This is LE(16 bit windows VXD) file.";
    case LoadOutcome::NoSections:
      return "File contains No sections. File might be corrupted.";
    case LoadOutcome::TooManySections:
      return "There is more than 96 sections. File might be corrupted.";
    case LoadOutcome::Rom:
      return "This is ROM file. Zentara does not support ROM format.";
    case LoadOutcome::UnknownMagic:
      return "This is Unknown PE file. Zentara does not understand the format and will not load "
             "PE header.";
    case LoadOutcome::Loaded:
      break;
  }
  // Reached only for Loaded, which Run never passes to Stop, or for a value outside the
  // enumerators.
  return "";
}

class ImageReader {
 public:
  ImageReader(const ByteSource& file, ReadResult& result)
      : file_(file), result_(result), image_(result.Image) {}

  void Run() {
    // FileSize is stored first because LocatePeHeader and every later bounds check compare against
    // it.
    image_.FileSize = file_.Size();
    if (!ReadDosHeader()) return Stop(LoadOutcome::NotExecutable);
    if (!LocatePeHeader()) return Stop(LoadOutcome::DosExecutable);
    if (const auto stop = CheckSignature()) return Stop(*stop);
    if (const auto stop = ReadFileHeader()) return Stop(*stop);
    if (const auto stop = ReadOptionalHeader()) return Stop(*stop);
    TakeDirectoryEntries();
    ReadSectionTable();
    LocateDirectories();
    CopyExportDirectory();
    Validate();
  }

 private:
  // Each step below returns the outcome that ends the load there, or nothing to go on.
  using Stopped = std::optional<LoadOutcome>;

  void Stop(LoadOutcome outcome) {
    result_.Outcome = outcome;
    result_.Messages.push_back(PlainMessage(OutcomeMessage(outcome)));
  }

  bool ReadDosHeader() {
    // The count check requires both tested bytes to have come from the file.
    const std::size_t count = ReadZeroFilled(file_, 0, image_.DosHeader);
    return count >= 2 && image_.DosHeader[0] == 'M' && image_.DosHeader[1] == 'Z';
  }

  bool LocatePeHeader() {
    image_.PeHeaderOffset = LoadU32(image_.DosHeader, kPeHeaderOffsetPosition);
    // Example: a 1000-byte file whose e_lfanew is 1000 or more is only a DOS executable; so is any
    // file shorter than kMinPeFileSize.
    if (image_.FileSize <= image_.PeHeaderOffset || image_.FileSize < kMinPeFileSize) return false;
    image_.PeHeaderOverlapsMz = image_.PeHeaderOffset < kMzHeaderOverlapLimit;
    return true;
  }

  Stopped CheckSignature() {
    std::array<std::uint8_t, kSignatureSize> signature{};
    // A short read of the four signature bytes counts as no PE signature.
    if (file_.ReadAt(image_.PeHeaderOffset, signature) < signature.size()) {
      return LoadOutcome::NoPeSignature;
    }
    // NE and LE are recognised by two bytes, but PE needs all four, the last two zero.
    if (signature[0] == 'N' && signature[1] == 'E') return LoadOutcome::Ne;
    if (signature[0] == 'L' && signature[1] == 'E') return LoadOutcome::Le;
    constexpr std::array<std::uint8_t, kSignatureSize> kPe{'P', 'E', 0, 0};
    if (signature != kPe) return LoadOutcome::NoPeSignature;
    return std::nullopt;
  }

  Stopped ReadFileHeader() {
    ReadZeroFilled(file_, std::uint64_t{image_.PeHeaderOffset} + kSignatureSize, image_.FileHeader);
    const std::uint64_t sections = image_.Value(HeaderField::NumberOfSections);
    if (sections == 0) return LoadOutcome::NoSections;
    // Example: 97 sections is refused; 96 is the largest count kept.
    if (sections > kMaxSections) return LoadOutcome::TooManySections;
    image_.SectionCount = static_cast<std::uint16_t>(sections);
    return std::nullopt;
  }

  Stopped ReadOptionalHeader() {
    const std::uint64_t position = std::uint64_t{image_.PeHeaderOffset} + kOptionalHeaderPosition;
    std::array<std::uint8_t, 2> magicBytes{};
    ReadZeroFilled(file_, position, magicBytes);
    const std::uint16_t magic = LoadU16(magicBytes, 0);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
      // Both refusals clear SectionCount, so a ROM or unknown image keeps no sections.
      image_.SectionCount = 0;
      return magic == kMagicRom ? LoadOutcome::Rom : LoadOutcome::UnknownMagic;
    }
    image_.IsPe32Plus = magic == kMagicPe32Plus;
    // The read size follows the magic, and ChecksumFieldOffset later takes a zero size to mean no
    // known header.
    image_.OptionalHeaderReadSize =
        image_.IsPe32Plus ? kOptionalHeader64Size : kOptionalHeader32Size;
    // Zeroing first leaves every byte the file lacks, and every byte past the read size, at zero.
    image_.OptionalHeader.fill(0);
    ReadZeroFilled(file_, position,
                   std::span(image_.OptionalHeader).first(image_.OptionalHeaderReadSize));
    return std::nullopt;
  }

  void TakeDirectoryEntries() {
    const std::uint64_t entries = image_.Value(HeaderField::NumberOfRvaAndSizes);
    // The count decides which of the first two entries are taken: with 1 only exports, with 0
    // neither, so both keep their initial values.
    if (entries >= 1) {
      const DataDirectoryEntry exports = image_.Directory(0);
      image_.ExportRva = exports.VirtualAddress;
      image_.ExportSize = exports.Size;
    }
    if (entries >= 2) {
      const DataDirectoryEntry imports = image_.Directory(1);
      image_.ImportRva = imports.VirtualAddress;
      image_.ImportSize = imports.Size;
    }
  }

  void ReadSectionTable() {
    const std::uint32_t entryPoint =
        static_cast<std::uint32_t>(image_.Value(HeaderField::AddressOfEntryPoint));
    // The RVA itself serves as the file offset when no section holds the entry point.
    image_.EntryPointFileOffset = entryPoint;

    image_.Sections.resize(image_.SectionCount);
    image_.SectionSpans.resize(image_.SectionCount);
    for (std::uint32_t i = 0; i < image_.SectionCount; ++i) {
      SectionHeader& header = image_.Sections[i];
      ReadZeroFilled(file_, image_.SectionHeaderOffset(i), header.Bytes);
      SectionSpan& span = image_.SectionSpans[i];
      span = {header.Value(HeaderField::VirtualAddress), header.Value(HeaderField::VirtualSize),
              header.Value(HeaderField::PointerToRawData),
              header.Value(HeaderField::SizeOfRawData)};
      // AdjustSpan runs for every section because it is evaluated first; the first adjusted span
      // holding the entry point wins. Example: entry 0x1010 in a span at VA 0x1000 with
      // PointerToRawData 0x400 gives offset 0x410. The header's own PointerToRawData is used, not
      // the rounded span.RawPointer.
      if (AdjustSpan(span) && !image_.EntryPointSection && span.Holds(entryPoint)) {
        image_.EntryPointSection = i;
        image_.EntryPointFileOffset =
            entryPoint - span.VirtualAddress + header.Value(HeaderField::PointerToRawData);
      }
    }
  }

  // Rounds a span to the image's alignments. Returns false where the rules stop early for this
  // section, which also keeps it out of the entry-point test.
  bool AdjustSpan(SectionSpan& span) const {
    const std::uint32_t sa =
        static_cast<std::uint32_t>(image_.Value(HeaderField::SectionAlignment));
    const std::uint32_t fa = static_cast<std::uint32_t>(image_.Value(HeaderField::FileAlignment));
    const std::uint32_t rawVirtualSize = span.VirtualSize;
    std::uint32_t& vs = span.VirtualSize;
    std::uint32_t& rp = span.RawPointer;
    std::uint32_t& rs = span.RawSize;

    // A zero alignment leaves the span exactly as read.
    if (sa == 0 || fa == 0) return false;
    if (vs == 0) {
      // With both sizes zero the span stays as read; otherwise the virtual size takes the raw
      // size.
      if (rs == 0) return false;
      vs = rs;
    }
    // A section with no raw data gets raw pointer zero.
    if (rs == 0) rp = 0;
    // Below 4096 only the two changes above apply; validation then compares VA and raw pointer
    // directly.
    if (sa < kSpanAdjustMinAlignment) return false;
    // Example: sa 0x1000 and vs 0x1234 give 0x2000.
    if ((vs & (sa - 1)) != 0) vs = (vs / sa + 1) * sa;
    bool rawSizeRounded = false;
    if ((rs & (fa - 1)) != 0) {
      // Example: fa 0x200 and rs 0x201 give 0x400.
      rs = (rs / fa + 1) * fa;
      rawSizeRounded = true;
    }
    // Raw size never exceeds the rounded virtual size.
    if (rs > vs) rs = vs;
    // The raw pointer is rounded down: 0x3FF with fa 0x200 becomes 0x200.
    if ((rp & (fa - 1)) != 0) rp = (rp / fa) * fa;
    // Trimmed to the file's end only when the virtual size was zero or the raw size was rounded.
    // Example: file 0x1000, rp 0xE00, rs rounded to 0x400 gives 0x200.
    if ((rawVirtualSize == 0 || rawSizeRounded) && image_.FileSize < std::uint32_t{rs + rp}) {
      rs = static_cast<std::uint32_t>(image_.FileSize - rp);
    }
    return true;
  }

  void LocateDirectories() {
    // Each delta is subtracted from its RVA in CopyExportDirectory to get a file offset.
    image_.ExportDelta = SectionDelta(image_.SectionSpans, image_.ExportRva);
    image_.ImportDelta = SectionDelta(image_.SectionSpans, image_.ImportRva);
    image_.ExportEnd = image_.ExportRva + image_.ExportSize;
    for (std::size_t index = 0; index < kDataDirectoryCount; ++index) {
      const std::uint32_t rva = image_.ShownDirectory(index).VirtualAddress;
      // A zero RVA keeps its stored offset; an RVA that maps to no file offset stores 0.
      if (rva == 0) continue;
      image_.DirectoryFileOffsets[index] = RvaToFileOffset(image_.SectionSpans, rva).value_or(0);
    }
  }

  void CopyExportDirectory() {
    const std::uint32_t exportOffset = image_.ExportRva - image_.ExportDelta;
    // A whole export directory table must lie in the file. The copy is capped at what remains: a
    // size of 0x500 with 0x300 bytes left reads 0x300.
    if (image_.ExportRva != 0 && FitsInFile(exportOffset, kExportDirectoryTableSize) &&
        image_.ExportSize != 0) {
      ExportDirectoryCopy copy;
      copy.Size = image_.ExportSize;
      const std::uint64_t available = image_.FileSize - exportOffset;
      copy.Bytes =
          ReadBytes(file_, exportOffset,
                    static_cast<std::size_t>(std::min<std::uint64_t>(copy.Size, available)));
      image_.ExportDirectory = std::move(copy);
    } else {
      image_.ExportUnavailable = true;
    }
    const std::uint32_t importOffset = image_.ImportRva - image_.ImportDelta;
    // The import table is only checked for room in the file, never copied.
    image_.ImportUnavailable =
        image_.ImportRva == 0 || !FitsInFile(importOffset, kImportDescriptorSize);
  }

  // Whether `size` bytes at `offset` lie inside the file, in 64 bits, so no sum or difference
  // wraps whatever the file's size.
  bool FitsInFile(std::uint64_t offset, std::uint64_t size) const {
    // Example: file 100, offset 90, size 20: 90 <= 100 but 20 > 10, so false.
    return offset <= image_.FileSize && size <= image_.FileSize - offset;
  }

  void Validate() {
    // Loaded is set even when validation fails; the failure only appends its message, last.
    result_.Outcome = LoadOutcome::Loaded;
    result_.Validation = ValidateImage(image_);
    if (!result_.Validation->Passed) {
      result_.Messages.push_back(PlainMessage(result_.Validation->Message));
    }
  }

  const ByteSource& file_;
  ReadResult& result_;
  LoadedImage& image_;
};

}  // namespace

ReadResult ReadImage(const ByteSource& file) {
  ReadResult result;
  // The temporary reader writes into result in place and is gone before the return.
  ImageReader(file, result).Run();
  return result;
}

const char* KindName(const ReadResult& result) {
  switch (result.Outcome) {
    case LoadOutcome::NotExecutable:
      return "not-executable";
    case LoadOutcome::DosExecutable:
    case LoadOutcome::NoPeSignature:
      return "dos";
    case LoadOutcome::Ne:
      return "ne";
    case LoadOutcome::Le:
      return "le";
    case LoadOutcome::NoSections:
      return "no-sections";
    case LoadOutcome::TooManySections:
      return "too-many-sections";
    case LoadOutcome::Rom:
      return "rom";
    case LoadOutcome::UnknownMagic:
      return "unknown-magic";
    case LoadOutcome::Loaded:
      // Only Loaded splits further, by the optional header's magic.
      return result.Image.IsPe32Plus ? "pe32+" : "pe32";
  }
  return "";
}

bool ShowsFileHeader(LoadOutcome outcome) {
  return outcome == LoadOutcome::Loaded || outcome == LoadOutcome::Rom ||
         outcome == LoadOutcome::UnknownMagic;
}

// NE and LE are excluded because their signature is not PE.
bool HasPeHeader(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::NoSections:
    case LoadOutcome::TooManySections:
    case LoadOutcome::Rom:
    case LoadOutcome::UnknownMagic:
    case LoadOutcome::Loaded:
      return true;
    default:
      return false;
  }
}

bool KeepsFileOpen(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::DosExecutable:
    case LoadOutcome::NoPeSignature:
    case LoadOutcome::Ne:
    case LoadOutcome::Le:
    case LoadOutcome::Loaded:
      return true;
    default:
      return false;
  }
}

}  // namespace zentara
