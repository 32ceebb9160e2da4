/*
 * Turns the parts of a Difference into the words a reader sees: the kind's name, a value with
 * hexadecimal numbers shortened, and a section body's byte count with its first and last differing
 * positions.
 */
#include "compare/difference_text.h"

#include "fields/field_text.h"
#include "report/report_text.h"

namespace zentara {
namespace {

std::string ShortHex(std::uint64_t value) { return "0x" + HexDigits(value, 1); }

}  // namespace

const char* DifferenceKindText(DifferenceKind kind) {
  switch (kind) {
    case DifferenceKind::Changed:
      return "changed";
    case DifferenceKind::OnlyInA:
      return "only in A";
    case DifferenceKind::OnlyInB:
      return "only in B";
  }
  // Reached only for a value outside the three enumerators, as a cast can produce; the caller then
  // gets an empty string.
  return "";
}

std::string DifferenceValueText(const ReportValue& value) {
  if (value.kind == ReportValue::Kind::Number && value.base == ReportValue::Base::Hexadecimal) {
    return ShortHex(value.number);
  }
  return ReportValueText(value);
}

std::string BodyDifferenceText(const BodyDifference& body) {
  return std::to_string(body.DifferingBytes) + " bytes differ, first at +" + ShortHex(body.First) +
         ", last at +" + ShortHex(body.Last);
}

}  // namespace zentara
