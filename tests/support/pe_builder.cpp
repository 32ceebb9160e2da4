/*
 * Builds crafted PE files in memory for the tests. A PeBuilder keeps the DOS, file and optional
 * headers as byte arrays that setters write into at once. It also keeps a list of sections, a few
 * values that Build derives unless they are overridden, and a list of byte blobs placed at file
 * offsets. The content writers lay out their structures at a given RVA, map it to a file offset
 * through the sections added so far, record the bytes as a blob, point the matching data directory
 * at them, and can report the layout; sections must therefore be added before the content that
 * lands in them. Build sizes the file, then writes the headers, each section's data and finally
 * every blob in the order recorded, so later writes overwrite earlier bytes.
 */
#include "support/pe_builder.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace zentara::testing {
namespace {

// Writes value little-endian, one byte per step; any byte past the end of the span is dropped, so
// writes near an array's end are cut short rather than grown.
void Store(std::span<std::uint8_t> bytes, std::uint64_t offset, int width, std::uint64_t value) {
  for (int i = 0; i < width; ++i) {
    if (offset + i < bytes.size()) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// A fresh buffer of exactly width bytes holding value little-endian; bits above width bytes are
// lost.
std::vector<std::uint8_t> LittleEndian(int width, std::uint64_t value) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
  Store(bytes, 0, width, value);
  return bytes;
}

// Rounds up to a multiple of alignment, with zero meaning no alignment: AlignUp(0x401, 0x200)
// gives 0x600, and AlignUp(0x400, 0x200) stays 0x400.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Optional-header offsets: {PE32, PE32+}.
struct OptionalOffset {
  std::uint32_t Pe32;
  std::uint32_t Pe32Plus;
};
// PE32+ drops BaseOfData and widens the stack and heap sizes to eight bytes, which shifts every
// later field; each pair gives the byte offset within the optional header for each format.
constexpr OptionalOffset kImageBase{28, 24};
constexpr OptionalOffset kStackReserve{72, 72};
constexpr OptionalOffset kStackCommit{76, 80};
constexpr OptionalOffset kHeapReserve{80, 88};
constexpr OptionalOffset kHeapCommit{84, 96};
constexpr OptionalOffset kLoaderFlags{88, 104};
constexpr OptionalOffset kNumberOfRvaAndSizes{92, 108};
constexpr OptionalOffset kDataDirectories{96, 112};

}  // namespace

// pe32Plus_ is set in the initializer before the body runs, because ImageBase and the offset table
// below depend on it.
PeBuilder::PeBuilder(bool pe32Plus) : pe32Plus_(pe32Plus) {
  dos_[0] = 'M';
  dos_[1] = 'Z';
  Store(dos_, 2, 2, 0x90);  // e_cblp
  Store(dos_, 4, 2, 3);     // e_cp
  Store(dos_, 8, 2, 4);     // e_cparhdr
  Store(dos_, 12, 2, 0xFFFF);
  Store(dos_, 16, 2, 0xB8);
  // The defaults give a plausible image that a reader accepts, so each test needs to set only the
  // fields it is about.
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
  // Picks the offset for the format chosen here; the wide fields take eight bytes in PE32+ and
  // four in PE32.
  const auto at = [&](OptionalOffset o) { return pe32Plus ? o.Pe32Plus : o.Pe32; };
  const int wide = pe32Plus ? 8 : 4;
  SetOptional(at(kStackReserve), wide, 0x100000);
  SetOptional(at(kStackCommit), wide, 0x1000);
  SetOptional(at(kHeapReserve), wide, 0x100000);
  SetOptional(at(kHeapCommit), wide, 0x1000);
  SetOptional(at(kLoaderFlags), 4, 0);
  // All sixteen data directories are declared, so Directory can fill any index from 0 to 15
  // without changing the count.
  NumberOfRvaAndSizes(16);
}

PeBuilder PeBuilder::Pe32() { return PeBuilder(false); }
PeBuilder PeBuilder::Pe32Plus() { return PeBuilder(true); }

// The raw setters write into the stored header arrays at once, so later calls to the same offset
// win, and Build still overwrites the fields it derives.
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
// The bytes are kept until Build and written after the headers and section data, in the order
// recorded. Because of that, a blob can replace any header field or section byte.
PeBuilder& PeBuilder::SetBytes(std::uint64_t fileOffset, std::vector<std::uint8_t> bytes) {
  blobs_.push_back({fileOffset, std::move(bytes)});
  return *this;
}
// Copies the characters without a terminator; a zero byte after the text comes only from the
// file's zero fill.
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

// Lays out a Rich block at file offset 0x80 and moves the PE header right behind it. Every word is
// XORed with key except the "Rich" marker and the key after it.
PeBuilder& PeBuilder::RichHeader(std::uint32_t key, const std::vector<RichEntryContent>& entries) {
  constexpr std::uint32_t kStart = 0x80;
  std::vector<std::uint8_t> block;
  const auto word = [&](std::uint32_t value) {
    const std::vector<std::uint8_t> bytes = LittleEndian(4, value);
    block.insert(block.end(), bytes.begin(), bytes.end());
  };
  word(0x536E6144 ^ key);  // "DanS"
  // Three words equal to key follow the masked marker; XORed with the key, they read as zero.
  for (int i = 0; i < 3; ++i) word(key);
  // Each entry takes two masked words: the product ID in the high half and the build in the low
  // half, then the count.
  for (const RichEntryContent& entry : entries) {
    word((std::uint32_t{entry.ProductId} << 16 | entry.Build) ^ key);
    word(entry.Count ^ key);
  }
  word(0x68636952);  // "Rich"
  word(key);
  // With one entry the block is 4 * (4 + 2 + 2) = 32 bytes, ending at 0xA0; with two entries it is
  // 40 bytes, ending at 0xA8.
  const auto end = static_cast<std::uint32_t>(kStart + block.size());
  SetBytes(kStart, std::move(block));
  // Overrides any earlier PeHeaderOffset, and a later call overrides this one; Build writes the
  // offset into e_lfanew.
  return PeHeaderOffset(AlignUp(end, 8));
}

PeBuilder& PeBuilder::PeHeaderOffset(std::uint32_t offset) {
  peOffset_ = offset;
  return *this;
}
PeBuilder& PeBuilder::Machine(std::uint16_t value) { return SetFileHeader(0, 2, value); }
// Stored only as an override: if it is left unset, Build writes the count of added sections.
PeBuilder& PeBuilder::NumberOfSections(std::uint16_t value) {
  numberOfSections_ = value;
  return *this;
}
PeBuilder& PeBuilder::TimeDateStamp(std::uint32_t value) { return SetFileHeader(4, 4, value); }
// Overrides the declared size only. Build still writes 224 or 240 bytes of optional header, but
// the section headers move to follow the declared size.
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
// Stored as an override; when unset, Build uses LaidOutImageEnd.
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
// Each directory takes eight bytes from the table base: in PE32, index 1 lands at 96 + 8 = 104 for
// its RVA and 108 for its size.
PeBuilder& PeBuilder::Directory(int index, std::uint32_t rva, std::uint32_t size) {
  const std::uint32_t base = pe32Plus_ ? kDataDirectories.Pe32Plus : kDataDirectories.Pe32;
  SetOptional(base + 8 * index, 4, rva);
  return SetOptional(base + 8 * index + 4, 4, size);
}

PeBuilder& PeBuilder::AddSection(SectionContent section) {
  sections_.push_back(std::move(section));
  return *this;
}

// Places a section after the headers or after the last added section, using the section alignment,
// file alignment and SizeOfHeaders as currently set; set those before calling this.
PeBuilder& PeBuilder::AddLaidOutSection(const std::string& name, std::uint32_t virtualSize,
                                        std::uint32_t rawSize, std::uint32_t characteristics) {
  const std::uint32_t sa = OptionalU32(32);
  const std::uint32_t fa = OptionalU32(36);
  // For the first section with SizeOfHeaders 0x400, section alignment 0x1000 and file alignment
  // 0x200, this gives VA 0x1000 and raw pointer 0x400.
  std::uint32_t virtualAddress = AlignUp(OptionalU32(60), sa);
  std::uint32_t rawPointer = AlignUp(OptionalU32(60), fa);
  if (!sections_.empty()) {
    const SectionContent& last = sections_.back();
    // A zero virtual size still counts as one byte, so an empty section still moves the next one
    // to a new aligned page.
    virtualAddress = AlignUp(last.VirtualAddress + std::max(last.VirtualSize, 1u), sa);
    // The raw pointer follows the last section's raw data, but never falls below the end of the
    // headers.
    rawPointer = std::max(rawPointer, last.PointerToRawData + last.SizeOfRawData);
  }
  SectionContent section;
  section.Name = name;
  section.VirtualSize = virtualSize;
  section.VirtualAddress = virtualAddress;
  section.SizeOfRawData = AlignUp(rawSize, fa);
  // A section without raw data gets pointer zero and does not move the raw position for the next
  // section.
  section.PointerToRawData = section.SizeOfRawData == 0 ? 0 : rawPointer;
  section.Characteristics = characteristics;
  // Zero-filled raw data ensures the section is backed in the file even where no blob is written
  // over it.
  section.Data.assign(section.SizeOfRawData, 0);
  return AddSection(std::move(section));
}

// Maps an RVA to a file offset through the first section whose virtual span holds it, judged by
// VirtualSize and not by raw size. An RVA outside every section, such as one in the headers, is
// returned unchanged.
std::uint64_t PeBuilder::FileOffsetOf(std::uint32_t rva) const {
  for (const SectionContent& section : sections_) {
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.VirtualSize) {
      return std::uint64_t{section.PointerToRawData} + (rva - section.VirtualAddress);
    }
  }
  return rva;
}

// The mapping happens now, through the sections added so far; adding or moving sections later does
// not move bytes already recorded.
PeBuilder& PeBuilder::SetBytesAtRva(std::uint32_t rva, std::vector<std::uint8_t> bytes) {
  return SetBytes(FileOffsetOf(rva), std::move(bytes));
}
PeBuilder& PeBuilder::SetU16AtRva(std::uint32_t rva, std::uint16_t value) {
  return SetBytesAtRva(rva, LittleEndian(2, value));
}
PeBuilder& PeBuilder::SetU32AtRva(std::uint32_t rva, std::uint32_t value) {
  return SetBytesAtRva(rva, LittleEndian(4, value));
}
PeBuilder& PeBuilder::SetU64AtRva(std::uint32_t rva, std::uint64_t value) {
  return SetBytesAtRva(rva, LittleEndian(8, value));
}

PeBuilder& PeBuilder::Exports(std::uint32_t rva, const ExportContent& exportContent,
                              ExportLayout* layout) {
  // IMAGE_EXPORT_DIRECTORY: Base at 16, NumberOfFunctions 20, NumberOfNames 24,
  // AddressOfFunctions 28, AddressOfNames 32, AddressOfNameOrdinals 36; 40 bytes in all.
  ExportLayout at;
  at.Rva = rva;
  // The function table follows the 40-byte directory, then the name pointers, then the 16-bit name
  // ordinals, then the strings.
  at.AddressOfFunctions = rva + 40;
  at.AddressOfNames =
      at.AddressOfFunctions + 4 * static_cast<std::uint32_t>(exportContent.Functions.size());
  at.AddressOfNameOrdinals =
      at.AddressOfNames + 4 * static_cast<std::uint32_t>(exportContent.Names.size());
  std::uint32_t next =
      at.AddressOfNameOrdinals + 2 * static_cast<std::uint32_t>(exportContent.Names.size());
  // Hands out the next string RVA and reserves the text plus one byte; the terminator comes from
  // the zero-filled buffer.
  const auto place = [&](const std::string& text) {
    const std::uint32_t placed = next;
    next += static_cast<std::uint32_t>(text.size()) + 1;
    return placed;
  };
  for (const ExportContent::Name& name : exportContent.Names)
    at.NameRvas.push_back(place(name.Text));
  // Forwarder strings follow all the names. Example: two functions and one name "a" give functions
  // at rva + 40, names at rva + 48, ordinals at rva + 52, and "a" at rva + 54, so Size is 56.
  for (const auto& forwarder : exportContent.Forwarders)
    at.ForwarderRvas.push_back(place(forwarder.second));
  at.Size = next - rva;

  std::vector<std::uint8_t> bytes(at.Size, 0);
  Store(bytes, 16, 4, exportContent.Base);
  Store(bytes, 20, 4, exportContent.Functions.size());
  Store(bytes, 24, 4, exportContent.Names.size());
  Store(bytes, 28, 4, at.AddressOfFunctions);
  Store(bytes, 32, 4, at.AddressOfNames);
  Store(bytes, 36, 4, at.AddressOfNameOrdinals);
  const auto text = [&](std::uint32_t where, const std::string& value) {
    // Copies the text into the buffer at its offset relative to rva; the zero terminator is
    // already there.
    std::copy(value.begin(), value.end(), bytes.begin() + (where - rva));
  };
  std::vector<std::uint32_t> functions = exportContent.Functions;
  // Each forwarder pairs an index into Functions with its text, and that function's entry is
  // replaced by the forwarder string's RVA; each index must be below Functions.size().
  for (std::size_t f = 0; f < exportContent.Forwarders.size(); ++f) {
    functions[exportContent.Forwarders[f].first] = at.ForwarderRvas[f];
    text(at.ForwarderRvas[f], exportContent.Forwarders[f].second);
  }
  for (std::size_t i = 0; i < functions.size(); ++i) {
    Store(bytes, at.AddressOfFunctions - rva + 4 * i, 4, functions[i]);
  }
  for (std::size_t k = 0; k < exportContent.Names.size(); ++k) {
    Store(bytes, at.AddressOfNames - rva + 4 * k, 4, at.NameRvas[k]);
    // The stored value is the name's Index into the function table, not an ordinal with Base
    // added.
    Store(bytes, at.AddressOfNameOrdinals - rva + 2 * k, 2, exportContent.Names[k].Index);
    text(at.NameRvas[k], exportContent.Names[k].Text);
  }
  // The whole directory, with its tables and strings, goes out as one blob at the mapped offset,
  // and directory 0 covers exactly that span.
  SetBytesAtRva(rva, std::move(bytes));
  Directory(0, rva, at.Size);
  // The layout is reported only when a pointer is given, so tests can find the RVAs of the tables.
  if (layout) *layout = std::move(at);
  return *this;
}

PeBuilder& PeBuilder::Imports(std::uint32_t rva, const std::vector<ImportModuleContent>& modules,
                              ImportLayout* layout) {
  // IMAGE_IMPORT_DESCRIPTOR (20 bytes): OriginalFirstThunk at 0, Name at 12, FirstThunk at 16.
  // Lookup entries are 4 bytes in PE32 and 8 in PE32+, with the ordinal flag in the top bit.
  const std::uint32_t entrySize = pe32Plus_ ? 8 : 4;
  const std::uint64_t ordinalFlag = pe32Plus_ ? 0x8000000000000000ULL : 0x80000000ULL;
  ImportLayout at;
  at.Rva = rva;
  // The descriptor array holds one more descriptor than there are modules; that last one stays
  // zero and ends the array.
  std::uint32_t next = rva + 20 * static_cast<std::uint32_t>(modules.size() + 1);
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const ImportModuleContent& module = modules[m];
    ImportLayout::Module& placed = at.Modules.emplace_back();
    // Each table has one entry more than the module's functions; the extra entry stays zero and
    // ends the table.
    const std::uint32_t tableSize =
        entrySize * static_cast<std::uint32_t>(module.Functions.size() + 1);
    placed.Descriptor = rva + 20 * static_cast<std::uint32_t>(m);
    // Without a lookup table, LookupTable is not given a position, and the write loop skips any
    // table whose RVA is zero.
    if (module.WithLookupTable) {
      placed.LookupTable = next;
      next += tableSize;
    }
    // Example in PE32: one module "k.dll" with the named function "f" puts the lookup table at rva
    // + 40, the address table at rva + 48, the name at rva + 56, and the hint/name entry at rva +
    // 62; Size is 66.
    placed.AddressTable = next;
    next += tableSize;
    placed.Name = next;
    next += static_cast<std::uint32_t>(module.Name.size()) + 1;
    for (const ImportFunctionContent& function : module.Functions) {
      next += next % 2;  // hint/name entries are word-aligned
      // Functions imported by ordinal take no hint/name entry and record zero.
      placed.HintNames.push_back(function.Ordinal ? 0 : next);
      if (!function.Ordinal) next += 2 + static_cast<std::uint32_t>(function.Name.size()) + 1;
    }
  }
  // The directory's size spans the descriptors, tables, names and hint/name entries, since all are
  // written as one blob.
  at.Size = next - rva;

  std::vector<std::uint8_t> bytes(at.Size, 0);
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const ImportModuleContent& module = modules[m];
    const ImportLayout::Module& placed = at.Modules[m];
    // Only OriginalFirstThunk, Name and FirstThunk are set; the time stamp and forwarder chain
    // stay zero.
    Store(bytes, placed.Descriptor - rva + 0, 4, placed.LookupTable);
    Store(bytes, placed.Descriptor - rva + 12, 4, placed.Name);
    Store(bytes, placed.Descriptor - rva + 16, 4, placed.AddressTable);
    std::copy(module.Name.begin(), module.Name.end(), bytes.begin() + (placed.Name - rva));
    for (std::size_t f = 0; f < module.Functions.size(); ++f) {
      const ImportFunctionContent& function = module.Functions[f];
      // An ordinal entry sets the format's top bit over the ordinal; a named entry is the RVA of
      // its hint/name entry.
      const std::uint64_t entry =
          function.Ordinal ? (ordinalFlag | *function.Ordinal) : placed.HintNames[f];
      // The lookup table and the address table get identical entries, as in a file not yet bound.
      for (const std::uint32_t table : {placed.LookupTable, placed.AddressTable}) {
        if (table == 0) continue;
        Store(bytes, table - rva + entrySize * f, static_cast<int>(entrySize), entry);
      }
      // A hint/name entry is the 16-bit hint followed by the name; its terminator comes from the
      // zero fill.
      if (!function.Ordinal) {
        Store(bytes, placed.HintNames[f] - rva, 2, function.Hint);
        std::copy(function.Name.begin(), function.Name.end(),
                  bytes.begin() + (placed.HintNames[f] - rva + 2));
      }
    }
  }
  SetBytesAtRva(rva, std::move(bytes));
  Directory(1, rva, at.Size);
  if (layout) *layout = std::move(at);
  return *this;
}

// Little-endian UTF-16 code units, with no terminator or length added.
std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// Builds one version-resource node: wLength, wValueLength and wType, the NUL-terminated UTF-16
// key, padding to four bytes, the value, and then each child padded to four.
std::vector<std::uint8_t> VersionBlock(const std::u16string& key,
                                       const std::vector<std::uint8_t>& value, bool text,
                                       const std::vector<std::vector<std::uint8_t>>& children) {
  // Six bytes are reserved for the three counts, which are filled once the node's full size is
  // known.
  std::vector<std::uint8_t> block(6, 0);
  const auto pad = [&] { block.resize(AlignUp(static_cast<std::uint32_t>(block.size()), 4), 0); };
  // The key carries its terminator, so key u"A" takes four bytes and the block reaches 10 bytes
  // before padding.
  const std::vector<std::uint8_t> keyBytes = Utf16Bytes(key + u'\0');
  block.insert(block.end(), keyBytes.begin(), keyBytes.end());
  // The padding is relative to the node's own start, which keeps a child aligned only when the
  // node itself starts four-aligned.
  pad();
  block.insert(block.end(), value.begin(), value.end());
  for (const std::vector<std::uint8_t>& child : children) {
    pad();
    block.insert(block.end(), child.begin(), child.end());
  }
  // wLength includes every child but no trailing padding: key u"A" with no value or children gives
  // 10 bytes, padded once to 12, so wLength is 12.
  Store(block, 0, 2, block.size());
  // A text value counts 16-bit units and any other value counts bytes, so text u"ab" passed as
  // four bytes gives 2.
  Store(block, 2, 2, text ? value.size() / 2 : value.size());
  Store(block, 4, 2, text ? 1 : 0);
  return block;
}

// Groups the leaves by type and then by name, in first-seen order, and writes a three-level tree
// whose language level points to the data entries. Tables come first, then the data entries, then
// the name strings, then the data.
PeBuilder& PeBuilder::Resources(std::uint32_t rva, const std::vector<ResourceContent>& leaves,
                                ResourceLayout* layout) {
  // IMAGE_RESOURCE_DIRECTORY is 16 bytes, followed by its 8-byte entries (name or ID, then the
  // offset of a subdirectory with the top bit set, or of a 16-byte data entry).
  const auto same = [](const ResourceIdContent& a, const ResourceIdContent& b) {
    // IDs match only when both the number and the text agree, so a named ID and a numbered ID
    // never share a group.
    return a.Id == b.Id && a.Name == b.Name;
  };
  struct NameGroup {
    ResourceIdContent Name;
    std::vector<std::size_t> Leaves;
  };
  struct TypeGroup {
    ResourceIdContent Type;
    std::vector<NameGroup> Names;
  };
  std::vector<TypeGroup> types;
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    auto type = std::find_if(types.begin(), types.end(),
                             [&](const TypeGroup& t) { return same(t.Type, leaves[i].Type); });
    // A new type or name is appended, never sorted, so the entries keep the order in which the
    // leaves first use them.
    if (type == types.end()) type = types.insert(types.end(), TypeGroup{leaves[i].Type, {}});
    auto name = std::find_if(type->Names.begin(), type->Names.end(),
                             [&](const NameGroup& n) { return same(n.Name, leaves[i].Name); });
    if (name == type->Names.end())
      name = type->Names.insert(type->Names.end(), {leaves[i].Name, {}});
    // Leaves repeating a type and name go under the same name table, one language entry each.
    name->Leaves.push_back(i);
  }

  std::vector<std::uint8_t> bytes;
  // Grows the buffer with zeroes and returns the offset where the new space starts; all offsets in
  // the tree are relative to rva.
  const auto reserve = [&](std::size_t size) {
    const auto at = static_cast<std::uint32_t>(bytes.size());
    bytes.resize(bytes.size() + size, 0);
    return at;
  };
  const auto table = [&](std::size_t entries) { return reserve(16 + 8 * entries); };
  // The root table comes first, then every type table, then every name table, which fixes each
  // table's offset before any entry is written.
  const std::uint32_t root = table(types.size());
  std::vector<std::uint32_t> typeTables;
  std::vector<std::vector<std::uint32_t>> nameTables(types.size());
  for (const TypeGroup& type : types) typeTables.push_back(table(type.Names.size()));
  for (std::size_t t = 0; t < types.size(); ++t) {
    for (const NameGroup& name : types[t].Names) nameTables[t].push_back(table(name.Leaves.size()));
  }
  ResourceLayout placed;
  placed.Rva = rva;
  placed.DataEntries.resize(leaves.size());
  placed.Data.resize(leaves.size());
  // Each data entry is 16 bytes and is placed before the name strings and the data; the placed
  // RVAs are absolute.
  for (std::size_t i = 0; i < leaves.size(); ++i) placed.DataEntries[i] = rva + reserve(16);
  // Each entry's name field: the ID, or the offset of a counted UTF-16 string with the top bit.
  const auto nameField = [&](const ResourceIdContent& id) -> std::uint32_t {
    // An empty name means a numbered ID, so the field holds the ID itself.
    if (id.Name.empty()) return id.Id;
    const std::vector<std::uint8_t> text = Utf16Bytes(id.Name);
    // The string is reserved after the tables, where it stands when first met; two entries with
    // the same name get separate copies.
    const std::uint32_t at = reserve(2 + text.size());
    // The length counts UTF-16 units, not bytes, and no terminator follows.
    Store(bytes, at, 2, id.Name.size());
    std::copy(text.begin(), text.end(), bytes.begin() + at + 2);
    return 0x80000000u | at;
  };
  const auto entry = [&](std::uint32_t tableAt, std::size_t index, std::uint32_t name,
                         std::uint32_t target) {
    Store(bytes, tableAt + 16 + 8 * index, 4, name);
    Store(bytes, tableAt + 16 + 8 * index + 4, 4, target);
  };
  // Counts of named and numbered entries, each table's entries in the order given.
  const auto counts = [&](std::uint32_t tableAt, const auto& ids) {
    // Named IDs are counted at offset 12 and numbered IDs at offset 14.
    std::uint16_t named = 0;
    for (const ResourceIdContent* id : ids) named += id->Name.empty() ? 0 : 1;
    Store(bytes, tableAt + 12, 2, named);
    Store(bytes, tableAt + 14, 2, ids.size() - named);
  };
  std::vector<const ResourceIdContent*> typeIds;
  for (std::size_t t = 0; t < types.size(); ++t) {
    typeIds.push_back(&types[t].Type);
    // Subdirectory offsets carry the top bit; offsets of data entries do not.
    entry(root, t, nameField(types[t].Type), 0x80000000u | typeTables[t]);
    std::vector<const ResourceIdContent*> nameIds;
    for (std::size_t n = 0; n < types[t].Names.size(); ++n) {
      const NameGroup& name = types[t].Names[n];
      nameIds.push_back(&name.Name);
      entry(typeTables[t], n, nameField(name.Name), 0x80000000u | nameTables[t][n]);
      for (std::size_t l = 0; l < name.Leaves.size(); ++l) {
        const std::size_t leaf = name.Leaves[l];
        // The language entry's field is the leaf's Language, written as given, and its target is
        // the data entry's offset from rva.
        entry(nameTables[t][n], l, leaves[leaf].Language, placed.DataEntries[leaf] - rva);
      }
      // Every language entry is counted as numbered, since languages here are IDs only.
      Store(bytes, nameTables[t][n] + 14, 2, name.Leaves.size());
    }
    counts(typeTables[t], nameIds);
  }
  counts(root, typeIds);
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    // Each leaf's data starts on an eight-byte boundary within the buffer: a buffer of 0x4A bytes
    // gets six bytes of padding first.
    reserve((8 - bytes.size() % 8) % 8);
    placed.Data[i] = rva + reserve(leaves[i].Data.size());
    std::copy(leaves[i].Data.begin(), leaves[i].Data.end(), bytes.begin() + (placed.Data[i] - rva));
    const std::uint32_t dataEntry = placed.DataEntries[i] - rva;
    // A data entry holds the data's absolute RVA, its size and the code page, leaving its reserved
    // field zero.
    Store(bytes, dataEntry, 4, placed.Data[i]);
    Store(bytes, dataEntry + 4, 4, leaves[i].Data.size());
    Store(bytes, dataEntry + 8, 4, leaves[i].CodePage);
  }
  placed.Size = static_cast<std::uint32_t>(bytes.size());
  SetBytesAtRva(rva, std::move(bytes));
  Directory(2, rva, placed.Size);
  if (layout) *layout = std::move(placed);
  return *this;
}

PeBuilder& PeBuilder::DebugDirectory(std::uint32_t rva,
                                     const std::vector<DebugEntryContent>& entries,
                                     DebugLayout* layout) {
  // IMAGE_DEBUG_DIRECTORY (28 bytes): Characteristics, TimeDateStamp, MajorVersion,
  // MinorVersion, Type, SizeOfData, AddressOfRawData, PointerToRawData.
  DebugLayout at;
  at.Rva = rva;
  // The directory is 28 bytes per entry, and the data directory covers only this array, not the
  // data behind it.
  at.Size = 28 * static_cast<std::uint32_t>(entries.size());
  std::uint32_t next = rva + at.Size;
  for (const DebugEntryContent& entry : entries) {
    // Each entry's data follows the array, starting on four bytes.
    next = AlignUp(next, 4);
    // Empty data gets address zero and leaves both AddressOfRawData and PointerToRawData zero.
    at.Data.push_back(entry.Data.empty() ? 0 : next);
    next += static_cast<std::uint32_t>(entry.Data.size());
  }
  std::vector<std::uint8_t> bytes(at.Size, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DebugEntryContent& entry = entries[i];
    const std::uint64_t base = 28 * i;
    Store(bytes, base + 0, 4, entry.Characteristics);
    Store(bytes, base + 4, 4, entry.TimeDateStamp);
    Store(bytes, base + 8, 2, entry.MajorVersion);
    Store(bytes, base + 10, 2, entry.MinorVersion);
    Store(bytes, base + 12, 4, entry.Type);
    Store(bytes, base + 16, 4, entry.Data.size());
    if (!entry.Data.empty()) {
      Store(bytes, base + 20, 4, at.Data[i]);
      // PointerToRawData is the file offset mapped through the sections present now, so add the
      // section holding the data first.
      Store(bytes, base + 24, 4, FileOffsetOf(at.Data[i]));
      // Each entry's data is recorded as its own blob at its own RVA, apart from the array.
      SetBytesAtRva(at.Data[i], entry.Data);
    }
  }
  SetBytesAtRva(rva, std::move(bytes));
  Directory(6, rva, at.Size);
  if (layout) *layout = std::move(at);
  return *this;
}

PeBuilder& PeBuilder::CertificateTable(std::uint64_t fileOffset,
                                       const std::vector<CertificateContent>& entries,
                                       std::optional<std::uint32_t> size) {
  std::vector<std::uint8_t> table;
  for (const CertificateContent& entry : entries) {
    const auto length = static_cast<std::uint32_t>(8 + entry.Data.size());
    // dwLength defaults to eight header bytes plus the data, excluding padding; an override lets a
    // test declare a length that differs.
    const std::vector<std::uint8_t> header[] = {LittleEndian(4, entry.Length.value_or(length)),
                                                LittleEndian(2, entry.Revision),
                                                LittleEndian(2, entry.Type)};
    for (const auto& part : header) table.insert(table.end(), part.begin(), part.end());
    table.insert(table.end(), entry.Data.begin(), entry.Data.end());
    // Each entry is padded to eight bytes: five bytes of data give dwLength 13 and take 16 bytes.
    table.resize((table.size() + 7) / 8 * 8, 0);
  }
  // This directory holds a file offset, not an RVA, so fileOffset is stored unmapped; the size can
  // be overridden apart from the table.
  Directory(4, static_cast<std::uint32_t>(fileOffset),
            size.value_or(static_cast<std::uint32_t>(table.size())));
  // The table goes to the raw file offset without section mapping, often past the sections.
  return SetBytes(fileOffset, std::move(table));
}

PeBuilder& PeBuilder::Tls(std::uint32_t rva, const TlsContent& tls, TlsLayout* layout) {
  // IMAGE_TLS_DIRECTORY32/64: four addresses of the image's width, then SizeOfZeroFill and
  // Characteristics.
  const int width = pe32Plus_ ? 8 : 4;
  // The image base is read back from the stored optional header, so call ImageBase before Tls for
  // the callback address to match.
  const std::uint64_t imageBase =
      pe32Plus_ ? OptionalU32(kImageBase.Pe32Plus) |
                      std::uint64_t{OptionalU32(kImageBase.Pe32Plus + 4)} << 32
                : OptionalU32(kImageBase.Pe32);
  TlsLayout at;
  at.Rva = rva;
  // The directory is 24 bytes in PE32 and 40 in PE32+.
  at.Size = static_cast<std::uint32_t>(4 * width + 8);
  // The callback array sits right after the directory, and AddressOfCallBacks points at it as the
  // image base plus its RVA.
  at.Callbacks = rva + at.Size;
  // The array gets one more slot than there are callbacks; it stays zero and ends the list.
  std::vector<std::uint8_t> bytes(at.Size + width * (tls.Callbacks.size() + 1), 0);
  Store(bytes, 0, width, tls.StartAddressOfRawData);
  Store(bytes, width, width, tls.EndAddressOfRawData);
  Store(bytes, 2 * width, width, tls.AddressOfIndex);
  Store(bytes, 3 * width, width, imageBase + at.Callbacks);
  Store(bytes, 4 * width, 4, tls.SizeOfZeroFill);
  Store(bytes, 4 * width + 4, 4, tls.Characteristics);
  // The callbacks are stored as given, each with the image's address width, with no base added.
  for (std::size_t i = 0; i < tls.Callbacks.size(); ++i) {
    Store(bytes, at.Size + width * i, width, tls.Callbacks[i]);
  }
  SetBytesAtRva(rva, std::move(bytes));
  // The data directory's size covers the directory only, not the callback array.
  Directory(9, rva, at.Size);
  if (layout) *layout = at;
  return *this;
}

// Lays the members out in order, with widths set by the image's format, and fills only the named
// fields that fit completely inside config.Size.
PeBuilder& PeBuilder::LoadConfig(std::uint32_t rva, const LoadConfigContent& config) {
  // IMAGE_LOAD_CONFIG_DIRECTORY32 and 64 as winnt.h declares them, member by member: PE32+
  // widens the addresses and sizes and moves ProcessAffinityMask ahead of ProcessHeapFlags.
  struct Member {
    const char* Name;
    int Width32;
    int Width64;
  };
  static const Member kCommonHead[] = {
      {"Size", 4, 4}, {"TimeDateStamp", 4, 4}, {"MajorVersion", 2, 2}, {"MinorVersion", 2, 2},
      {"GlobalFlagsClear", 4, 4}, {"GlobalFlagsSet", 4, 4}, {"CriticalSectionDefaultTimeout", 4, 4},
      {"DeCommitFreeBlockThreshold", 4, 8}, {"DeCommitTotalFreeThreshold", 4, 8},
      {"LockPrefixTable", 4, 8}, {"MaximumAllocationSize", 4, 8},
      {"VirtualMemoryThreshold", 4, 8}};
  // In PE32 the heap flags come before the affinity mask; in PE32+ they swap. After the common
  // head, that places them at 44 and 48 in PE32, and the affinity mask at 64 and the heap flags at
  // 72 in PE32+.
  static const Member kHeapThenAffinity[] = {{"ProcessHeapFlags", 4, 4},
                                             {"ProcessAffinityMask", 4, 8}};
  static const Member kAffinityThenHeap[] = {{"ProcessAffinityMask", 4, 8},
                                             {"ProcessHeapFlags", 4, 4}};
  static const Member kCommonTail[] = {
      {"CSDVersion", 2, 2}, {"DependentLoadFlags", 2, 2}, {"EditList", 4, 8},
      {"SecurityCookie", 4, 8}, {"SEHandlerTable", 4, 8}, {"SEHandlerCount", 4, 8},
      {"GuardCFCheckFunctionPointer", 4, 8}, {"GuardCFDispatchFunctionPointer", 4, 8},
      {"GuardCFFunctionTable", 4, 8}, {"GuardCFFunctionCount", 4, 8}, {"GuardFlags", 4, 4},
      {"CodeIntegrityFlags", 2, 2}, {"CodeIntegrityCatalog", 2, 2},
      {"CodeIntegrityCatalogOffset", 4, 4}, {"CodeIntegrityReserved", 4, 4},
      {"GuardAddressTakenIatEntryTable", 4, 8}, {"GuardAddressTakenIatEntryCount", 4, 8},
      {"GuardLongJumpTargetTable", 4, 8}, {"GuardLongJumpTargetCount", 4, 8},
      {"DynamicValueRelocTable", 4, 8}, {"CHPEMetadataPointer", 4, 8},
      {"GuardRFFailureRoutine", 4, 8}, {"GuardRFFailureRoutineFunctionPointer", 4, 8},
      {"DynamicValueRelocTableOffset", 4, 4}, {"DynamicValueRelocTableSection", 2, 2},
      {"Reserved2", 2, 2}, {"GuardRFVerifyStackPointerFunctionPointer", 4, 8},
      {"HotPatchTableOffset", 4, 4}, {"Reserved3", 4, 4}, {"EnclaveConfigurationPointer", 4, 8},
      {"VolatileMetadataPointer", 4, 8}, {"GuardEHContinuationTable", 4, 8},
      {"GuardEHContinuationCount", 4, 8}, {"GuardXFGCheckFunctionPointer", 4, 8},
      {"GuardXFGDispatchFunctionPointer", 4, 8}, {"GuardXFGTableDispatchFunctionPointer", 4, 8},
      {"CastGuardOsDeterminedFailureMode", 4, 8}, {"GuardMemcpyFunctionPointer", 4, 8},
      {"UmaFunctionPointers", 4, 8}};
  // The buffer is exactly config.Size bytes, so a short Size cuts the structure, and later members
  // are neither laid out nor written.
  std::vector<std::uint8_t> bytes(config.Size, 0);
  std::uint64_t at = 0;
  const auto place = [&](std::span<const Member> members) {
    for (const Member& member : members) {
      const int width = pe32Plus_ ? member.Width64 : member.Width32;
      for (const auto& [name, value] : config.Fields) {
        // A field whose name matches no member is ignored; with duplicate names, the later value
        // wins because it is stored last.
        if (name == member.Name && at + width <= bytes.size()) Store(bytes, at, width, value);
      }
      // The Size member always takes config.Size whenever four bytes fit, over any value given for
      // it in Fields.
      if (std::string_view(member.Name) == "Size" && bytes.size() >= 4) {
        Store(bytes, 0, 4, config.Size);
      }
      // The offset advances even past the buffer's end, so every later member is tested and
      // skipped.
      at += width;
    }
  };
  place(kCommonHead);
  // The two orders of the same two members are the only place the layouts differ in their
  // sequence.
  place(pe32Plus_ ? std::span<const Member>(kAffinityThenHeap) : kHeapThenAffinity);
  place(kCommonTail);
  SetBytesAtRva(rva, std::move(bytes));
  Directory(10, rva, config.Size);
  return *this;
}

PeBuilder& PeBuilder::DelayImports(std::uint32_t rva,
                                   const std::vector<ImportModuleContent>& modules, bool vaForm,
                                   DelayImportLayout* layout) {
  // ImgDelayDescr (32 bytes): grAttrs, rvaDLLName, rvaHmod, rvaIAT, rvaINT, rvaBoundIAT,
  // rvaUnloadIAT, dwTimeStamp.
  const std::uint32_t entrySize = pe32Plus_ ? 8 : 4;
  const std::uint64_t ordinalFlag = pe32Plus_ ? 0x8000000000000000ULL : 0x80000000ULL;
  // In the VA form, every address in a descriptor and in the name table is the image base plus the
  // RVA; in the RVA form, the base is zero.
  const std::uint64_t base =
      !vaForm ? 0
      : pe32Plus_
          ? OptionalU32(kImageBase.Pe32Plus) | std::uint64_t{OptionalU32(kImageBase.Pe32Plus + 4)} << 32
          : OptionalU32(kImageBase.Pe32);
  DelayImportLayout at;
  // One descriptor per module plus a zeroed terminator, 32 bytes each.
  std::uint32_t next = rva + 32 * static_cast<std::uint32_t>(modules.size() + 1);
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const ImportModuleContent& module = modules[m];
    DelayImportLayout::Module placed;
    placed.Descriptor = rva + 32 * static_cast<std::uint32_t>(m);
    placed.Name = next;
    // After the name, the position rounds up to eight so that the module handle slot and the
    // tables are aligned.
    next = AlignUp(next + static_cast<std::uint32_t>(module.Name.size()) + 1, 8);
    // The module handle slot and the address table stay zero; only the name table gets entries.
    placed.ModuleHandle = next;
    next += entrySize;
    const auto tableSize = entrySize * static_cast<std::uint32_t>(module.Functions.size() + 1);
    placed.NameTable = next;
    next += tableSize;
    placed.AddressTable = next;
    next += tableSize;
    for (const ImportFunctionContent& function : module.Functions) {
      placed.HintNames.push_back(function.Ordinal ? 0 : next);
      // Each hint/name entry ends on an even RVA, so the next one starts word-aligned.
      if (!function.Ordinal) next = AlignUp(next + 2 + static_cast<std::uint32_t>(function.Name.size()) + 1, 2);
    }
    at.Modules.push_back(std::move(placed));
  }
  // The buffer ends after the last hint/name entry, but the data directory covers only the
  // descriptors.
  std::vector<std::uint8_t> bytes(next - rva, 0);
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const ImportModuleContent& module = modules[m];
    const DelayImportLayout::Module& placed = at.Modules[m];
    const std::uint32_t d = placed.Descriptor - rva;
    // The attribute word is 1 for the RVA form and 0 for the VA form; the bound, unload and
    // time-stamp fields stay zero.
    Store(bytes, d, 4, vaForm ? 0 : 1);
    // The descriptor fields are four bytes wide, so only the low half of a VA is kept in PE32+.
    Store(bytes, d + 4, 4, base + placed.Name);
    Store(bytes, d + 8, 4, base + placed.ModuleHandle);
    Store(bytes, d + 12, 4, base + placed.AddressTable);
    Store(bytes, d + 16, 4, base + placed.NameTable);
    std::copy(module.Name.begin(), module.Name.end(), bytes.begin() + (placed.Name - rva));
    for (std::size_t f = 0; f < module.Functions.size(); ++f) {
      const ImportFunctionContent& function = module.Functions[f];
      // An ordinal entry is not rebased; a named entry points at its hint/name entry through the
      // chosen base.
      const std::uint64_t entry =
          function.Ordinal ? (ordinalFlag | *function.Ordinal) : base + placed.HintNames[f];
      Store(bytes, placed.NameTable - rva + entrySize * f, static_cast<int>(entrySize), entry);
      if (!function.Ordinal) {
        Store(bytes, placed.HintNames[f] - rva, 2, function.Hint);
        std::copy(function.Name.begin(), function.Name.end(),
                  bytes.begin() + (placed.HintNames[f] - rva + 2));
      }
    }
  }
  SetBytesAtRva(rva, std::move(bytes));
  Directory(13, rva, 32 * static_cast<std::uint32_t>(modules.size() + 1));
  if (layout) *layout = std::move(at);
  return *this;
}

PeBuilder& PeBuilder::BaseRelocations(std::uint32_t rva,
                                      const std::vector<RelocationBlockContent>& blocks) {
  // IMAGE_BASE_RELOCATION: VirtualAddress, SizeOfBlock, then the 16-bit entries.
  std::vector<std::uint8_t> bytes;
  for (const RelocationBlockContent& block : blocks) {
    const std::size_t at = bytes.size();
    // Each block is the 8-byte header plus two bytes per entry, with no padding, so an odd count
    // leaves the next block on a two-byte boundary.
    bytes.resize(at + 8 + 2 * block.Entries.size(), 0);
    Store(bytes, at, 4, block.PageRva);
    // SizeOfBlock defaults to the block's real length; an override lets a test declare a different
    // one while the entries are still written.
    Store(bytes, at + 4, 4, block.SizeField.value_or(8 + 2 * block.Entries.size()));
    for (std::size_t i = 0; i < block.Entries.size(); ++i) {
      Store(bytes, at + 8 + 2 * i, 2, block.Entries[i]);
    }
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  SetBytesAtRva(rva, std::move(bytes));
  Directory(5, rva, size);
  return *this;
}

PeBuilder& PeBuilder::BoundImports(std::uint32_t rva,
                                   const std::vector<BoundImportContent>& modules) {
  // IMAGE_BOUND_IMPORT_DESCRIPTOR (TimeDateStamp, OffsetModuleName, NumberOfModuleForwarderRefs)
  // and IMAGE_BOUND_FORWARDER_REF (TimeDateStamp, OffsetModuleName, Reserved): eight bytes each.
  std::size_t entries = 1;
  // One eight-byte record per module and per forwarder, plus a zero record that ends the table.
  for (const BoundImportContent& module : modules) entries += 1 + module.Forwarders.size();
  // The fixed records are allocated first, so every name is appended after the whole table,
  // terminator included.
  std::vector<std::uint8_t> bytes(8 * entries, 0);
  std::size_t at = 0;
  const auto entry = [&](std::uint32_t stamp, const std::string& name, std::size_t word) {
    Store(bytes, at, 4, stamp);
    // OffsetModuleName is the name's offset from the table start, namely the buffer's size before
    // the name is appended. For one module without forwarders, the name sits at offset 16.
    Store(bytes, at + 4, 2, bytes.size());
    Store(bytes, at + 6, 2, word);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    at += 8;
  };
  for (const BoundImportContent& module : modules) {
    entry(module.TimeDateStamp, module.Name, module.Forwarders.size());
    // Forwarder records follow their module and store zero in their last field.
    for (const auto& [name, stamp] : module.Forwarders) entry(stamp, name, 0);
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  SetBytesAtRva(rva, std::move(bytes));
  return Directory(11, rva, size);
}

PeBuilder& PeBuilder::DotNet(std::uint32_t rva, const DotNetContent& content,
                             DotNetLayout* layout) {
  // IMAGE_COR20_HEADER: cb, the runtime version, MetaData, Flags, the entry point, then six
  // directories. The metadata root: "BSJB", version 1.1, Reserved, Length, the version string,
  // Flags, the count of streams and their headers (Offset, Size, name padded to 4).
  std::vector<std::uint8_t> bytes(72, 0);
  // The header is fixed at 72 bytes, and the metadata root starts right after it.
  Store(bytes, 0, 4, 72);
  Store(bytes, 4, 2, content.MajorRuntimeVersion);
  Store(bytes, 6, 2, content.MinorRuntimeVersion);
  Store(bytes, 16, 4, content.Flags);
  Store(bytes, 20, 4, content.EntryPoint);
  // Each given pair fills one of the header's directories in order, starting at offset 24.
  for (std::size_t i = 0; i < content.Directories.size(); ++i) {
    Store(bytes, 24 + 8 * i, 4, content.Directories[i].first);
    Store(bytes, 28 + 8 * i, 4, content.Directories[i].second);
  }
  const std::size_t root = bytes.size();
  const auto padded = [](std::size_t size) { return (size + 3) / 4 * 4; };
  // The version string takes its length plus one terminator, rounded up to four: ten characters
  // take 12 bytes.
  const std::size_t length = padded(content.Version.size() + 1);
  // The root's fixed part is 16 bytes, then the version, then two bytes of flags and a two-byte
  // stream count.
  bytes.resize(root + 16 + length + 4, 0);
  Store(bytes, root, 4, 0x424A5342);
  Store(bytes, root + 4, 2, 1);
  Store(bytes, root + 6, 2, 1);
  // VersionLength and StreamCount can be overridden so that a test can declare values that differ
  // from the laid-out ones.
  Store(bytes, root + 12, 4, content.VersionLength.value_or(static_cast<std::uint32_t>(length)));
  std::copy(content.Version.begin(), content.Version.end(), bytes.begin() + root + 16);
  Store(bytes, root + 16 + length + 2, 2,
        content.StreamCount.value_or(static_cast<std::uint16_t>(content.Streams.size())));
  // end tracks the furthest byte any stream claims, measured from the root, as offset plus size.
  std::size_t end = 0;
  for (const DotNetContent::Stream& stream : content.Streams) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 8 + padded(stream.Name.size() + 1), 0);
    Store(bytes, at, 4, stream.Offset);
    Store(bytes, at + 4, 4, stream.Size);
    std::copy(stream.Name.begin(), stream.Name.end(), bytes.begin() + at + 8);
    // The stream headers are all that is written; the streams' contents are not placed.
    end = std::max<std::size_t>(end, std::size_t{stream.Offset} + stream.Size);
  }
  DotNetLayout at;
  at.Metadata = rva + static_cast<std::uint32_t>(root);
  // The metadata size covers whichever reaches further, the stream headers or the furthest stream
  // end.
  at.MetadataSize = static_cast<std::uint32_t>(std::max(end, bytes.size() - root));
  Store(bytes, 8, 4, at.Metadata);
  Store(bytes, 12, 4, at.MetadataSize);
  SetBytesAtRva(rva, std::move(bytes));
  Directory(14, rva, 72);
  if (layout) *layout = at;
  return *this;
}

PeBuilder& PeBuilder::X64FunctionTable(std::uint32_t rva,
                                       const std::vector<RuntimeFunctionContent>& functions) {
  // Each entry is 12 bytes: begin, end and unwind-info RVAs. The table fills directory 3.
  std::vector<std::uint8_t> bytes(12 * functions.size(), 0);
  for (std::size_t i = 0; i < functions.size(); ++i) {
    Store(bytes, 12 * i, 4, functions[i].BeginAddress);
    Store(bytes, 12 * i + 4, 4, functions[i].EndAddress);
    Store(bytes, 12 * i + 8, 4, functions[i].UnwindInfoAddress);
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  SetBytesAtRva(rva, std::move(bytes));
  return Directory(3, rva, size);
}

PeBuilder& PeBuilder::Arm64FunctionTable(std::uint32_t rva,
                                         const std::vector<Arm64FunctionContent>& functions) {
  // Each entry is 8 bytes: begin RVA and unwind data. The table shares directory 3 with the x64
  // form.
  std::vector<std::uint8_t> bytes(8 * functions.size(), 0);
  for (std::size_t i = 0; i < functions.size(); ++i) {
    Store(bytes, 8 * i, 4, functions[i].BeginAddress);
    Store(bytes, 8 * i + 4, 4, functions[i].UnwindData);
  }
  const auto size = static_cast<std::uint32_t>(bytes.size());
  SetBytesAtRva(rva, std::move(bytes));
  return Directory(3, rva, size);
}

PeBuilder& PeBuilder::X64UnwindInfo(std::uint32_t rva, const UnwindInfoContent& info) {
  // UNWIND_INFO: Version | Flags << 3, SizeOfProlog, CountOfCodes, FrameRegister | FrameOffset
  // << 4, the slots padded to an even count, then ExceptionHandler or a RUNTIME_FUNCTION.
  const std::size_t tail = 4 + (info.Slots.size() + 1) / 2 * 4;
  // The header is four bytes, and the slots are rounded up to an even count: three slots take
  // eight bytes, so the tail starts at 12.
  std::vector<std::uint8_t> bytes(tail, 0);
  // The version takes the low three bits and the flags the bits above.
  Store(bytes, 0, 1, info.Version | info.Flags << 3);
  Store(bytes, 1, 1, info.SizeOfProlog);
  // CountOfCodes can be overridden so that it differs from the number of slots written.
  Store(bytes, 2, 1, info.CountOfCodes.value_or(static_cast<std::uint8_t>(info.Slots.size())));
  Store(bytes, 3, 1, info.FrameRegister | info.FrameOffset << 4);
  for (std::size_t i = 0; i < info.Slots.size(); ++i) Store(bytes, 4 + 2 * i, 2, info.Slots[i]);
  // A set handler flag appends the 4-byte Handler; otherwise a chained flag appends the 12-byte
  // chained entry, and the handler form takes precedence.
  if ((info.Flags & 0x3) != 0) {
    bytes.resize(tail + 4);
    Store(bytes, tail, 4, info.Handler);
  } else if ((info.Flags & 0x4) != 0) {
    bytes.resize(tail + 12);
    Store(bytes, tail, 4, info.Chained.BeginAddress);
    Store(bytes, tail + 4, 4, info.Chained.EndAddress);
    Store(bytes, tail + 8, 4, info.Chained.UnwindInfoAddress);
  }
  // No data directory points here; unwind info is reached through the function table entries.
  return SetBytesAtRva(rva, std::move(bytes));
}

// Overrides the computed file length: a smaller size cuts the file, because writes past the end
// are dropped, and a larger one pads it with zeroes.
PeBuilder& PeBuilder::FileSize(std::uint64_t size) {
  fileSize_ = size;
  return *this;
}

// With no override, the declared size is the full header with sixteen directories: 224 for PE32
// and 240 for PE32+.
std::uint16_t PeBuilder::OptionalHeaderSize() const {
  return sizeOfOptionalHeader_.value_or(pe32Plus_ ? 240 : 224);
}

// Reads four stored bytes little-endian; offset must leave four bytes inside the 240-byte array.
std::uint32_t PeBuilder::OptionalU32(std::uint32_t offset) const {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | optional_[offset + i];
  return value;
}

// The image ends where the highest section ends, rounded up to the section alignment, or after the
// aligned headers when there are no sections.
std::uint32_t PeBuilder::LaidOutImageEnd() const {
  const std::uint32_t sa = OptionalU32(32);
  std::uint32_t end = AlignUp(OptionalU32(60), sa);
  for (const SectionContent& section : sections_) {
    end = std::max(end, AlignUp(section.VirtualAddress + section.VirtualSize, sa));
  }
  return end;
}

std::uint64_t PeBuilder::SectionHeaderPosition(std::size_t index) const {
  // The headers follow the signature (4 bytes), the file header (20) and the declared optional
  // header, 40 bytes each.
  return std::uint64_t{peOffset_} + 24 + OptionalHeaderSize() + 40 * index;
}

std::vector<std::uint8_t> PeBuilder::Build() const {
  // The full header length is used here and in the write below, regardless of any declared size.
  const std::size_t optionalLength = pe32Plus_ ? 240 : 224;
  // The file must hold at least the written optional header and the section table, which follows
  // the declared size.
  std::uint64_t end = std::max<std::uint64_t>(OptionalHeaderPosition() + optionalLength,
                                              SectionHeaderPosition(sections_.size()));
  end = std::max<std::uint64_t>(end, OptionalU32(60));
  for (const SectionContent& section : sections_) {
    // Sections without data do not extend the file, whatever their raw pointer says.
    if (!section.Data.empty()) {
      end = std::max<std::uint64_t>(end,
                                    std::uint64_t{section.PointerToRawData} + section.Data.size());
    }
  }
  // A blob past the other content grows the file to hold it.
  for (const Blob& blob : blobs_)
    end = std::max<std::uint64_t>(end, blob.Offset + blob.Bytes.size());
  const std::uint64_t size = fileSize_.value_or(end);

  // The whole file starts as zeroes, so every field and gap that is never written reads as zero.
  std::vector<std::uint8_t> file(static_cast<std::size_t>(size), 0);
  // Writes only inside the file, dropping bytes past its end; this is what lets FileSize cut
  // content short.
  const auto write = [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (offset + i < file.size()) file[offset + i] = bytes[i];
    }
  };

  std::array<std::uint8_t, 64> dos = dos_;
  // e_lfanew is written at Build from the current PE header offset, over any value set through
  // SetDos.
  Store(dos, 60, 4, peOffset_);
  write(0, dos);
  write(peOffset_, std::vector<std::uint8_t>{'P', 'E', 0, 0});

  std::array<std::uint8_t, 20> fileHeader = fileHeader_;
  // The section count and the optional header's size are filled here, after any SetFileHeader
  // writes to those offsets.
  Store(fileHeader, 2, 2, numberOfSections_.value_or(static_cast<std::uint16_t>(sections_.size())));
  Store(fileHeader, 16, 2, OptionalHeaderSize());
  write(std::uint64_t{peOffset_} + 4, fileHeader);

  std::array<std::uint8_t, 240> optional = optional_;
  // SizeOfImage is derived at build time unless it was overridden, so it follows sections added
  // after any setter calls.
  Store(optional, 56, 4, sizeOfImage_.value_or(LaidOutImageEnd()));
  write(OptionalHeaderPosition(), std::span(optional).first(optionalLength));

  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const SectionContent& section = sections_[i];
    std::array<std::uint8_t, 40> header{};
    // Names longer than eight bytes are cut; shorter names are zero-padded by the zeroed header.
    std::copy_n(section.Name.begin(), std::min<std::size_t>(section.Name.size(), 8),
                header.begin());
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
    // Each section's data goes to its raw pointer after its header, before any blob.
    write(section.PointerToRawData, section.Data);
  }
  // Blobs go last, in the order recorded, so they overwrite any header, section data or earlier
  // blob at the same offsets.
  for (const Blob& blob : blobs_) write(blob.Offset, blob.Bytes);
  return file;
}

}  // namespace zentara::testing
