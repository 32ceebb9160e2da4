#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/byte_source.h"
#include "image/reader.h"
#include "jobs/job.h"
#include "report/report.h"

namespace zentara {

// One step of the way to a difference: a key (a report, a table, a field) or the identity of a
// row, as the rows' identifying cells spell it ("KERNEL32.dll", ".text#2" for a second ".text").
struct DifferenceStep {
  std::string Key;
  bool IsRow = false;
};

enum class DifferenceKind : std::uint8_t { Changed, OnlyInA, OnlyInB };

// How the bytes of a section differ: the count of differing bytes (a body longer than the other
// counts its surplus as differing) and the first and last differing positions from the start of
// the bodies.
struct BodyDifference {
  std::uint64_t DifferingBytes = 0;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

struct Difference {
  std::vector<DifferenceStep> Path;
  DifferenceKind Kind = DifferenceKind::Changed;
  // The value in each file; a row only in one file has its identity as the value there.
  ReportValue A;
  ReportValue B;
  // Where the value lies in each file, when it does.
  std::optional<std::uint64_t> OffsetA;
  std::optional<std::uint64_t> OffsetB;
  std::optional<BodyDifference> Body;  // for a section body
};

// Every difference between two descriptions, reports matched by key and rows by the columns that
// identify them (through an index, so large lists cost linear time). Reports, fields and rows come
// in the order of A, then what only B has.
std::vector<Difference> CompareDescriptions(const std::vector<ReportSection>& a,
                                            const std::vector<ReportSection>& b);

// Beyond this size a file's digests (the hashes report, which reads every byte) are left out of a
// comparison: they would cost more than the rest of it, and the section bodies and the fields
// already tell where two files differ.
inline constexpr std::uint64_t kDigestedComparisonLimit = std::uint64_t{256} << 20;

// Two files compared as the dump tells them: every difference of their descriptions, then, for each
// section that both have, whether its body (its raw data in the file) differs. Where both files
// have a hole (a sparse file), their bodies are equal without being read.
std::vector<Difference> CompareImages(const ReadResult& resultA, const ByteSource& fileA,
                                      const ReadResult& resultB, const ByteSource& fileB);

// Two files read and compared as CompareImages does, keeping A's description, into which the
// differences' paths lead. The progress counts the bytes of the section bodies compared; once it
// returns false the comparison stops and Complete is false.
struct ImageComparison {
  std::vector<ReportSection> DescriptionA;
  std::vector<Difference> Differences;
  bool Complete = true;
};
ImageComparison CompareFiles(const ByteSource& fileA, const ByteSource& fileB,
                             const JobProgress& progress);

// The identities of a table's rows as a difference's path spells them, in the table's order.
std::vector<std::string> RowIdentities(const ReportTable& table);

// A difference's path as one line of text: keys joined by ".", row identities in brackets,
// as in imports[KERNEL32.dll].functions[CreateFileW].
std::string PathText(const std::vector<DifferenceStep>& path);

}  // namespace zentara
