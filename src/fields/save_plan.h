#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "messages/user_message.h"

namespace zentara {

// One field's bytes and where they go.
struct FieldWrite {
  std::string FieldName;  // the header field written, to name it when the write fails
  std::string Page;       // the page that shows its box
  std::uint64_t Offset = 0;
  std::vector<std::uint8_t> Bytes;

  friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

// Where Save puts a field's bytes, or why it leaves the field out: Save never writes a field
// whose bytes lie outside the header it came from as loaded (optional-header fields past
// SizeOfOptionalHeader, directory entries past NumberOfRvaAndSizes) or past the end of the file,
// so it can neither grow the file nor write over the section table.
struct SaveTarget {
  std::uint64_t Offset = 0;
  std::size_t Width = 0;
  std::string SkipReason;  // empty when Save writes the field; otherwise the words that say why

  bool Written() const { return SkipReason.empty(); }
};

// Whether Save writes the field back: every saved field of the MZ page, and of the PE pages
// when the image has a PE header.
bool IsSavedField(const FieldDefinition& fieldDefinition, bool hasPeHeader);
// The target of a header field that Save writes back.
SaveTarget HeaderSaveTarget(const LoadedImage& image, const FieldDefinition& fieldDefinition);
// The target of box `box` of section `section`.
SaveTarget SectionSaveTarget(const LoadedImage& image, std::size_t section, std::size_t box);

// The current texts of the boxes: a header field by its row in HeaderFieldTable(), a section's box
// by section and box index.
struct FieldTexts {
  std::function<std::string(std::size_t row)> Header;
  std::function<std::string(std::size_t section, std::size_t box)> Section;
};

// Every saved field's value, parsed under the display mode and placed where the reader took it
// from, in the order the fields are written: the MZ words, then for a PE image the file header,
// the optional header in the layout of the image as loaded, data-directory entries 0 and 1 and
// the nine numbers of every section. Positions come from the LoadedImage, never from the texts;
// the fields that their SaveTarget leaves out are not written.
// Every text is parsed before anything is returned: a text that cannot be read throws
// ApplicationError and nothing is written.
std::vector<FieldWrite> PlanSave(const LoadedImage& image, bool hasPeHeader, bool hexMode,
                                 const FieldTexts& texts);

// A write of the plan that changes the file, with the bytes it replaces.
struct PendingChange {
  FieldWrite Write;
  std::vector<std::uint8_t> InFile;
};

// The writes of the plan that change the file, in plan order. Each is compared with the bytes that
// stand where it writes once the earlier writes are done, so writing these alone leaves the file
// exactly as writing the whole plan would.
std::vector<PendingChange> PendingChanges(const ByteSource& file,
                                          const std::vector<FieldWrite>& plan);
std::vector<FieldWrite> WritesOf(const std::vector<PendingChange>& changes);

// Writes the plan and pushes it to the device. Returns the message to show: "Save complete!" only
// when every write and the flush succeeded, otherwise an error naming what failed.
UserMessage ApplySave(ByteSource& file, const std::vector<FieldWrite>& plan);
// The message of a save that wrote everything.
UserMessage SaveComplete();

// The confirmation asked before a save.
UserMessage SaveConfirmation();
// Asked before the edits of the file at `path` would be dropped: Save, Discard or Cancel.
UserMessage PendingEditsQuestion(const std::string& path);

}  // namespace zentara
