#pragma once

#include <string>

#include "compare/comparison.h"

namespace zentara {

// How a difference is named where it is told: "changed", "only in A", "only in B".
const char* DifferenceKindText(DifferenceKind kind);

// A value of a difference as text (UTF-8): numbers in hexadecimal read best without leading zeros.
std::string DifferenceValueText(const ReportValue& value);

// What a section body's difference comes to: how many bytes differ, and where.
std::string BodyDifferenceText(const BodyDifference& body);

}  // namespace zentara
