/*
 * Writes a report section as nested JSON. WriteSection wraps WriteMembers in an object, and
 * WriteMembers emits fields, tables, subsections and finally the stop record, each under its key.
 * WriteTable writes one object per row and recurses into row details through WriteSection. chunks
 * is passed down so output can be handed on after every row.
 */
#include "cli/report_dump.h"

namespace zentara {

void WriteReportValue(const ReportValue& value, JsonWriter& json) {
  switch (value.kind) {
    case ReportValue::Kind::Absent:
      json.Null();
      return;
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
      // Any nonzero number is written as true.
      json.Bool(value.number != 0);
      return;
  }
}

namespace {

// Declared ahead because WriteSection and WriteMembers call each other.
void WriteMembers(const ReportSection& section, JsonWriter& json, OutputChunks& chunks);

void WriteSection(const ReportSection& section, JsonWriter& json, OutputChunks& chunks) {
  json.BeginObject();
  WriteMembers(section, json, chunks);
  json.EndObject();
}

void WriteTable(const ReportTable& table, JsonWriter& json, OutputChunks& chunks) {
  json.BeginArray();
  for (const ReportRow& row : table.Rows) {
    json.BeginObject();
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      json.Key(table.Columns[i].Key);
      // Columns beyond a row's cells are written as null, and cells beyond the column list are not
      // written.
      WriteReportValue(i < row.Cells.size() ? row.Cells[i] : ReportValue::Absent(), json);
    }
    if (row.FileOffset) {
      json.Key("file_offset");
      json.Number(*row.FileOffset);
    }
    for (const ReportSection& detail : row.Details) {
      json.Key(detail.Key);
      WriteSection(detail, json, chunks);
    }
    json.EndObject();
    chunks.Pass();
  }
  json.EndArray();
}

void WriteMembers(const ReportSection& section, JsonWriter& json, OutputChunks& chunks) {
  for (const ReportField& field : section.Fields) {
    json.Key(field.Key);
    WriteReportValue(field.Value, json);
  }
  for (const ReportTable& table : section.Tables) {
    json.Key(table.Key);
    WriteTable(table, json, chunks);
  }
  for (const ReportSection& subsection : section.Sections) {
    json.Key(subsection.Key);
    WriteSection(subsection, json, chunks);
  }
  if (section.Stopped) {
    json.Key("stopped");
    json.BeginObject();
    json.Key("reason");
    json.Text(section.Stopped->Reason);
    json.Key("file_offset");
    // The file_offset key is always present in "stopped", with null when no offset is known.
    if (section.Stopped->FileOffset) {
      json.Number(*section.Stopped->FileOffset);
    } else {
      json.Null();
    }
    json.EndObject();
  }
}

}  // namespace

void WriteReportJson(const ReportSection& section, JsonWriter& json, OutputChunks& chunks) {
  WriteSection(section, json, chunks);
}

}  // namespace zentara
