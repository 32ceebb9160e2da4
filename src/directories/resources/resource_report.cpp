/*
 * Builds the report's resources section. DescribeResources reads the tree, lists the root table's
 * header fields with their file offsets, and adds one row per leaf to an entries table. Each row's
 * details come from one LeafDetails that is shared by every row. LeafDetails gives RT_VERSION and
 * RT_MANIFEST leaves a decoded section and every other leaf nothing, charging one byte budget
 * equal to the file's size. Version information becomes fields from its fixed part plus a strings
 * table and a translations table, and a manifest becomes one text field. Stops reported while
 * decoding are moved from offsets inside the data to offsets in the file.
 */
#include "directories/resources/resource_report.h"

#include <algorithm>
#include <array>

#include "directories/resources/resource_tree.h"
#include "directories/resources/utf16_text.h"
#include "directories/resources/version_info.h"
#include "report/value_names.h"

namespace zentara {
namespace {

ReportSection Section(const char* key, const char* title) {
  ReportSection section;
  section.Key = key;
  section.Title = title;
  return section;
}

ReportSection StoppedSection(const char* key, const char* title, ReportStop stop) {
  ReportSection section = Section(key, title);
  section.Stopped = std::move(stop);
  return section;
}

ReportTable Table(const char* key, const char* label, std::vector<ReportColumn> columns) {
  ReportTable table;
  table.Key = key;
  table.Label = label;
  table.Columns = std::move(columns);
  return table;
}

// Single-bit flags; FlagNames names those set in dwFileFlags.
constexpr std::array kFileFlags = std::to_array<NamedValue>({
    {0x01, "VS_FF_DEBUG"},
    {0x02, "VS_FF_PRERELEASE"},
    {0x04, "VS_FF_PATCHED"},
    {0x08, "VS_FF_PRIVATEBUILD"},
    {0x10, "VS_FF_INFOINFERRED"},
    {0x20, "VS_FF_SPECIALBUILD"},
});
// The values combine an upper half and a lower half, so combined values such as 0x40004 have their
// own entries beside their parts.
constexpr std::array kFileOperatingSystems = std::to_array<NamedValue>({
    {0x00000, "VOS_UNKNOWN"},
    {0x10000, "VOS_DOS"},
    {0x20000, "VOS_OS216"},
    {0x30000, "VOS_OS232"},
    {0x40000, "VOS_NT"},
    {0x50000, "VOS_WINCE"},
    {0x00001, "VOS__WINDOWS16"},
    {0x00002, "VOS__PM16"},
    {0x00003, "VOS__PM32"},
    {0x00004, "VOS__WINDOWS32"},
    {0x10001, "VOS_DOS_WINDOWS16"},
    {0x10004, "VOS_DOS_WINDOWS32"},
    {0x20002, "VOS_OS216_PM16"},
    {0x30003, "VOS_OS232_PM32"},
    {0x40004, "VOS_NT_WINDOWS32"},
});
constexpr std::array kFileTypes = std::to_array<NamedValue>({
    {0, "VFT_UNKNOWN"},
    {1, "VFT_APP"},
    {2, "VFT_DLL"},
    {3, "VFT_DRV"},
    {4, "VFT_FONT"},
    {5, "VFT_VXD"},
    {7, "VFT_STATIC_LIB"},
});
// These two file types are the only ones whose subtype SubtypeName names.
constexpr std::uint32_t kFileTypeDriver = 3;
constexpr std::uint32_t kFileTypeFont = 4;
constexpr std::array kDriverSubtypes = std::to_array<NamedValue>({
    {1, "VFT2_DRV_PRINTER"},
    {2, "VFT2_DRV_KEYBOARD"},
    {3, "VFT2_DRV_LANGUAGE"},
    {4, "VFT2_DRV_DISPLAY"},
    {5, "VFT2_DRV_MOUSE"},
    {6, "VFT2_DRV_NETWORK"},
    {7, "VFT2_DRV_SYSTEM"},
    {8, "VFT2_DRV_INSTALLABLE"},
    {9, "VFT2_DRV_SOUND"},
    {10, "VFT2_DRV_COMM"},
    {11, "VFT2_DRV_INPUTMETHOD"},
    {12, "VFT2_DRV_VERSIONED_PRINTER"},
});
constexpr std::array kFontSubtypes = std::to_array<NamedValue>({
    {1, "VFT2_FONT_RASTER"},
    {2, "VFT2_FONT_VECTOR"},
    {3, "VFT2_FONT_TRUETYPE"},
});

// For any other file type the subtype gets no name and shows as absent, though its hex value is
// still listed.
ReportValue SubtypeName(std::uint32_t type, std::uint32_t subtype) {
  if (type == kFileTypeDriver) return NameOf(kDriverSubtypes, subtype);
  if (type == kFileTypeFont) return NameOf(kFontSubtypes, subtype);
  return ReportValue::Absent();
}

// Decoding reports offsets within the resource's bytes; adding the data's file offset turns, for
// example, 0x20 into data at 0x1000 into 0x1020.
std::optional<std::uint64_t> ShiftedOffset(const std::optional<std::uint64_t>& offset,
                                           std::uint64_t base) {
  return offset ? std::optional(base + *offset) : std::nullopt;
}

ReportSection DescribeVersionInfo(std::span<const std::uint8_t> bytes, std::uint64_t fileOffset) {
  const VersionInfo info = DecodeVersionInfo(bytes);
  ReportSection section = Section("version_info", "Version Information");
  if (info.Fixed) {
    const FixedFileInfo& fixed = *info.Fixed;
    section.Fields = {
        {"file_version", "File Version",
         ReportValue::Text(VersionText(fixed.FileVersionMS, fixed.FileVersionLS)), std::nullopt},
        {"product_version", "Product Version",
         ReportValue::Text(VersionText(fixed.ProductVersionMS, fixed.ProductVersionLS)),
         std::nullopt},
        {"dwStrucVersion", "Structure Version", ReportValue::Hex(fixed.StrucVersion), std::nullopt},
        {"dwFileFlagsMask", "File Flags Mask", ReportValue::Hex(fixed.FileFlagsMask), std::nullopt},
        {"dwFileFlags", "File Flags", ReportValue::Hex(fixed.FileFlags), std::nullopt},
        {"file_flags", "File Flags Set", FlagNames(kFileFlags, fixed.FileFlags), std::nullopt},
        {"dwFileOS", "File OS", ReportValue::Hex(fixed.FileOS), std::nullopt},
        {"file_os", "File OS Name", NameOf(kFileOperatingSystems, fixed.FileOS), std::nullopt},
        {"dwFileType", "File Type", ReportValue::Hex(fixed.FileType), std::nullopt},
        {"file_type", "File Type Name", NameOf(kFileTypes, fixed.FileType), std::nullopt},
        {"dwFileSubtype", "File Subtype", ReportValue::Hex(fixed.FileSubtype), std::nullopt},
        {"file_subtype", "File Subtype Name", SubtypeName(fixed.FileType, fixed.FileSubtype),
         std::nullopt},
        {"dwFileDate", "File Date",
         ReportValue::Hex(std::uint64_t{fixed.FileDateMS} << 32 | fixed.FileDateLS), std::nullopt},
    };
  }
  ReportTable strings = Table("strings", "String File Info",
                              {{"language", "Language", true},
                               {"code_page", "Code Page", true},
                               {"key", "Key", true},
                               {"value", "Value", false}});
  for (const VersionString& string : info.Strings) {
    // The table's key is the language and the code page as eight hexadecimal digits.
    ReportValue language = ReportValue::Absent();
    ReportValue codePage = ReportValue::Absent();
    // A key such as 040904B0 gives language 0x0409 and code page 0x04B0, shown as 1200. Requiring
    // exactly eight hex digits keeps stoul from receiving text it cannot convert, on which it
    // throws. Any other key leaves both columns absent.
    if (string.Table.size() == 8 &&
        std::all_of(string.Table.begin(), string.Table.end(),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      language = ReportValue::Hex(std::stoul(string.Table.substr(0, 4), nullptr, 16));
      codePage = ReportValue::Decimal(std::stoul(string.Table.substr(4), nullptr, 16));
    }
    strings.Rows.push_back(
        {{language, codePage, ReportValue::Text(string.Key), ReportValue::Text(string.Value)},
         std::nullopt,
         {}});
  }
  ReportTable translations =
      Table("translations", "Var File Info",
            {{"language", "Language", true}, {"code_page", "Code Page", true}});
  for (const VersionTranslation& translation : info.Translations) {
    translations.Rows.push_back(
        {{ReportValue::Hex(translation.Language), ReportValue::Decimal(translation.CodePage)},
         std::nullopt,
         {}});
  }
  section.Tables = {std::move(strings), std::move(translations)};
  // A decoder stop that carries no offset stays without one after shifting.
  if (info.Stopped) {
    section.Stopped =
        ReportStop{info.Stopped->Reason, ShiftedOffset(info.Stopped->FileOffset, fileOffset)};
  }
  return section;
}

// UTF-16 with its byte-order mark, or UTF-8 with or without one, as text; anything else as the
// bytes it is.
ReportValue ManifestText(std::span<const std::uint8_t> bytes) {
  // A UTF-16 little-endian byte-order mark is dropped before the rest is converted.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return ReportValue::Text(Utf16LeToUtf8(bytes.subspan(2)));
  }
  // A UTF-8 byte-order mark is stripped, and the remaining bytes are checked like any unmarked
  // text.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes = bytes.subspan(3);
  }
  std::string text(bytes.begin(), bytes.end());
  // Text that is not valid UTF-8 is kept as raw bytes instead of being shown as text.
  return IsValidUtf8(bytes) ? ReportValue::Text(std::move(text))
                            : ReportValue::Bytes(std::move(text));
}

ReportSection DescribeManifest(std::span<const std::uint8_t> bytes) {
  ReportSection section = Section("manifest", "Manifest");
  section.Fields = {{"text", "Text", ManifestText(bytes), std::nullopt}};
  return section;
}

// The caller chooses how numeric IDs appear: decimal for names, hex for languages.
ReportValue IdValue(const std::optional<ResourceId>& id, ReportValue (*number)(std::uint64_t)) {
  if (!id) return ReportValue::Absent();
  if (id->Name) return ReportValue::Text(*id->Name);
  return number(id->Number);
}

ReportValue TypeValue(const ResourceId& type) {
  // Only numbered types are looked up among the standard names; an unknown number falls back to
  // decimal and a string type to its text.
  const char* standard = type.Name ? nullptr : StandardResourceTypeName(type.Number);
  return standard ? ReportValue::Text(standard) : IdValue(type, ReportValue::Decimal);
}

// Reads and decodes the version information and the manifests. What they decode may not grow
// faster than the file: leaves that share their data are read once each time they are listed,
// so the bytes decoded in all are held to the file's size.
class LeafDetails {
 public:
  // The budget starts at the file's size and is shared by every leaf that this object describes.
  explicit LeafDetails(const ByteSource& file) : file_(file), budget_(file.Size()) {}

  std::vector<ReportSection> Of(const ResourceLeaf& leaf) {
    std::size_t cap = 0;
    ReportSection (*describe)(std::span<const std::uint8_t>, std::uint64_t) = nullptr;
    const char* key = nullptr;
    const char* title = nullptr;
    // cap, describe, key and title are chosen together per type; any other type returns no details
    // before anything is read.
    if (leaf.Type.Is(kResourceVersion)) {
      cap = kMaxVersionInfoSize;
      describe = DescribeVersionInfo;
      key = "version_info";
      title = "Version Information";
    } else if (leaf.Type.Is(kResourceManifest)) {
      cap = kMaxManifestSize;
      // The lambda captures nothing, so it converts to the same function-pointer type as
      // DescribeVersionInfo and drops the offset that manifests do not use.
      describe = [](std::span<const std::uint8_t> bytes, std::uint64_t) {
        return DescribeManifest(bytes);
      };
      key = "manifest";
      title = "Manifest";
    } else {
      return {};
    }
    // Every early exit yields a single section that carries only its stop reason, under the same
    // key and title a decoded one would have.
    const auto stopped = [&](const char* reason, std::optional<std::uint64_t> offset) {
      return std::vector{StoppedSection(key, title, ReportStop{reason, offset})};
    };
    if (!leaf.DataFileOffset) return stopped("No section holds the resource's data", std::nullopt);
    const std::uint64_t offset = *leaf.DataFileOffset;
    // An offset at or past the end of the file leaves 0 bytes to read, not an underflowed count.
    const std::uint64_t inFile = file_.Size() > offset ? file_.Size() - offset : 0;
    // For example, a 0x3000-byte leaf with 0x2000 bytes left in the file reads 0x2000 bytes.
    const std::uint64_t count = std::min<std::uint64_t>({leaf.Size, cap, inFile});
    // Leaves that share their data are charged again at each listing, so a crafted tree cannot
    // make decoding grow beyond the file's size.
    if (count > budget_) {
      return stopped(
          "Not decoded: the resources decoded before it already amount to the file's size", offset);
    }
    budget_ -= count;
    const std::vector<std::uint8_t> bytes =
        ReadBytes(file_, offset, static_cast<std::size_t>(count));
    ReportSection section = describe(bytes, offset);
    // A decoder's own stop is kept; otherwise a short read is reported at the first byte not read.
    if (!section.Stopped && leaf.Size > count) {
      section.Stopped =
          ReportStop{leaf.Size > cap ? "Decoded up to its size limit; the rest is not shown"
                                     : "The file ends inside the resource's data",
                     offset + count};
    }
    return {std::move(section)};
  }

 private:
  const ByteSource& file_;
  std::uint64_t budget_;
};

}  // namespace

std::optional<ReportSection> DescribeResources(const LoadedImage& image, const ByteSource& file) {
  const std::optional<ResourceTree> tree = ReadResourceTree(image, file);
  // A missing resource directory gives no section at all, while a directory that is present but
  // broken still gives one with its stop.
  if (!tree) return std::nullopt;
  ReportSection section = Section("resources", "Resources");
  section.Fields.push_back(
      {"offset", "Offset",
       tree->FileOffset ? ReportValue::Hex(*tree->FileOffset) : ReportValue::Absent(),
       tree->FileOffset});
  // Root is only filled by a walk, which only runs when the tree has a file offset, so
  // dereferencing FileOffset here holds.
  if (tree->Root) {
    const std::uint64_t root = *tree->FileOffset;
    section.Fields.push_back({"Characteristics", "Characteristics",
                              ReportValue::Hex(tree->Root->Characteristics), root});
    // Offsets 4, 8 and 10 follow the layout of the directory's header: a 32-bit characteristics
    // field, a 32-bit stamp and two 16-bit versions.
    section.Fields.push_back({"TimeDateStamp", "Time Date Stamp",
                              ReportValue::Hex(tree->Root->TimeDateStamp), root + 4});
    section.Fields.push_back({"MajorVersion", "Major Version",
                              ReportValue::Decimal(tree->Root->MajorVersion), root + 8});
    section.Fields.push_back({"MinorVersion", "Minor Version",
                              ReportValue::Decimal(tree->Root->MinorVersion), root + 10});
  }
  ReportTable entries = Table("entries", "Resources",
                              {{"type", "Type", true},
                               {"name", "Name", true},
                               {"language", "Language", true},
                               {"OffsetToData", "RVA", false},
                               {"Size", "Size", false},
                               {"CodePage", "Code Page", false}});
  // One LeafDetails for every row, so its byte budget covers the whole tree.
  LeafDetails details(file);
  for (const ResourceLeaf& leaf : tree->Leaves) {
    entries.Rows.push_back(
        {{TypeValue(leaf.Type), IdValue(leaf.Name, ReportValue::Decimal),
          IdValue(leaf.Language, ReportValue::Hex), ReportValue::Hex(leaf.DataRva),
          ReportValue::Hex(leaf.Size), ReportValue::Decimal(leaf.CodePage)},
         leaf.DataFileOffset,
         details.Of(leaf)});
  }
  section.Tables.push_back(std::move(entries));
  // The walk's stop, if any, is reported after the rows it did read.
  section.Stopped = tree->Stopped;
  return section;
}

}  // namespace zentara
