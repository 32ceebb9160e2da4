#include "support/pe_builder.h"

#include <algorithm>
#include <span>

namespace zentara::testing {
namespace {

void Store(std::span<std::uint8_t> bytes, std::uint64_t offset, int width, std::uint64_t value) {
  for (int i = 0; i < width; ++i) {
    if (offset + i < bytes.size()) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::vector<std::uint8_t> LittleEndian(int width, std::uint64_t value) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
  Store(bytes, 0, width, value);
  return bytes;
}

std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Optional-header offsets: {PE32, PE32+}.
struct OptionalOffset {
  std::uint32_t Pe32;
  std::uint32_t Pe32Plus;
};
constexpr OptionalOffset kImageBase{28, 24};
constexpr OptionalOffset kStackReserve{72, 72};
constexpr OptionalOffset kStackCommit{76, 80};
constexpr OptionalOffset kHeapReserve{80, 88};
constexpr OptionalOffset kHeapCommit{84, 96};
constexpr OptionalOffset kLoaderFlags{88, 104};
constexpr OptionalOffset kNumberOfRvaAndSizes{92, 108};
constexpr OptionalOffset kDataDirectories{96, 112};

}  // namespace

PeBuilder::PeBuilder(bool pe32Plus) : pe32Plus_(pe32Plus) {
  dos_[0] = 'M';
  dos_[1] = 'Z';
  Store(dos_, 2, 2, 0x90);  // e_cblp
  Store(dos_, 4, 2, 3);     // e_cp
  Store(dos_, 8, 2, 4);     // e_cparhdr
  Store(dos_, 12, 2, 0xFFFF);
  Store(dos_, 16, 2, 0xB8);
  Machine(pe32Plus ? 0x8664 : 0x014C);
  TimeDateStamp(1247505533);
  Characteristics(pe32Plus ? 0x0022 : 0x0102);
  Magic(pe32Plus ? 0x20B : 0x10B);
  SetOptional(2, 1, 14);  // linker version 14.0
  ImageBase(pe32Plus ? 0x140000000ULL : 0x400000);
  SectionAlignment(0x1000);
  FileAlignment(0x200);
  SetOptional(40, 2, 6);  // operating system 6.0
  SetOptional(48, 2, 6);  // subsystem 6.0
  SizeOfHeaders(0x400);
  Subsystem(2);
  const auto at = [&](OptionalOffset o) { return pe32Plus ? o.Pe32Plus : o.Pe32; };
  const int wide = pe32Plus ? 8 : 4;
  SetOptional(at(kStackReserve), wide, 0x100000);
  SetOptional(at(kStackCommit), wide, 0x1000);
  SetOptional(at(kHeapReserve), wide, 0x100000);
  SetOptional(at(kHeapCommit), wide, 0x1000);
  SetOptional(at(kLoaderFlags), 4, 0);
  NumberOfRvaAndSizes(16);
}

PeBuilder PeBuilder::Pe32() { return PeBuilder(false); }
PeBuilder PeBuilder::Pe32Plus() { return PeBuilder(true); }

PeBuilder& PeBuilder::SetDos(std::uint32_t offset, int width, std::uint64_t value) {
  Store(dos_, offset, width, value);
  return *this;
}
PeBuilder& PeBuilder::SetFileHeader(std::uint32_t offset, int width, std::uint64_t value) {
  Store(fileHeader_, offset, width, value);
  return *this;
}
PeBuilder& PeBuilder::SetOptional(std::uint32_t offset, int width, std::uint64_t value) {
  Store(optional_, offset, width, value);
  return *this;
}
PeBuilder& PeBuilder::SetBytes(std::uint64_t fileOffset, std::vector<std::uint8_t> bytes) {
  blobs_.push_back({fileOffset, std::move(bytes)});
  return *this;
}
PeBuilder& PeBuilder::SetText(std::uint64_t fileOffset, const std::string& text) {
  return SetBytes(fileOffset, std::vector<std::uint8_t>(text.begin(), text.end()));
}
PeBuilder& PeBuilder::SetU16(std::uint64_t fileOffset, std::uint16_t value) {
  return SetBytes(fileOffset, LittleEndian(2, value));
}
PeBuilder& PeBuilder::SetU32(std::uint64_t fileOffset, std::uint32_t value) {
  return SetBytes(fileOffset, LittleEndian(4, value));
}
PeBuilder& PeBuilder::SetU64(std::uint64_t fileOffset, std::uint64_t value) {
  return SetBytes(fileOffset, LittleEndian(8, value));
}

PeBuilder& PeBuilder::PeHeaderOffset(std::uint32_t offset) {
  peOffset_ = offset;
  return *this;
}
PeBuilder& PeBuilder::Machine(std::uint16_t value) { return SetFileHeader(0, 2, value); }
PeBuilder& PeBuilder::NumberOfSections(std::uint16_t value) {
  numberOfSections_ = value;
  return *this;
}
PeBuilder& PeBuilder::TimeDateStamp(std::uint32_t value) { return SetFileHeader(4, 4, value); }
PeBuilder& PeBuilder::SizeOfOptionalHeader(std::uint16_t value) {
  sizeOfOptionalHeader_ = value;
  return *this;
}
PeBuilder& PeBuilder::Characteristics(std::uint16_t value) { return SetFileHeader(18, 2, value); }
PeBuilder& PeBuilder::Magic(std::uint16_t value) { return SetOptional(0, 2, value); }
PeBuilder& PeBuilder::EntryPoint(std::uint32_t rva) { return SetOptional(16, 4, rva); }
PeBuilder& PeBuilder::ImageBase(std::uint64_t value) {
  return SetOptional(pe32Plus_ ? kImageBase.Pe32Plus : kImageBase.Pe32, pe32Plus_ ? 8 : 4, value);
}
PeBuilder& PeBuilder::SectionAlignment(std::uint32_t value) { return SetOptional(32, 4, value); }
PeBuilder& PeBuilder::FileAlignment(std::uint32_t value) { return SetOptional(36, 4, value); }
PeBuilder& PeBuilder::SizeOfImage(std::uint32_t value) {
  sizeOfImage_ = value;
  return *this;
}
PeBuilder& PeBuilder::SizeOfHeaders(std::uint32_t value) { return SetOptional(60, 4, value); }
PeBuilder& PeBuilder::Subsystem(std::uint16_t value) { return SetOptional(68, 2, value); }
PeBuilder& PeBuilder::DllCharacteristics(std::uint16_t value) { return SetOptional(70, 2, value); }
PeBuilder& PeBuilder::NumberOfRvaAndSizes(std::uint32_t value) {
  return SetOptional(pe32Plus_ ? kNumberOfRvaAndSizes.Pe32Plus : kNumberOfRvaAndSizes.Pe32, 4,
                     value);
}
PeBuilder& PeBuilder::Directory(int index, std::uint32_t rva, std::uint32_t size) {
  const std::uint32_t base = pe32Plus_ ? kDataDirectories.Pe32Plus : kDataDirectories.Pe32;
  SetOptional(base + 8 * index, 4, rva);
  return SetOptional(base + 8 * index + 4, 4, size);
}

PeBuilder& PeBuilder::AddSection(SectionSpec section) {
  sections_.push_back(std::move(section));
  return *this;
}

PeBuilder& PeBuilder::AddLaidOutSection(const std::string& name, std::uint32_t virtualSize,
                                        std::uint32_t rawSize, std::uint32_t characteristics) {
  const std::uint32_t sa = OptionalU32(32);
  const std::uint32_t fa = OptionalU32(36);
  std::uint32_t virtualAddress = AlignUp(OptionalU32(60), sa);
  std::uint32_t rawPointer = AlignUp(OptionalU32(60), fa);
  if (!sections_.empty()) {
    const SectionSpec& last = sections_.back();
    virtualAddress = AlignUp(last.VirtualAddress + std::max(last.VirtualSize, 1u), sa);
    rawPointer = std::max(rawPointer, last.PointerToRawData + last.SizeOfRawData);
  }
  SectionSpec section;
  section.Name = name;
  section.VirtualSize = virtualSize;
  section.VirtualAddress = virtualAddress;
  section.SizeOfRawData = AlignUp(rawSize, fa);
  section.PointerToRawData = section.SizeOfRawData == 0 ? 0 : rawPointer;
  section.Characteristics = characteristics;
  section.Data.assign(section.SizeOfRawData, 0);
  return AddSection(std::move(section));
}

PeBuilder& PeBuilder::FileSize(std::uint64_t size) {
  fileSize_ = size;
  return *this;
}

std::uint16_t PeBuilder::OptionalHeaderSize() const {
  return sizeOfOptionalHeader_.value_or(pe32Plus_ ? 240 : 224);
}

std::uint32_t PeBuilder::OptionalU32(std::uint32_t offset) const {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | optional_[offset + i];
  return value;
}

std::uint32_t PeBuilder::LaidOutImageEnd() const {
  const std::uint32_t sa = OptionalU32(32);
  std::uint32_t end = AlignUp(OptionalU32(60), sa);
  for (const SectionSpec& section : sections_) {
    end = std::max(end, AlignUp(section.VirtualAddress + section.VirtualSize, sa));
  }
  return end;
}

std::uint64_t PeBuilder::SectionHeaderPosition(std::size_t index) const {
  return std::uint64_t{peOffset_} + 24 + OptionalHeaderSize() + 40 * index;
}

std::vector<std::uint8_t> PeBuilder::Build() const {
  const std::size_t optionalLength = pe32Plus_ ? 240 : 224;
  std::uint64_t end = std::max<std::uint64_t>(OptionalHeaderPosition() + optionalLength,
                                              SectionHeaderPosition(sections_.size()));
  end = std::max<std::uint64_t>(end, OptionalU32(60));
  for (const SectionSpec& section : sections_) {
    if (!section.Data.empty()) {
      end = std::max<std::uint64_t>(end, std::uint64_t{section.PointerToRawData} + section.Data.size());
    }
  }
  for (const Blob& blob : blobs_) end = std::max<std::uint64_t>(end, blob.Offset + blob.Bytes.size());
  const std::uint64_t size = fileSize_.value_or(end);

  std::vector<std::uint8_t> file(static_cast<std::size_t>(size), 0);
  const auto write = [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (offset + i < file.size()) file[offset + i] = bytes[i];
    }
  };

  std::array<std::uint8_t, 64> dos = dos_;
  Store(dos, 60, 4, peOffset_);
  write(0, dos);
  write(peOffset_, std::vector<std::uint8_t>{'P', 'E', 0, 0});

  std::array<std::uint8_t, 20> fileHeader = fileHeader_;
  Store(fileHeader, 2, 2, numberOfSections_.value_or(static_cast<std::uint16_t>(sections_.size())));
  Store(fileHeader, 16, 2, OptionalHeaderSize());
  write(std::uint64_t{peOffset_} + 4, fileHeader);

  std::array<std::uint8_t, 240> optional = optional_;
  Store(optional, 56, 4, sizeOfImage_.value_or(LaidOutImageEnd()));
  write(OptionalHeaderPosition(), std::span(optional).first(optionalLength));

  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const SectionSpec& section = sections_[i];
    std::array<std::uint8_t, 40> header{};
    std::copy_n(section.Name.begin(), std::min<std::size_t>(section.Name.size(), 8), header.begin());
    Store(header, 8, 4, section.VirtualSize);
    Store(header, 12, 4, section.VirtualAddress);
    Store(header, 16, 4, section.SizeOfRawData);
    Store(header, 20, 4, section.PointerToRawData);
    Store(header, 24, 4, section.PointerToRelocations);
    Store(header, 28, 4, section.PointerToLinenumbers);
    Store(header, 32, 2, section.NumberOfRelocations);
    Store(header, 34, 2, section.NumberOfLinenumbers);
    Store(header, 36, 4, section.Characteristics);
    write(SectionHeaderPosition(i), header);
    write(section.PointerToRawData, section.Data);
  }
  for (const Blob& blob : blobs_) write(blob.Offset, blob.Bytes);
  return file;
}

}  // namespace zentara::testing
