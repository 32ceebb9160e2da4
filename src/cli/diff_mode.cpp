#include "cli/diff_mode.h"

#include <cstdio>

#include "cli/dump_usage.h"
#include "cli/json_writer.h"
#include "cli/program_arguments.h"
#include "image/open_file.h"
#include "image/reader.h"
#include "report/latin1.h"

namespace zentara {
namespace {

constexpr int kExitEqual = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitError = 2;

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

std::string ValueText(const ReportValue& value) {
  switch (value.kind) {
    case ReportValue::Kind::Number:
      return value.base == ReportValue::Base::Decimal ? std::to_string(value.number)
                                                      : Hex(value.number);
    case ReportValue::Kind::Text:
      return value.text;
    case ReportValue::Kind::Bytes:
      return Latin1ToUtf8(value.text);
    case ReportValue::Kind::Flag:
      return value.number != 0 ? "yes" : "no";
    case ReportValue::Kind::Absent:
      break;
  }
  return "-";
}

void WriteValue(JsonWriter& json, const ReportValue& value) {
  switch (value.kind) {
    case ReportValue::Kind::Number:
      json.Number(value.number);
      return;
    case ReportValue::Kind::Text:
      json.Text(value.text);
      return;
    case ReportValue::Kind::Bytes:
      json.Bytes(value.text);
      return;
    case ReportValue::Kind::Flag:
      json.Bool(value.number != 0);
      return;
    case ReportValue::Kind::Absent:
      break;
  }
  json.Null();
}

const char* KindText(DifferenceKind kind) {
  switch (kind) {
    case DifferenceKind::Changed:
      return "changed";
    case DifferenceKind::OnlyInA:
      return "only in A";
    case DifferenceKind::OnlyInB:
      return "only in B";
  }
  return "";
}

void Write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

std::string DiffText(const std::string& pathA, const std::string& pathB,
                     const std::vector<Difference>& differences) {
  std::string out = "A: " + pathA + "\nB: " + pathB + "\n";
  for (const Difference& difference : differences) {
    out += Latin1ToUtf8(PathText(difference.Path)) + ": ";
    if (difference.Body) {
      out += std::to_string(difference.Body->DifferingBytes) + " bytes differ, first at +" +
             Hex(difference.Body->First) + ", last at +" + Hex(difference.Body->Last) +
             " (raw data at " + ValueText(difference.A) + " in A, " + ValueText(difference.B) +
             " in B)";
    } else if (difference.Kind == DifferenceKind::Changed) {
      out += ValueText(difference.A) + " -> " + ValueText(difference.B);
    } else {
      out += KindText(difference.Kind);
    }
    out += "\n";
  }
  out += differences.empty() ? "No differences\n"
         : differences.size() == 1
             ? "1 difference\n"
             : std::to_string(differences.size()) + " differences\n";
  return out;
}

std::string DiffJson(const std::vector<Difference>& differences) {
  std::string out;
  for (const Difference& difference : differences) {
    JsonWriter json(out);
    json.BeginObject();
    json.Key("path");
    json.BeginArray();
    for (const DifferenceStep& step : difference.Path) json.Bytes(step.Key);
    json.EndArray();
    json.Key("kind");
    json.Text(KindText(difference.Kind));
    json.Key("a");
    WriteValue(json, difference.A);
    json.Key("b");
    WriteValue(json, difference.B);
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
    if (!optionsEnded && argument == "--diff") continue;
    if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument.starts_with("-") && argument != "-") {
      Write(stderr, "zentara-dump: unknown option " + argument + "\n" + DumpUsage());
      return kExitError;
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2) {
    Write(stderr, "zentara-dump: --diff compares two files\n" + DumpUsage());
    return kExitError;
  }
  const auto fileA = OpenFileReadOnly(ArgumentPath(paths[0]));
  if (!fileA) {
    Write(stderr, "Can't open file " + paths[0] + "\n");
    return kExitError;
  }
  const auto fileB = OpenFileReadOnly(ArgumentPath(paths[1]));
  if (!fileB) {
    Write(stderr, "Can't open file " + paths[1] + "\n");
    return kExitError;
  }
  const std::vector<Difference> differences =
      CompareImages(ReadImage(*fileA), *fileA, ReadImage(*fileB), *fileB);
  Write(stdout, json ? DiffJson(differences) : DiffText(paths[0], paths[1], differences));
  return differences.empty() ? kExitEqual : kExitDiffer;
}

}  // namespace zentara
