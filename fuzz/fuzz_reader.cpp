// The reader with validation, every field value and both dump forms, on any bytes at all; the
// JSON form must stay one valid line.
#include <cstddef>
#include <cstdint>

#include "cli/dump.h"
#include "fields/field_table.h"
#include "image/reader.h"
#include "support/json_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zentara::MemoryByteSource file(std::vector<std::uint8_t>(data, data + size));
  const zentara::ReadResult result = zentara::ReadImage(file);
  std::uint64_t sum = 0;
  for (const zentara::FieldDefinition& fieldDefinition : zentara::HeaderFieldTable()) {
    sum += zentara::LoadedFieldValue(result.Image, fieldDefinition);
  }
  const std::string text = zentara::DumpText("input", result, file);
  const std::string json = zentara::DumpJson("input", result, file);
  // One line of valid JSON, whatever bytes the file's names hold.
  if (json.find('\n') != json.size() - 1 || zentara::testing::FirstJsonError(json)) {
    __builtin_trap();
  }
  if (text.empty()) __builtin_trap();
  if (result.Image.SectionSpans.size() != result.Image.SectionCount) __builtin_trap();
  return static_cast<int>(sum & 0);
}
