/*
 * Builds the exception-directory section from the function table. The machine's format picks the
 * layout. Each x64 entry becomes a row with a nested unwind-info section, which holds its unwind
 * codes and, for chained infos, a chain table. ARM64 entries show their flag, form and function
 * length. Any other machine gets a single line saying the table was not read. The reader's Stopped
 * reason is carried into the section.
 */
#include "directories/exceptions/exception_report.h"

#include <string>

#include "directories/exceptions/function_table.h"
#include "report/value_names.h"

namespace zentara {
namespace {

// An XMM register number takes precedence. Then the general register is named from its table, and
// a code with neither shows absent.
ReportValue RegisterName(const X64UnwindCode& code) {
  if (code.XmmRegister) return ReportValue::Text("XMM" + std::to_string(*code.XmmRegister));
  return code.Register ? NameOf(X64RegisterNames(), *code.Register) : ReportValue::Absent();
}

// Only the functions table identifies its rows by Begin RVA. The chain table passes false.
std::vector<ReportColumn> X64EntryColumns(bool identifiesRow) {
  return {{"BeginAddress", "Begin RVA", identifiesRow},
          {"EndAddress", "End RVA", false},
          {"UnwindInfoAddress", "Unwind Info RVA", false}};
}

// The row's position is the file offset of the 12-byte entry itself.
ReportRow X64EntryRow(const X64RuntimeFunction& entry) {
  return {{ReportValue::Hex(entry.BeginAddress), ReportValue::Hex(entry.EndAddress),
           ReportValue::Hex(entry.UnwindInfoAddress)},
          entry.FileOffset,
          {}};
}

ReportSection DescribeUnwindInfo(const LoadedImage& image, const X64UnwindInfo& info) {
  ReportSection section;
  section.Key = "unwind_info";
  section.Title = "Unwind Info";
  // The code treats a FrameRegister of 0 as no frame, and then shows no register name and no
  // scaled offset.
  const bool withFrame = info.FrameRegister != 0;
  // Nothing when there is no handler or when no section holds its RVA.
  const std::optional<std::uint64_t> handlerCode =
      info.ExceptionHandler ? RvaToFileOffset(image.SectionSpans, *info.ExceptionHandler)
                            : std::nullopt;
  section.Fields = {
      {"offset", "Offset",
       info.FileOffset ? ReportValue::Hex(*info.FileOffset) : ReportValue::Absent(),
       info.FileOffset},
      {"Version", "Version", ReportValue::Decimal(info.Version), std::nullopt},
      {"Flags", "Flags", ReportValue::Hex(info.Flags), std::nullopt},
      {"flag_names", "Flags Set", FlagNames(X64UnwindFlagNames(), info.Flags), std::nullopt},
      {"SizeOfProlog", "Prologue Size", ReportValue::Decimal(info.SizeOfProlog), std::nullopt},
      {"CountOfCodes", "Count of Codes", ReportValue::Decimal(info.CountOfCodes), std::nullopt},
      {"FrameRegister", "Frame Register", ReportValue::Decimal(info.FrameRegister), std::nullopt},
      {"frame_register", "Frame Register Name",
       withFrame ? NameOf(X64RegisterNames(), info.FrameRegister) : ReportValue::Absent(),
       std::nullopt},
      {"FrameOffset", "Frame Offset", ReportValue::Decimal(info.FrameOffset), std::nullopt},
      {"frame_offset", "Frame Offset in Bytes",
       withFrame ? ReportValue::Hex(std::uint32_t{info.FrameOffset} * kFrameOffsetScale)
                 : ReportValue::Absent(),
       std::nullopt},
      {"ExceptionHandler", "Handler RVA", OptionalHex(info.ExceptionHandler), handlerCode},
  };
  ReportTable codes{"codes",
                    "Unwind Codes",
                    {{"prologue_offset", "Prologue Offset", false},
                     {"operation", "Operation", false},
                     {"info", "Info", false},
                     {"register", "Register", false},
                     {"size", "Size", false},
                     {"offset", "Offset", false}},
                    {}};
  // Size and Offset show as absent for codes that do not carry them.
  for (const X64UnwindCode& code : info.Codes) {
    codes.Rows.push_back({{ReportValue::Decimal(code.PrologueOffset),
                           NameOf(X64UnwindOperationNames(), code.Operation),
                           ReportValue::Decimal(code.OperationInfo), RegisterName(code),
                           OptionalHex(code.Size), OptionalHex(code.Offset)},
                          code.FileOffset,
                          {}});
  }
  section.Tables.push_back(std::move(codes));
  // Shown only when HasChainedEntry finds the chained flag set. The table then lists whatever
  // links info.Chain holds.
  if (HasChainedEntry(info.Flags)) {
    ReportTable chain{"chain", "Chain", X64EntryColumns(false), {}};
    for (const X64RuntimeFunction& link : info.Chain) chain.Rows.push_back(X64EntryRow(link));
    section.Tables.push_back(std::move(chain));
  }
  section.Stopped = info.Stopped;
  return section;
}

// Flag values outside the three named forms show no form. The raw flag still appears in the Flag
// column.
ReportValue Arm64Form(std::uint8_t flag) {
  switch (flag) {
    case kArm64UnpackedFlag:
      return ReportValue::Text("unpacked");
    case kArm64PackedFlag:
      return ReportValue::Text("packed");
    case kArm64PackedFragmentFlag:
      return ReportValue::Text("packed fragment");
    default:
      return ReportValue::Absent();
  }
}

// Each function's unwind info is attached as a detail of its row, not as a separate table.
ReportTable X64Functions(const LoadedImage& image, const ExceptionTable& table) {
  ReportTable functions{"functions", "Functions", X64EntryColumns(true), {}};
  for (const X64Function& function : table.X64Functions) {
    ReportRow row = X64EntryRow(function.Entry);
    row.Details.push_back(DescribeUnwindInfo(image, function.Unwind));
    functions.Rows.push_back(std::move(row));
  }
  return functions;
}

ReportTable Arm64Functions(const ExceptionTable& table) {
  ReportTable functions{"functions",
                        "Functions",
                        {{"BeginAddress", "Begin RVA", true},
                         {"UnwindData", "Unwind Data", false},
                         {"flag", "Flag", false},
                         {"form", "Form", false},
                         {"function_length", "Function Length", false}},
                        {}};
  for (const Arm64Function& function : table.Arm64Functions) {
    functions.Rows.push_back(
        {{ReportValue::Hex(function.BeginAddress), ReportValue::Hex(function.UnwindData),
          ReportValue::Decimal(function.Flag()), Arm64Form(function.Flag()),
          OptionalHex(function.FunctionLength)},
         function.FileOffset,
         {}});
  }
  return functions;
}

}  // namespace

// Returns nothing only when the image has no exception directory entry.
std::optional<ReportSection> DescribeExceptions(const LoadedImage& image, const ByteSource& file) {
  const std::optional<ExceptionTable> table = ReadExceptionTable(image, file);
  if (!table) return std::nullopt;
  ReportSection section;
  section.Key = "exceptions";
  section.Title = "Exception Directory";
  const std::optional<std::uint64_t> offset = table->Place.FileOffset;
  section.Fields.push_back(
      {"offset", "Offset", offset ? ReportValue::Hex(*offset) : ReportValue::Absent(), offset});
  // The function count is the number of entries read, which can be below what Size holds when the
  // reader stopped early.
  switch (table->Format) {
    case FunctionTableFormat::X64:
      section.Fields.push_back({"format", "Format", ReportValue::Text("x64"), std::nullopt});
      section.Fields.push_back({"function_count", "Functions",
                                ReportValue::Decimal(table->X64Functions.size()), std::nullopt});
      section.Tables.push_back(X64Functions(image, *table));
      break;
    case FunctionTableFormat::Arm64:
      section.Fields.push_back({"format", "Format", ReportValue::Text("ARM64"), std::nullopt});
      section.Fields.push_back({"function_count", "Functions",
                                ReportValue::Decimal(table->Arm64Functions.size()), std::nullopt});
      section.Tables.push_back(Arm64Functions(*table));
      break;
    // The reader returns before reading any entry for this format, so only the format line and any
    // Stopped reason appear.
    case FunctionTableFormat::Unknown:
      section.Fields.push_back(
          {"format", "Format",
           ReportValue::Text("not read: function tables are read for x64 and ARM64 images only"),
           std::nullopt});
      break;
  }
  section.Stopped = table->Stopped;
  return section;
}

}  // namespace zentara
