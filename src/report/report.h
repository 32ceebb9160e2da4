#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentara {

// What the program tells about one part of an image beyond the fixed header pages (a directory,
// the rich header, the hashes...), as one tree that every consumer walks: the dump prints it as
// text and as JSON, the main window shows it as a page, and the comparison matches two of them.
// A reader never formats; it describes what it read in these terms, once.

// One value. Numbers keep their full 64 bits and say how a person reads them (an address in
// hexadecimal, a count in decimal). Text is the program's own (UTF-8); Bytes were taken from the
// file and are shown byte by byte (Latin-1 in the window, code points in JSON).
struct ReportValue {
  enum class Kind : std::uint8_t { Absent, Number, Text, Bytes, Flag };
  enum class Base : std::uint8_t { Hexadecimal, Decimal };

  Kind kind = Kind::Absent;
  Base base = Base::Hexadecimal;
  std::uint64_t number = 0;
  std::string text;

  static ReportValue Absent() { return {}; }
  static ReportValue Hex(std::uint64_t value) { return {Kind::Number, Base::Hexadecimal, value, {}}; }
  static ReportValue Decimal(std::uint64_t value) { return {Kind::Number, Base::Decimal, value, {}}; }
  static ReportValue Text(std::string value) { return {Kind::Text, Base::Hexadecimal, 0, std::move(value)}; }
  static ReportValue Bytes(std::string value) { return {Kind::Bytes, Base::Hexadecimal, 0, std::move(value)}; }
  static ReportValue Flag(bool value) { return {Kind::Flag, Base::Hexadecimal, value ? 1u : 0u, {}}; }

  bool operator==(const ReportValue&) const = default;
};

// A named value: Key is the JSON key and the comparison's path element (the published name where
// the format has one, such as "TimeDateStamp"); Label is the caption on the page and in the text.
struct ReportField {
  std::string Key;
  std::string Label;
  ReportValue Value;
  // Where the value lies in the file, when it does: the window's hex view opens there.
  std::optional<std::uint64_t> FileOffset;
};

struct ReportColumn {
  std::string Key;
  std::string Label;
  // The columns that together tell one row from the others (a module's name, a function's
  // ordinal): the comparison matches rows by them instead of by position.
  bool IdentifiesRow = false;
};

struct ReportSection;

struct ReportRow {
  std::vector<ReportValue> Cells;  // one per column, in column order
  std::optional<std::uint64_t> FileOffset;
  // What belongs to this row alone (a debug entry's CodeView record, a module's functions).
  std::vector<ReportSection> Details;
};

struct ReportTable {
  std::string Key;
  std::string Label;
  std::vector<ReportColumn> Columns;
  std::vector<ReportRow> Rows;
};

// Where and why a walk ended before the data did: a directory outside the file, a count past its
// named limit, a chain that turned back on itself. What was read before it stays in the report.
struct ReportStop {
  std::string Reason;
  std::optional<std::uint64_t> FileOffset;
};

struct ReportSection {
  std::string Key;    // JSON key, e.g. "debug"
  std::string Title;  // page caption and text heading, e.g. "Debug Directory"
  std::vector<ReportField> Fields;
  std::vector<ReportTable> Tables;
  std::vector<ReportSection> Sections;
  std::optional<ReportStop> Stopped;
};

}  // namespace zentara
