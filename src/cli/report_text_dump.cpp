/*
 * Turns a tree of report sections into indented plain text appended to the caller's string.
 * PrintReportText starts ReportPrinter at indent zero. Section writes a heading, then fields as
 * caption and value lines, then tables, then nested sections one step deeper, then any stop
 * reason. Tables size each column to its widest cell before any row is written, and a row's detail
 * sections print beneath it. The printer calls chunks_.Pass after each section and after each
 * table row.
 */
#include <algorithm>
#include <vector>

#include "cli/report_dump.h"
#include "report/report_text.h"

namespace zentara {
namespace {

// As the header pages of the dump: values start in the same column.
constexpr std::size_t kIndentStep = 2;
constexpr const char* kColumnGap = "  ";

class ReportPrinter {
 public:
  ReportPrinter(std::string& out, OutputChunks& chunks) : out_(out), chunks_(chunks) {}

  // A top-level heading gets a blank line before it and no indent, while a nested heading is
  // indented instead. Fields, tables and subsections all sit kIndentStep deeper than their
  // heading.
  void Section(const ReportSection& section, std::size_t indent) {
    const std::string heading = "[" + section.Title + "]\n";
    if (indent == 0) {
      out_ += "\n" + heading;
    } else {
      out_.append(indent, ' ');
      out_ += heading;
    }
    const std::size_t inner = indent + kIndentStep;
    for (const ReportField& field : section.Fields) {
      Line(inner, field.Label + ":", ReportValueText(field.Value));
    }
    for (const ReportTable& table : section.Tables) Table(table, inner);
    for (const ReportSection& subsection : section.Sections) Section(subsection, inner);
    if (section.Stopped) Line(inner, "Stopped:", ReportStopText(*section.Stopped));
    chunks_.Pass();
  }

 private:
  void Line(std::size_t indent, const std::string& caption, const std::string& value) {
    std::string line(indent, ' ');
    line += caption;
    // The caption is padded so the value starts at column indent + kCaptionWidth - kIndentStep. A
    // caption that already reaches that column keeps one blank after it instead, so caption and
    // value never touch.
    line.resize(std::max(line.size() + 1, indent + kCaptionWidth - kIndentStep), ' ');
    out_ += line + value + "\n";
  }

  void Table(const ReportTable& table, std::size_t indent) {
    out_.append(indent, ' ');
    out_ += table.Label + "\n";
    // The file-offset column appears only if at least one row has an offset, and rows without one
    // show "-" in it.
    const bool withOffsets = std::any_of(table.Rows.begin(), table.Rows.end(),
                                         [](const ReportRow& row) { return row.FileOffset; });
    std::vector<std::string> captions;
    for (const ReportColumn& column : table.Columns) captions.push_back(column.Label);
    if (withOffsets) captions.emplace_back(kFileOffsetCaption);

    // Every column as wide as its widest cell; the texts are made again when printed, which
    // costs less than holding a large table's texts twice.
    std::vector<std::size_t> widths;
    for (const std::string& caption : captions) widths.push_back(TextWidth(caption));
    for (const ReportRow& row : table.Rows) {
      // Cells past the table's columns are neither measured nor printed. The offset column keeps
      // its caption's width, which does no harm because it is always last and last cells are not
      // padded.
      for (std::size_t i = 0; i < row.Cells.size() && i < table.Columns.size(); ++i) {
        widths[i] = std::max(widths[i], TextWidth(ReportValueText(row.Cells[i])));
      }
    }
    const std::size_t cellIndent = indent + kIndentStep;
    TableLine(cellIndent, captions, widths);
    std::vector<std::string> cells;
    for (const ReportRow& row : table.Rows) {
      cells.clear();
      for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        cells.push_back(i < row.Cells.size() ? ReportValueText(row.Cells[i]) : "-");
      }
      if (withOffsets) cells.push_back(row.FileOffset ? FileOffsetText(*row.FileOffset) : "-");
      TableLine(cellIndent, cells, widths);
      // Detail sections are indented one step past the row's cells, so they read as belonging to
      // that row.
      for (const ReportSection& detail : row.Details) Section(detail, cellIndent + kIndentStep);
      chunks_.Pass();
    }
  }

  // Cells padded to their column's width, the last one not, so no line ends in blanks.
  void TableLine(std::size_t indent, const std::vector<std::string>& cells,
                 const std::vector<std::size_t>& widths) {
    out_.append(indent, ' ');
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_ += cells[i];
      if (i + 1 == cells.size()) break;
      // The min keeps the count from wrapping when a cell is wider than the width found for its
      // column.
      out_.append(widths[i] - std::min(widths[i], TextWidth(cells[i])), ' ');
      out_ += kColumnGap;
    }
    out_ += "\n";
  }

  std::string& out_;
  OutputChunks& chunks_;
};

}  // namespace

void PrintReportText(const ReportSection& section, std::string& out, OutputChunks& chunks) {
  ReportPrinter(out, chunks).Section(section, 0);
}

}  // namespace zentara
