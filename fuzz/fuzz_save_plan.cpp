// Save on a memory copy of any file. Unedited boxes must give back the very same bytes; edited
// ones may change bytes only inside the header fields, and the file never grows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fields/field_text.h"
#include "fields/save_plan.h"
#include "image/reader.h"

namespace {

using namespace zentara;

// A small deterministic generator driven by the input's first bytes.
struct Choices {
  std::uint64_t State;
  std::uint64_t Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return State >> 11;
  }
};

bool InsideHeaderFields(const LoadedImage& image, std::uint64_t offset) {
  const std::uint64_t pe = image.PeHeaderOffset;
  const std::uint64_t optionalEnd =
      pe + kOptionalHeaderPosition + image.Value(HeaderField::SizeOfOptionalHeader);
  const std::uint64_t table = image.SectionHeaderOffset(0);
  const std::uint64_t tableEnd = table + std::uint64_t{kSectionHeaderSize} * image.SectionCount;
  return (offset >= 2 && offset < 24) || (offset >= pe + 4 && offset < optionalEnd) ||
         (offset >= table && offset < tableEnd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  Choices choices{0};
  for (int i = 0; i < 8; ++i) choices.State = (choices.State << 8) | data[i];
  const bool hexMode = data[8] & 1;
  const std::vector<std::uint8_t> original(data + 9, data + size);

  MemoryByteSource file(original);
  const ReadResult loaded = ReadImage(file);
  const bool hasPe = loaded.Outcome == LoadOutcome::Loaded;
  const auto show = [&](std::uint64_t value, FieldClass fieldClass) {
    return hexMode ? HexDigits(value, MinimumHexDigits(fieldClass)) : LoadDecimalText(value);
  };
  const FieldTexts unedited{
      [&](std::size_t row) {
        const FieldDefinition& fieldDefinition = HeaderFieldTable()[row];
        return show(LoadedFieldValue(loaded.Image, fieldDefinition), fieldDefinition.Class);
      },
      [&](std::size_t section, std::size_t box) {
        return show(loaded.Image.Sections[section].Value(SectionFieldTable()[box].Field),
                    kSectionFieldClass);
      }};
  ApplySave(file, PlanSave(loaded.Image, hasPe, hexMode, unedited));
  if (file.Bytes() != original) __builtin_trap();

  const bool editAll = choices.Next() & 1;
  const auto edited = [&](std::string text) {
    if (!editAll && (choices.Next() & 3) != 0) return text;
    // Mostly values that every field takes, so that most edited saves are applied.
    const std::uint64_t mask = (choices.Next() & 7) == 0 ? 0xFFFFFFFFFF : 0xFFFF;
    return show(choices.Next() & mask, FieldClass::Wide);
  };
  const FieldTexts edits{
      [&](std::size_t row) { return edited(unedited.Header(row)); },
      [&](std::size_t section, std::size_t box) { return edited(unedited.Section(section, box)); }};
  try {
    ApplySave(file, PlanSave(loaded.Image, hasPe, hexMode, edits));
  } catch (const ApplicationError&) {
    if (file.Bytes() != original) __builtin_trap();  // a refused save writes nothing
    return 0;
  }
  if (file.Bytes().size() != original.size()) __builtin_trap();
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (file.Bytes()[i] != original[i] && !InsideHeaderFields(loaded.Image, i)) __builtin_trap();
  }
  return 0;
}
