/*
 * Runs the dump tool's --diff mode. It reads the arguments, opens both files, compares their read
 * images and writes the differences to standard output as text or as JSON Lines. The exit code is
 * 0 for equal files and 1 for differing ones. It is 2 for a usage error, a file that fails to open
 * or output that fails to finish.
 */
#include "cli/diff_mode.h"

#include "cli/dump_usage.h"
#include "cli/json_writer.h"
#include "cli/open_failure.h"
#include "cli/output_stream.h"
#include "cli/report_dump.h"
#include "compare/difference_text.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "platform/program_arguments.h"
#include "platform/standard_output.h"
#include "report/latin1.h"

namespace zentara {
namespace {

constexpr int kExitEqual = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitError = 2;

void WriteError(const std::string& text) { WriteStandard(StandardStream::Error, text); }

}  // namespace

std::string DiffText(const std::string& pathA, const std::string& pathB,
                     const std::vector<Difference>& differences) {
  // The report opens with both paths as given on the command line.
  std::string out = "A: " + pathA + "\nB: " + pathB + "\n";
  for (const Difference& difference : differences) {
    // Path keys are Latin-1 text, converted so that the whole report is UTF-8.
    out += Latin1ToUtf8(PathText(difference.Path)) + ": ";
    // A section body difference says how its bytes differ and where each file's raw data lies,
    // instead of showing old -> new values.
    if (difference.Body) {
      out += BodyDifferenceText(*difference.Body) + " (raw data at " +
             DifferenceValueText(difference.A) + " in A, " + DifferenceValueText(difference.B) +
             " in B)";
    } else if (difference.Kind == DifferenceKind::Changed) {
      out += DifferenceValueText(difference.A) + " -> " + DifferenceValueText(difference.B);
    } else {
      out += DifferenceKindText(difference.Kind);
    }
    out += "\n";
  }
  // The count line reads "No differences", "1 difference" or, say, "3 differences".
  out += differences.empty() ? "No differences\n"
         : differences.size() == 1
             ? "1 difference\n"
             : std::to_string(differences.size()) + " differences\n";
  return out;
}

std::string DiffJson(const std::vector<Difference>& differences) {
  std::string out;
  for (const Difference& difference : differences) {
    // Each difference gets its own writer appending to out, so that every object is followed by
    // its own newline.
    JsonWriter json(out);
    json.BeginObject();
    json.Key("path");
    json.BeginArray();
    for (const DifferenceStep& step : difference.Path) json.Bytes(step.Key);
    json.EndArray();
    json.Key("kind");
    json.Text(DifferenceKindText(difference.Kind));
    json.Key("a");
    WriteReportValue(difference.A, json);
    json.Key("b");
    WriteReportValue(difference.B, json);
    if (difference.Body) {
      json.Key("differing_bytes");
      json.Number(difference.Body->DifferingBytes);
      json.Key("first");
      json.Number(difference.Body->First);
      json.Key("last");
      json.Number(difference.Body->Last);
    }
    json.EndObject();
    out.push_back('\n');
  }
  return out;
}

int RunDiffMode(const std::vector<std::string>& arguments) {
  bool json = false;
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // --diff itself is skipped anywhere before --, since it arrives with the other arguments.
    if (!optionsEnded && argument == "--diff") continue;
    if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && argument == "--") {
      // After --, every argument is a path, even one that starts with a dash.
      optionsEnded = true;
    } else if (!optionsEnded && argument.starts_with("-") && argument != "-") {
      WriteError("zentara-dump: unknown option " + argument + "\n" + DumpUsage());
      return kExitError;
    } else {
      paths.push_back(argument);
    }
  }
  // Any count of paths but two is a usage error, checked before either file is opened.
  if (paths.size() != 2) {
    WriteError("zentara-dump: --diff compares two files\n" + DumpUsage());
    return kExitError;
  }
  // Both opens share reason, so each failure is reported as soon as it happens.
  std::string reason;
  const auto fileA = OpenFileReadOnly(ArgumentPath(paths[0]), &reason);
  if (!fileA) {
    WriteError(OpenFailureText(paths[0], reason) + "\n");
    return kExitError;
  }
  const auto fileB = OpenFileReadOnly(ArgumentPath(paths[1]), &reason);
  if (!fileB) {
    WriteError(OpenFailureText(paths[1], reason) + "\n");
    return kExitError;
  }
  // Each read image is compared together with its file.
  const std::vector<Difference> differences =
      CompareImages(ReadImage(*fileA), *fileA, ReadImage(*fileB), *fileB);
  OutputStream out(StandardStream::Output, "standard output");
  out.Write(json ? DiffJson(differences) : DiffText(paths[0], paths[1], differences));
  // The output is checked only after everything is written. A failed finish gives exit 2 even when
  // the files differ.
  if (const auto failure = out.Finish()) {
    WriteError(*failure + "\n");
    return kExitError;
  }
  return differences.empty() ? kExitEqual : kExitDiffer;
}

}  // namespace zentara
