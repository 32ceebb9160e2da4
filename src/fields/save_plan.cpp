#include "fields/save_plan.h"

#include "fields/field_text.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

class SavePlanner {
 public:
  SavePlanner(const LoadedImage& image, bool hexMode) : image_(image), hexMode_(hexMode) {}

  void HeaderField(const FieldSpec& fieldSpec, const std::string& text) {
    const std::int64_t value =
        ParseFieldText(text, ConversionParseWidth(fieldSpec.Class), hexMode_);
    const auto place = Place(fieldSpec);
    if (place) Add(FieldName(fieldSpec), place->first, place->second, value);
  }

  void SectionField(std::size_t section, const SectionFieldSpec& field, const std::string& text) {
    const std::int64_t value = ParseFieldText(text, field.SaveParse, hexMode_);
    const FieldPlacement place = PlacementOf(field.Field, image_.IsPe32Plus);
    Add(std::string(LayoutOf(field.Field).PublishedName) + " of section " +
            std::to_string(section + 1),
        std::uint64_t{image_.SectionHeaderOffset(section)} + place.Offset, place.Width, value);
  }

  std::vector<FieldWrite> Take() { return std::move(writes_); }

 private:
  static std::string FieldName(const FieldSpec& fieldSpec) {
    if (fieldSpec.Source == ValueSource::Header) return LayoutOf(fieldSpec.Field).PublishedName;
    return "DataDirectory[" + std::to_string(fieldSpec.Directory) + "]." +
           (fieldSpec.Source == ValueSource::DirectorySize ? "Size" : "VirtualAddress");
  }

  // The file position and width of a saved header field, or nothing when it is left out.
  std::optional<std::pair<std::uint64_t, std::size_t>> Place(const FieldSpec& fieldSpec) const {
    const std::uint64_t peHeader = image_.PeHeaderOffset;
    const std::uint64_t optionalHeader = peHeader + kOptionalHeaderPosition;
    const std::uint64_t optionalSize = image_.Value(HeaderField::SizeOfOptionalHeader);
    if (fieldSpec.Source == ValueSource::DirectoryRva ||
        fieldSpec.Source == ValueSource::DirectorySize) {
      if (fieldSpec.Directory >= image_.Value(HeaderField::NumberOfRvaAndSizes))
        return std::nullopt;
      const std::uint64_t inHeader =
          DataDirectoryOffset(fieldSpec.Directory, image_.IsPe32Plus) +
          (fieldSpec.Source == ValueSource::DirectorySize ? kDataDirectorySizeOffset : 0);
      if (inHeader + 4 > optionalSize) return std::nullopt;
      return std::pair{optionalHeader + inHeader, std::size_t{4}};
    }
    const HeaderFieldLayout& layout = LayoutOf(fieldSpec.Field);
    const FieldPlacement place = PlacementOf(fieldSpec.Field, image_.IsPe32Plus);
    if (place.Width == 0) return std::nullopt;  // Base Of Data does not exist in PE32+
    switch (layout.Part) {
      case HeaderPart::DosHeader:
        return std::pair{std::uint64_t{place.Offset}, std::size_t{place.Width}};
      case HeaderPart::FileHeader:
        return std::pair{peHeader + kSignatureSize + place.Offset, std::size_t{place.Width}};
      case HeaderPart::OptionalHeader:
        if (place.Offset + place.Width > optionalSize) return std::nullopt;
        return std::pair{optionalHeader + place.Offset, std::size_t{place.Width}};
      case HeaderPart::SectionHeader:
        break;
    }
    return std::nullopt;
  }

  void Add(const std::string& name, std::uint64_t offset, std::size_t width, std::int64_t value) {
    if (offset + width > image_.FileSize) return;  // a save never grows the file
    FieldWrite write{name, offset, std::vector<std::uint8_t>(width)};
    StoreLittleEndian(static_cast<std::uint64_t>(value), write.Bytes);
    writes_.push_back(std::move(write));
  }

  const LoadedImage& image_;
  bool hexMode_;
  std::vector<FieldWrite> writes_;
};

}  // namespace

std::vector<FieldWrite> PlanSave(const LoadedImage& image, bool hasPeHeader, bool hexMode,
                                 const FieldTexts& texts) {
  SavePlanner planner(image, hexMode);
  const auto table = HeaderFieldTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const FieldSpec& fieldSpec = table[row];
    if (!fieldSpec.Saved || (IsPeField(fieldSpec) && !hasPeHeader)) continue;
    planner.HeaderField(fieldSpec, texts.Header(row));
  }
  if (hasPeHeader) {
    const auto sectionFields = SectionFieldTable();
    for (std::size_t section = 0; section < image.SectionCount; ++section) {
      for (std::size_t box = 0; box < sectionFields.size(); ++box) {
        planner.SectionField(section, sectionFields[box], texts.Section(section, box));
      }
    }
  }
  return planner.Take();
}

UserMessage ApplySave(ByteSource& file, const std::vector<FieldWrite>& plan) {
  const auto failure = [](std::string text) {
    return UserMessage{std::move(text), kApplicationTitle, MessageIcon::Error, MessageButtons::Ok};
  };
  for (const FieldWrite& write : plan) {
    if (!file.WriteAt(write.Offset, write.Bytes)) {
      return failure("Save failed: could not write " + write.FieldName + " at file offset " + "0x" +
                     HexDigits(write.Offset, 1) + ".");
    }
  }
  if (!file.Flush()) return failure("Save failed: the file could not be flushed to disk.");
  return {"Save complete!", "Saved All", MessageIcon::Information, MessageButtons::Ok};
}

UserMessage SaveConfirmation() {
  return {
      "Warning: Save will write all Edit Box fields to this file. This could corrupt the file "
      "if you made any changes to the fields.\nYou should make a backup copy of this file "
      "before saving. Do you want to continue with save?",
      "Save All", MessageIcon::Warning, MessageButtons::YesNo};
}

}  // namespace zentara
