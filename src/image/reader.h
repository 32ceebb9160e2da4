#pragma once

#include <optional>
#include <vector>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "image/validation.h"
#include "messages/user_message.h"

namespace zentara {

// How a load ended.
enum class LoadOutcome {
  NotExecutable,    // no "MZ": the file is refused
  DosExecutable,    // too short for a PE header, or e_lfanew at or past the end
  NoPeSignature,    // an MZ file without "PE\0\0": shown as a DOS executable
  Ne,               // 16-bit NE file
  Le,               // VxD
  NoSections,       // refused
  TooManySections,  // refused
  Rom,              // refused
  UnknownMagic,     // refused
  Loaded,           // a PE32 or PE32+ image, whose validation result follows
};

struct ReadResult {
  LoadOutcome Outcome = LoadOutcome::NotExecutable;
  LoadedImage Image;
  // Every message the load shows, in order; a failed validation's message comes last.
  std::vector<UserMessage> Messages;
  // Present when the outcome is Loaded.
  std::optional<ValidationResult> Validation;
};

// Reads the headers of an MZ/PE file: it classifies the file, fills the LoadedImage, adjusts the
// section spans, keeps a copy of the export directory and validates PE images. It reads only
// headers and the export directory, never section bodies, and never writes.
ReadResult ReadImage(const ByteSource& file);

// What kind of file the load found, as the dump names it: "pe32", "dos", "too-many-sections", ...
const char* KindName(const ReadResult& result);

// Whether the load shows the file header's values: it reached the optional header's magic.
bool ShowsFileHeader(LoadOutcome outcome);

// Whether the load reached the PE header: the file has one, whatever refused the load after it.
bool HasPeHeader(LoadOutcome outcome);

// Whether the file stays open after the outcome: everything but the refusals. A loaded image
// whose validation failed stays open only if the user says so.
bool KeepsFileOpen(LoadOutcome outcome);

}  // namespace zentara
