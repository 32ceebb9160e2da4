/*
 * Compares two images both as trees of report sections and as raw section bodies, producing a flat
 * list of differences, each with a path of keyed steps. Sections, fields, tables and rows are
 * paired by keys made unique within each list. Comparer walks the paired trees recursively,
 * recording changed values and items that only one side has. CompareFiles reads and describes both
 * files, compares the descriptions, then compares the bytes of same-named sections piece by piece,
 * reporting progress and stopping when the progress callback asks. Digests are asked for only when
 * both files are within kDigestedComparisonLimit.
 */
#include "compare/comparison.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "compare/image_description.h"
#include "fields/field_text.h"

namespace zentara {
namespace {

using Path = std::vector<DifferenceStep>;

// Paths are copied rather than shared, so each recorded difference owns its full path. isRow marks
// a step that PathText prints in brackets.
Path With(const Path& path, std::string key, bool isRow = false) {
  Path longer = path;
  longer.push_back({std::move(key), isRow});
  return longer;
}

// A value as it stands in a row's identity.
std::string IdentityText(const ReportValue& value) {
  // Decimal numbers print in decimal and other numbers through HexDigits. Flags read "yes" or
  // "no", and an absent value yields empty text, which RowIdentity leaves out.
  switch (value.kind) {
    case ReportValue::Kind::Number:
      return value.base == ReportValue::Base::Decimal ? std::to_string(value.number)
                                                      : HexDigits(value.number, 1);
    case ReportValue::Kind::Text:
    case ReportValue::Kind::Bytes:
      return value.text;
    case ReportValue::Kind::Flag:
      return value.number != 0 ? "yes" : "no";
    case ReportValue::Kind::Absent:
      break;
  }
  return {};
}

// The keys of a list, a repeated key made unique by its occurrence: ".text", ".text#2".
template <typename Item, typename KeyOf>
std::vector<std::string> UniqueKeys(const std::vector<Item>& items, KeyOf keyOf) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  std::unordered_map<std::string, std::size_t> seen;
  for (const Item& item : items) {
    std::string key = keyOf(item);
    // seen counts the occurrences of each key so far, and the first occurrence keeps the bare key.
    // For example, [".text", ".data", ".text", ".text"] gives [".text", ".data", ".text#2",
    // ".text#3"]. Because repeats are numbered in list order, the nth repeat in A pairs with the
    // nth in B.
    const std::size_t occurrence = ++seen[key];
    if (occurrence > 1) key += "#" + std::to_string(occurrence);
    keys.push_back(std::move(key));
  }
  return keys;
}

// Pairs two lists by their keys through an index: each pair, then what only A has, in A's order,
// then what only B has, in B's order. The callbacks get positions in the lists and the key.
template <typename OnPair, typename OnOnlyInA, typename OnOnlyInB>
void MatchKeys(const std::vector<std::string>& keysA, const std::vector<std::string>& keysB,
               OnPair onPair, OnOnlyInA onlyInA, OnOnlyInB onlyInB) {
  // The index holds views into keysB, which must stay unchanged until matching ends.
  std::unordered_map<std::string_view, std::size_t> indexB;
  indexB.reserve(keysB.size());
  for (std::size_t i = 0; i < keysB.size(); ++i) indexB.emplace(keysB[i], i);
  std::vector<bool> matchedB(keysB.size(), false);
  // Pairs and A-only items are reported in one walk over A, interleaved in A's order. B-only items
  // follow once every A key has been looked up.
  for (std::size_t i = 0; i < keysA.size(); ++i) {
    const auto found = indexB.find(keysA[i]);
    if (found == indexB.end()) {
      onlyInA(i, keysA[i]);
    } else {
      matchedB[found->second] = true;
      onPair(i, found->second, keysA[i]);
    }
  }
  for (std::size_t i = 0; i < keysB.size(); ++i) {
    if (!matchedB[i]) onlyInB(i, keysB[i]);
  }
}

// The identity of a table's rows: the text of the cells that identify them, joined by "/".
std::string RowIdentity(const ReportTable& table, const ReportRow& row) {
  // Rows without an identity all get "#", which RowIdentities numbers "#", "#2", "#3", so they
  // pair up by position.
  std::string key;
  // For example, with identifying columns Name and Ordinal holding "foo" and decimal 5, the
  // identity is "foo/5". An empty identifying cell is skipped, so no stray "/" is left.
  for (std::size_t column = 0; column < table.Columns.size() && column < row.Cells.size(); ++column) {
    if (!table.Columns[column].IdentifiesRow) continue;
    const std::string part = IdentityText(row.Cells[column]);
    if (part.empty()) continue;
    if (!key.empty()) key += "/";
    key += part;
  }
  // Rows that nothing identifies are matched by position.
  return key.empty() ? std::string("#") : key;
}

// Appends differences to the vector it was given. Sections is the entry point and recurses through
// Section, Table and Row, each extending the path by the key of what it descends into.
class Comparer {
 public:
  explicit Comparer(std::vector<Difference>& out) : out_(out) {}

  void Sections(const std::vector<ReportSection>& a, const std::vector<ReportSection>& b,
                const Path& path) {
    const auto keyOf = [](const ReportSection& section) { return section.Key; };
    MatchKeys(
        UniqueKeys(a, keyOf), UniqueKeys(b, keyOf),
        [&](std::size_t i, std::size_t j, const std::string& key) {
          Section(a[i], b[j], With(path, key));
        },
        [&](std::size_t, const std::string& key) {
          // A section that one side lacks is recorded as one difference with its key as the value,
          // and its contents are not listed.
          Add(With(path, key), DifferenceKind::OnlyInA, ReportValue::Text(key), {});
        },
        [&](std::size_t, const std::string& key) {
          Add(With(path, key), DifferenceKind::OnlyInB, {}, ReportValue::Text(key));
        });
  }

 private:
  void Section(const ReportSection& a, const ReportSection& b, const Path& path) {
    const auto fieldKey = [](const ReportField& field) { return field.Key; };
    MatchKeys(
        UniqueKeys(a.Fields, fieldKey), UniqueKeys(b.Fields, fieldKey),
        [&](std::size_t i, std::size_t j, const std::string& key) {
          const ReportField& x = a.Fields[i];
          const ReportField& y = b.Fields[j];
          // Equal fields add nothing, and a changed field records both values and both file
          // offsets.
          if (x.Value == y.Value) return;
          Add(With(path, key), DifferenceKind::Changed, x.Value, y.Value, x.FileOffset,
              y.FileOffset);
        },
        [&](std::size_t i, const std::string& key) {
          Add(With(path, key), DifferenceKind::OnlyInA, a.Fields[i].Value, {}, a.Fields[i].FileOffset);
        },
        [&](std::size_t j, const std::string& key) {
          Add(With(path, key), DifferenceKind::OnlyInB, {}, b.Fields[j].Value, std::nullopt,
              b.Fields[j].FileOffset);
        });
    const auto tableKey = [](const ReportTable& table) { return table.Key; };
    // When a table's key equals the last step of the path, the path is reused so the step is not
    // doubled. For example, the row path becomes "imports[x]" rather than "imports.imports[x]".
    MatchKeys(
        UniqueKeys(a.Tables, tableKey), UniqueKeys(b.Tables, tableKey),
        [&](std::size_t i, std::size_t j, const std::string& key) {
          // A table that is all its report holds needs no key of its own in the path.
          Table(a.Tables[i], b.Tables[j], !path.empty() && key == path.back().Key ? path : With(path, key));
        },
        [&](std::size_t, const std::string& key) {
          Add(With(path, key), DifferenceKind::OnlyInA, ReportValue::Text(key), {});
        },
        [&](std::size_t, const std::string& key) {
          Add(With(path, key), DifferenceKind::OnlyInB, {}, ReportValue::Text(key));
        });
    // Subsections are matched under this section's path, and Sections adds each one's key.
    Sections(a.Sections, b.Sections, path);
    const ReportValue stopA = StopValue(a.Stopped);
    const ReportValue stopB = StopValue(b.Stopped);
    // A stop reason that appears, vanishes or changes shows as one change at the step "stopped".
    if (stopA != stopB) Add(With(path, "stopped"), DifferenceKind::Changed, stopA, stopB);
  }

  static ReportValue StopValue(const std::optional<ReportStop>& stop) {
    return stop ? ReportValue::Text(stop->Reason) : ReportValue::Absent();
  }

  void Table(const ReportTable& a, const ReportTable& b, const Path& path) {
    MatchKeys(
        RowIdentities(a), RowIdentities(b),
        [&](std::size_t i, std::size_t j, const std::string& key) {
          Row(a, a.Rows[i], b, b.Rows[j], With(path, key, true));
        },
        [&](std::size_t i, const std::string& key) {
          // A row that one side lacks carries its identity as a Bytes value, along with its own
          // file offset.
          Add(With(path, key, true), DifferenceKind::OnlyInA, ReportValue::Bytes(key), {},
              a.Rows[i].FileOffset);
        },
        [&](std::size_t j, const std::string& key) {
          Add(With(path, key, true), DifferenceKind::OnlyInB, {}, ReportValue::Bytes(key),
              std::nullopt, b.Rows[j].FileOffset);
        });
  }

  void Row(const ReportTable& tableA, const ReportRow& a, const ReportTable& tableB,
           const ReportRow& b, const Path& path) {
    // Columns are matched by key rather than position, so reordered columns still compare cell by
    // cell. A cell missing from a short row reads as absent.
    for (std::size_t i = 0; i < tableA.Columns.size(); ++i) {
      const ReportColumn& column = tableA.Columns[i];
      const auto other = std::find_if(tableB.Columns.begin(), tableB.Columns.end(),
                                      [&](const ReportColumn& c) { return c.Key == column.Key; });
      const std::size_t j = static_cast<std::size_t>(other - tableB.Columns.begin());
      const ReportValue x = i < a.Cells.size() ? a.Cells[i] : ReportValue::Absent();
      const ReportValue y = j < b.Cells.size() ? b.Cells[j] : ReportValue::Absent();
      // A changed cell records the file offsets of the rows, not of the cell.
      if (x != y) Add(With(path, column.Key), DifferenceKind::Changed, x, y, a.FileOffset, b.FileOffset);
    }
    Sections(a.Details, b.Details, path);
  }

  void Add(Path path, DifferenceKind kind, ReportValue a, ReportValue b,
           std::optional<std::uint64_t> offsetA = std::nullopt,
           std::optional<std::uint64_t> offsetB = std::nullopt) {
    // The trailing empty member is the body difference, which only CompareSectionBodies fills.
    out_.push_back({std::move(path), kind, std::move(a), std::move(b), offsetA, offsetB, {}});
  }

  std::vector<Difference>& out_;
};

// The files' digests are compared only when both are at most kDigestedComparisonLimit bytes.
bool Digested(const ByteSource& fileA, const ByteSource& fileB) {
  return fileA.Size() <= kDigestedComparisonLimit && fileB.Size() <= kDigestedComparisonLimit;
}

// Bodies are compared a piece at a time, so a section of gigabytes never sits in memory.
constexpr std::size_t kBodyPiece = std::size_t{1} << 20;

struct Body {
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;  // as far as the file holds it
};

// Clips the raw size to what the file holds. For example, offset 0x400 with SizeOfRawData 0x1000
// in a 0x800-byte file gives size 0x400, and an offset at or past the end gives size 0.
Body BodyOf(const SectionHeader& header, const ByteSource& file) {
  const std::uint64_t offset = header.Value(HeaderField::PointerToRawData);
  const std::uint64_t size = header.Value(HeaderField::SizeOfRawData);
  const std::uint64_t fileSize = file.Size();
  if (offset >= fileSize) return {offset, 0};
  return {offset, std::min(size, fileSize - offset)};
}

// Counts the body bytes compared for the progress, and says whether to go on.
class BodyProgress {
 public:
  BodyProgress(const JobProgress& progress, std::uint64_t total)
      : progress_(progress), total_(total) {}

  // done_ is cumulative, so the callback always sees the total progress. Once it returns false the
  // comparison stays stopped, and with no callback nothing stops it.
  bool Advance(std::uint64_t count) {
    done_ += count;
    if (progress_ && !progress_(done_, total_)) stopped_ = true;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  // Held by reference, so the JobProgress must outlive this object.
  const JobProgress& progress_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  bool stopped_ = false;
};

// Nothing when the bodies are equal. Each body is read once; a section cannot ask for more than
// the file holds, so the work is bounded by the section count times the file's size. A stop asked
// for by the progress ends the work after the piece it was told of.
std::optional<BodyDifference> CompareBodies(const ByteSource& fileA, Body a, const ByteSource& fileB,
                                            Body b, BodyProgress& progress) {
  BodyDifference difference;
  bool differs = false;
  // note sets First only on its first call, and moves Last and the count on every call.
  const auto note = [&](std::uint64_t position, std::uint64_t count) {
    if (!differs) difference.First = position;
    differs = true;
    difference.Last = position + count - 1;
    difference.DifferingBytes += count;
  };
  // Bytes are compared only over the shorter body's length. Each piece holds at most kBodyPiece
  // bytes and no more than that common length.
  const std::uint64_t common = std::min(a.Size, b.Size);
  std::vector<std::uint8_t> pieceA(static_cast<std::size_t>(std::min<std::uint64_t>(common, kBodyPiece)));
  std::vector<std::uint8_t> pieceB(pieceA.size());
  for (std::uint64_t done = 0; done < common;) {
    // Where both files have a hole, both read as zeros: nothing there is read.
    const std::uint64_t holeEnd = std::min({fileA.DataFrom(a.Offset + done) - a.Offset,
                                            fileB.DataFrom(b.Offset + done) - b.Offset, common});
    // holeEnd is the nearer of the two positions DataFrom gives, each made relative to its body
    // and capped at common. The span before it is skipped but still counted toward progress, so
    // done reaches common and matches the total.
    if (holeEnd > done) {
      // A stop also returns nothing, so callers tell it apart from equal bodies by asking
      // progress.Stopped().
      if (!progress.Advance(holeEnd - done)) return std::nullopt;
      done = holeEnd;
      continue;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(common - done, kBodyPiece));
    const std::size_t readA = fileA.ReadAt(a.Offset + done, std::span(pieceA.data(), count));
    const std::size_t readB = fileB.ReadAt(b.Offset + done, std::span(pieceB.data(), count));
    // A file cut short while it was read: what is missing counts as zeros.
    std::fill(pieceA.begin() + static_cast<std::ptrdiff_t>(readA), pieceA.begin() + static_cast<std::ptrdiff_t>(count), 0);
    std::fill(pieceB.begin() + static_cast<std::ptrdiff_t>(readB), pieceB.begin() + static_cast<std::ptrdiff_t>(count), 0);
    // memcmp spots a differing piece quickly, and only then are the bytes walked one by one, so
    // DifferingBytes counts each differing byte.
    if (std::memcmp(pieceA.data(), pieceB.data(), count) != 0) {
      for (std::size_t i = 0; i < count; ++i) {
        if (pieceA[i] != pieceB[i]) note(done + i, 1);
      }
    }
    done += count;
    if (!progress.Advance(count)) return std::nullopt;
  }
  const std::uint64_t longer = std::max(a.Size, b.Size);
  // For example, bodies of 10 and 14 bytes whose first 10 bytes are equal give First 10, Last 13
  // and DifferingBytes 4.
  if (longer > common) note(common, longer - common);
  if (!differs) return std::nullopt;
  return difference;
}

// False when the progress stopped the comparison.
bool CompareSectionBodies(const LoadedImage& a, const ByteSource& fileA, const LoadedImage& b,
                          const ByteSource& fileB, const JobProgress& jobProgress,
                          std::vector<Difference>& out) {
  struct BodyPair {
    std::string Key;
    Body A;
    Body B;
  };
  std::vector<BodyPair> pairs;
  std::uint64_t total = 0;
  const auto nameOf = [](const SectionHeader& header) { return header.Name(); };
  // Sections pair by name, with repeats numbered as UniqueKeys does. total sums the common
  // lengths, which is the amount CompareBodies advances the progress by when it runs to the end.
  MatchKeys(
      UniqueKeys(a.Sections, nameOf), UniqueKeys(b.Sections, nameOf),
      [&](std::size_t i, std::size_t j, const std::string& key) {
        pairs.push_back({key, BodyOf(a.Sections[i], fileA), BodyOf(b.Sections[j], fileB)});
        total += std::min(pairs.back().A.Size, pairs.back().B.Size);
      },
      // A section that only one file has is told by the comparison of the section tables.
      [](std::size_t, const std::string&) {}, [](std::size_t, const std::string&) {});
  BodyProgress progress(jobProgress, total);
  for (const BodyPair& pair : pairs) {
    const auto body = CompareBodies(fileA, pair.A, fileB, pair.B, progress);
    if (progress.Stopped()) return false;
    if (!body) continue;
    // The path reads "sections[name].body", and the values are the two bodies' file offsets in
    // hexadecimal.
    out.push_back({{{"sections", false}, {pair.Key, true}, {"body", false}},
                   DifferenceKind::Changed,
                   ReportValue::Hex(pair.A.Offset),
                   ReportValue::Hex(pair.B.Offset),
                   pair.A.Offset,
                   pair.B.Offset,
                   body});
  }
  return true;
}

}  // namespace

std::vector<Difference> CompareDescriptions(const std::vector<ReportSection>& a,
                                            const std::vector<ReportSection>& b) {
  std::vector<Difference> differences;
  Comparer(differences).Sections(a, b, {});
  return differences;
}

std::vector<Difference> CompareImages(const ReadResult& resultA, const ByteSource& fileA,
                                      const ReadResult& resultB, const ByteSource& fileB) {
  // Both descriptions use the same digest choice, so digest fields either pair up or are absent on
  // both sides.
  const bool digests = Digested(fileA, fileB);
  std::vector<Difference> differences = CompareDescriptions(DescribeImage(resultA, fileA, digests),
                                                            DescribeImage(resultB, fileB, digests));
  // With an empty progress nothing can stop the body comparison, so its result is not needed.
  CompareSectionBodies(resultA.Image, fileA, resultB.Image, fileB, {}, differences);
  return differences;
}

ImageComparison CompareFiles(const ByteSource& fileA, const ByteSource& fileB,
                             const JobProgress& progress) {
  const ReadResult resultA = ReadImage(fileA);
  const ReadResult resultB = ReadImage(fileB);
  const bool digests = Digested(fileA, fileB);
  ImageComparison comparison;
  comparison.DescriptionA = DescribeImage(resultA, fileA, digests);
  comparison.Differences =
      CompareDescriptions(comparison.DescriptionA, DescribeImage(resultB, fileB, digests));
  // Complete is false when the progress stopped the body comparison, and the differences found
  // before the stop remain.
  comparison.Complete = CompareSectionBodies(resultA.Image, fileA, resultB.Image, fileB, progress,
                                             comparison.Differences);
  return comparison;
}

std::vector<std::string> RowIdentities(const ReportTable& table) {
  return UniqueKeys(table.Rows, [&](const ReportRow& row) { return RowIdentity(table, row); });
}

// For example, the steps "sections", row ".text" and "body" give "sections[.text].body". Row steps
// get brackets and no dot, and other steps get a dot unless they come first.
std::string PathText(const std::vector<DifferenceStep>& path) {
  std::string text;
  for (const DifferenceStep& step : path) {
    if (step.IsRow) {
      text += "[" + step.Key + "]";
    } else {
      if (!text.empty()) text += ".";
      text += step.Key;
    }
  }
  return text;
}

}  // namespace zentara
