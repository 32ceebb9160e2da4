/*
 * Runs the command-line strings mode. It parses the options into a StringsRequest, opens and loads
 * the image, and checks that the asked-for section or entry point exists. It then reads that block
 * as the hex view would and streams the strings found in it to a line sink. Each failure maps to
 * one exit status and one message on the error sink. The second RunStringsMode binds the sinks to
 * standard output and standard error, and turns a failed write of the output into status 2.
 */
#include "cli/strings_mode.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "cli/dump_usage.h"
#include "cli/open_failure.h"
#include "cli/output_stream.h"
#include "fields/field_text.h"
#include "hexview/hex_block.h"
#include "hexview/strings_extract.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "platform/program_arguments.h"
#include "platform/standard_output.h"

namespace zentara {
namespace {

// Status 0 means the strings were given and 1 means the file or block was refused. Status 2 covers
// usage, open, range, short-read and output errors.
constexpr int kExitShown = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

struct StringsRequest {
  StringsKind Kind = StringsKind::Ascii;
  std::optional<std::size_t> Section;  // 1-based; none for the entry point
  std::string Path;
};

std::optional<StringsKind> KindNamed(std::string_view name) {
  if (name == "ascii") return StringsKind::Ascii;
  if (name == "unicode") return StringsKind::Unicode;
  if (name == "both") return StringsKind::Both;
  return std::nullopt;
}

std::optional<std::size_t> SectionNumber(std::string_view text) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the digits of a nonzero number that fits: "3" gives 3, while "0", "3x",
  // "+3", "" and a value too large for size_t give nothing.
  if (error != std::errc() || end != text.data() + text.size() || number == 0) return std::nullopt;
  return number;
}

std::optional<StringsRequest> ParseArguments(const std::vector<std::string>& arguments) {
  StringsRequest request;
  bool kindGiven = false;
  bool blockGiven = false;
  bool pathGiven = false;
  // Each option may appear once, and --section excludes --entry-point. A repeated option, an
  // option missing its value, an unknown option or a second path falls to the last branch and
  // fails the whole parse.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--strings" && hasValue && !kindGiven) {
      const std::optional<StringsKind> kind = KindNamed(arguments[++i]);
      if (!kind) return std::nullopt;
      request.Kind = *kind;
      kindGiven = true;
    } else if (argument == "--section" && hasValue && !blockGiven) {
      request.Section = SectionNumber(arguments[++i]);
      if (!request.Section) return std::nullopt;
      blockGiven = true;
    } else if (argument == "--entry-point" && !blockGiven) {
      blockGiven = true;
    } else if (!argument.starts_with("-") && !pathGiven) {
      request.Path = argument;
      pathGiven = true;
    } else {
      return std::nullopt;
    }
  }
  // Kind, block and path are all required.
  if (!kindGiven || !blockGiven || !pathGiven) return std::nullopt;
  return request;
}

// The block as the view or dump button reads it from the boxes of a fresh load, which show
// every value in hexadecimal.
HexBlock ReadRequestedBlock(const ByteSource& file, const LoadedImage& image,
                            const StringsRequest& request) {
  constexpr bool kHexMode = true;
  if (!request.Section) {
    return ReadEntryPointBlock(file, FreshLoadText(image.EntryPointFileOffset, FieldClass::Wide),
                               kHexMode);
  }
  // The section number is 1-based, and RunStringsMode has already checked it against the section
  // count, so index *Section - 1 is in range.
  const SectionHeader& section = image.Sections[*request.Section - 1];
  return ReadSectionBodyBlock(
      file,
      {true, section.Name(),
       FreshLoadText(section.Value(HeaderField::SizeOfRawData), kSectionFieldClass),
       FreshLoadText(section.Value(HeaderField::PointerToRawData), kSectionFieldClass), kHexMode});
}

// As the application's error report shows an error: a full stop added when the text lacks one.
std::string ErrorReportText(std::string text) {
  // For example, "Read failed" becomes "Read failed.", "Read failed." is kept as it is, and an
  // empty text becomes ".".
  if (!text.ends_with('.')) text += '.';
  return text;
}

}  // namespace

int RunStringsMode(const std::vector<std::string>& arguments, const LineSink& out,
                   const LineSink& err) {
  const auto fail = [&err](int status, const std::string& message) {
    err(message + "\n");
    return status;
  };
  const std::optional<StringsRequest> request = ParseArguments(arguments);
  if (!request) {
    err(DumpUsage());
    return kExitUsage;
  }
  std::string reason;
  const auto file = OpenFileReadOnly(ArgumentPath(request->Path), &reason);
  if (!file) return fail(kExitUsage, OpenFailureText(request->Path, reason));
  const ReadResult loaded = ReadImage(*file);
  // An outcome that does not keep the file open ends the run with status 1, and the loader's
  // messages are written one per line.
  if (!KeepsFileOpen(loaded.Outcome)) {
    for (const UserMessage& message : loaded.Messages) err(message.Text + "\n");
    return kExitRefused;
  }
  // Only a full PE load has sections and an entry point, so any other kept outcome is refused
  // below.
  const bool isPe = loaded.Outcome == LoadOutcome::Loaded;
  if (request->Section) {
    // Without a PE header there are no section pages, and the view button says so.
    if (!isPe) return fail(kExitRefused, "No Section header!");
    if (*request->Section > loaded.Image.Sections.size()) {
      return fail(kExitUsage, "zentara-dump: " + request->Path + " has no section " +
                                  std::to_string(*request->Section));
    }
  } else if (!isPe) {
    return fail(kExitRefused, "zentara-dump: " + request->Path + " has no entry point");
  }

  try {
    HexBlock block = ReadRequestedBlock(*file, loaded.Image, *request);
    if (block.Refusal) return fail(kExitRefused, block.Refusal->Text);
    HexDocument view;
    ShowBlock(view, std::move(block.Block));
    // The lines stream out while the scan gives back the memory of what it has read.
    ExtractStrings(view.Bytes(), request->Kind, out,
                   ReleasingScannedBytes(*view.Block(), view.Bytes().size(), {}));
    // The short read is found only after the strings were streamed, so lines may already have gone
    // to out when status 2 is returned.
    if (view.TrimToFile()) {
      return fail(kExitUsage,
                  "zentara-dump: " + request->Path + " was cut short while it was read");
    }
  } catch (const ApplicationError& error) {
    return fail(kExitRefused, ErrorReportText(error.what()));
  }
  return kExitShown;
}

int RunStringsMode(const std::vector<std::string>& arguments) {
  OutputStream out(StandardStream::Output, "standard output");
  const auto toStderr = [](std::string_view text) { WriteStandard(StandardStream::Error, text); };
  const int status =
      RunStringsMode(arguments, [&out](std::string_view text) { out.Write(text); }, toStderr);
  // A failed write on standard output turns any status into 2, with the failure's text on standard
  // error.
  if (const auto failure = out.Finish()) {
    toStderr(*failure + "\n");
    return kExitUsage;
  }
  return status;
}

}  // namespace zentara
