/*
 * Turns the texts of the boxes into byte writes for Save and carries them out. PlanSave walks the
 * header table and, with a PE header, the nine boxes of every section. It parses each text, finds
 * its file position and width through HeaderSaveTarget or SectionSaveTarget, and stores the value
 * little-endian at that width; skipped targets give no write. PendingChanges then keeps only the
 * writes that change the file's bytes, together with the old bytes. ApplySave writes and flushes a
 * plan.
 */
#include "fields/save_plan.h"

#include <map>

#include "fields/field_text.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// A skipped target has offset and width zero and carries the reason in place of a position.
SaveTarget Skipped(std::string reason) { return {0, 0, std::move(reason)}; }

// The target at a file offset, unless the field would reach past the end of the file.
SaveTarget InFile(const LoadedImage& image, std::uint64_t offset, std::size_t width) {
  // A field that ends exactly at the end of the file still counts as inside it: with FileSize
  // 0x200, offset 0x1FC and width 4, the end is 0x200, which is not past it.
  if (offset + width > image.FileSize) {
    return Skipped("Not saved: this field lies past the end of the file.");
  }
  return {offset, width, {}};
}

SaveTarget PastOptionalHeader(std::uint64_t optionalSize) {
  return Skipped("Not saved: the optional header as loaded ends after " +
                 std::to_string(optionalSize) +
                 " bytes (Size Of Optional Header), before this field.");
}

SaveTarget DirectorySaveTarget(const LoadedImage& image, const FieldDefinition& fieldDefinition) {
  const std::uint64_t entries = image.Value(HeaderField::NumberOfRvaAndSizes);
  // The entry index is checked against the entry count as loaded: with 10 entries only entries 0
  // to 9 are saved, and entry 14 is skipped with this reason.
  if (fieldDefinition.Directory >= entries) {
    return Skipped("Not saved: the header as loaded has " + std::to_string(entries) +
                   " data-directory entries (Number Of Rva And Sizes), not entry " +
                   std::to_string(fieldDefinition.Directory) + ".");
  }
  const std::uint64_t inHeader =
      DataDirectoryOffset(fieldDefinition.Directory, image.IsPe32Plus) +
      (fieldDefinition.Source == ValueSource::DirectorySize ? kDataDirectorySizeOffset : 0u);
  const std::uint64_t optionalSize = image.Value(HeaderField::SizeOfOptionalHeader);
  // The 4 bytes of the entry must end within the loaded Size Of Optional Header, or they would
  // land beyond the optional header.
  if (inHeader + 4 > optionalSize) return PastOptionalHeader(optionalSize);
  return InFile(image, image.PeHeaderOffset + kOptionalHeaderPosition + inHeader, 4);
}

std::string SavedFieldName(const FieldDefinition& fieldDefinition) {
  // Header rows use the published field name; directory rows build one, so the size of entry 1 is
  // named "DataDirectory[1].Size".
  if (fieldDefinition.Source == ValueSource::Header)
    return LayoutOf(fieldDefinition.Field).PublishedName;
  return "DataDirectory[" + std::to_string(fieldDefinition.Directory) + "]." +
         (fieldDefinition.Source == ValueSource::DirectorySize ? "Size" : "VirtualAddress");
}

// The page whose box shows a header field, as the changes list names it.
std::string PageName(FieldPage page) {
  switch (page) {
    case FieldPage::Mz:
      return "MZ Header";
    case FieldPage::FileHeader:
      return "File Header";
    case FieldPage::StandardFields:
      return "Optional Header: Standard Fields";
    case FieldPage::AdditionalFields:
      return "Optional Header: Additional Fields";
    case FieldPage::Export:
      return "Data Directory: Export";
    case FieldPage::Import:
      return "Data Directory: Import";
    // The dump page has no case of its own and takes the name after the switch, as does any other
    // value of the enum.
    case FieldPage::DirectoryDump:
      break;
  }
  return "Data Directory Table Dump";
}

void AddWrite(std::vector<FieldWrite>& writes, std::string name, std::string page,
              const SaveTarget& target, std::int64_t value) {
  // A skipped target drops the write here; its text has still been parsed, so unreadable text
  // throws even for a field that is not saved.
  if (!target.Written()) return;
  // The byte buffer is sized to the target width before the value is stored into it.
  FieldWrite write{std::move(name), std::move(page), target.Offset,
                   std::vector<std::uint8_t>(target.Width)};
  StoreLittleEndian(static_cast<std::uint64_t>(value), write.Bytes);
  writes.push_back(std::move(write));
}

}  // namespace

bool IsSavedField(const FieldDefinition& fieldDefinition, bool hasPeHeader) {
  // Fields of the PE pages are saved only when the image has a PE header; MZ rows only need Saved.
  return fieldDefinition.Saved && (hasPeHeader || !IsPeField(fieldDefinition));
}

SaveTarget HeaderSaveTarget(const LoadedImage& image, const FieldDefinition& fieldDefinition) {
  if (fieldDefinition.Source == ValueSource::DirectoryRva ||
      fieldDefinition.Source == ValueSource::DirectorySize) {
    return DirectorySaveTarget(image, fieldDefinition);
  }
  const FieldPlacement place = PlacementOf(fieldDefinition.Field, image.IsPe32Plus);
  // A width of zero from the placement marks a field this layout does not have, which the message
  // names as Base Of Data in PE32+.
  if (place.Width == 0) return Skipped("Not saved: a PE32+ optional header has no Base Of Data.");
  const std::uint64_t peHeader = image.PeHeaderOffset;
  switch (LayoutOf(fieldDefinition.Field).Part) {
    case HeaderPart::DosHeader:
      return InFile(image, place.Offset, place.Width);
    case HeaderPart::FileHeader:
      // File-header offsets count from after the PE signature, so the signature size is added to
      // the PE header offset.
      return InFile(image, peHeader + kSignatureSize + place.Offset, place.Width);
    case HeaderPart::OptionalHeader: {
      const std::uint64_t optionalSize = image.Value(HeaderField::SizeOfOptionalHeader);
      // As for directory entries, an optional-header field must end within the loaded Size Of
      // Optional Header.
      if (place.Offset + place.Width > optionalSize) return PastOptionalHeader(optionalSize);
      return InFile(image, peHeader + kOptionalHeaderPosition + place.Offset, place.Width);
    }
    // Section-header fields have no target here; their boxes go through SectionSaveTarget.
    case HeaderPart::SectionHeader:
      break;
  }
  return Skipped("Not saved: this box is no field of the file, MZ or optional header.");
}

SaveTarget SectionSaveTarget(const LoadedImage& image, std::size_t section, std::size_t box) {
  const FieldPlacement place = PlacementOf(SectionFieldTable()[box].Field, image.IsPe32Plus);
  // A section field is checked only against the file size, not against any header size.
  return InFile(image, std::uint64_t{image.SectionHeaderOffset(section)} + place.Offset,
                place.Width);
}

std::vector<FieldWrite> PlanSave(const LoadedImage& image, bool hasPeHeader, bool hexMode,
                                 const FieldTexts& texts) {
  std::vector<FieldWrite> writes;
  const auto table = HeaderFieldTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const FieldDefinition& fieldDefinition = table[row];
    if (!IsSavedField(fieldDefinition, hasPeHeader)) continue;
    // ParseFieldText throws on the first unreadable text, so no plan is returned and nothing is
    // written.
    const std::int64_t value =
        ParseFieldText(texts.Header(row), ConversionParseWidth(fieldDefinition.Class), hexMode);
    AddWrite(writes, SavedFieldName(fieldDefinition), PageName(fieldDefinition.Page),
             HeaderSaveTarget(image, fieldDefinition), value);
  }
  if (hasPeHeader) {
    const auto sectionFields = SectionFieldTable();
    // Section fields are saved only with a PE header; they are named from section 1 up, while the
    // loop counts from 0.
    for (std::size_t section = 0; section < image.SectionCount; ++section) {
      for (std::size_t box = 0; box < sectionFields.size(); ++box) {
        const std::int64_t value =
            ParseFieldText(texts.Section(section, box), sectionFields[box].SaveParse, hexMode);
        AddWrite(writes,
                 std::string(LayoutOf(sectionFields[box].Field).PublishedName) + " of section " +
                     std::to_string(section + 1),
                 "Section Header: " + image.Sections[section].Name(),
                 SectionSaveTarget(image, section, box), value);
      }
    }
  }
  return writes;
}

std::vector<PendingChange> PendingChanges(const ByteSource& file,
                                          const std::vector<FieldWrite>& plan) {
  // The bytes the earlier writes of the plan put down, over those of the file.
  std::map<std::uint64_t, std::uint8_t> written;
  std::vector<PendingChange> changes;
  for (const FieldWrite& write : plan) {
    std::vector<std::uint8_t> now = ReadBytes(file, write.Offset, write.Bytes.size());
    now.resize(write.Bytes.size());  // the plan never writes past the end; zero if it did
    // Bytes an earlier write of the plan already set replace the file's bytes, so each write is
    // compared with what the file will hold by then. Two writes of 05 to a byte that holds 00 give
    // one change.
    for (std::size_t n = 0; n < now.size(); ++n) {
      if (const auto earlier = written.find(write.Offset + n); earlier != written.end()) {
        now[n] = earlier->second;
      }
    }
    // A write that leaves every byte as it is gives no change and is not recorded as written.
    if (now == write.Bytes) continue;
    for (std::size_t n = 0; n < now.size(); ++n) written[write.Offset + n] = write.Bytes[n];
    // The bytes the write replaces are kept with it.
    changes.push_back({write, std::move(now)});
  }
  return changes;
}

std::vector<FieldWrite> WritesOf(const std::vector<PendingChange>& changes) {
  std::vector<FieldWrite> writes;
  writes.reserve(changes.size());
  for (const PendingChange& change : changes) writes.push_back(change.Write);
  return writes;
}

UserMessage ApplySave(ByteSource& file, const std::vector<FieldWrite>& plan) {
  const auto failure = [](std::string text) {
    return UserMessage{std::move(text), kApplicationTitle, MessageIcon::Error, MessageButtons::Ok};
  };
  // Writes go in plan order; the first that fails returns at once, and the writes before it have
  // already been made.
  for (const FieldWrite& write : plan) {
    if (!file.WriteAt(write.Offset, write.Bytes)) {
      return failure("Save failed: could not write " + write.FieldName + " at file offset " + "0x" +
                     HexDigits(write.Offset, 1) + ".");
    }
  }
  // The flush comes only after every write has succeeded.
  if (!file.Flush()) return failure("Save failed: the file could not be flushed to disk.");
  return SaveComplete();
}

UserMessage SaveComplete() {
  return {"Save complete!", "Saved All", MessageIcon::Information, MessageButtons::Ok};
}

UserMessage PendingEditsQuestion(const std::string& path) {
  return {"The edits to " + path + " are not saved.\nSave them before the file is closed?",
          kApplicationTitle, MessageIcon::Warning, MessageButtons::SaveDiscardCancel};
}

UserMessage SaveConfirmation() {
  return {
      "Warning: Save will write all Edit Box fields to this file. This could corrupt the file "
      "if you made any changes to the fields.\nYou should make a backup copy of this file "
      "before saving. Do you want to continue with save?",
      "Save All", MessageIcon::Warning, MessageButtons::YesNo};
}

}  // namespace zentara
