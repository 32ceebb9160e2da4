#include "fields/save_copy.h"

#include <gtest/gtest.h>

#include <optional>

namespace zentara {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Bytes that differ from their neighbours, so a piece out of place shows.
std::vector<std::uint8_t> Content(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// A new file in memory that fails where the test says.
struct MemorySink final : ByteSink {
  std::vector<std::uint8_t> Bytes;
  int Appends = 0;
  std::optional<int> FailingAppend;  // 1-based
  bool FlushFails = false;
  bool Flushed = false;

  std::optional<std::string> Append(std::span<const std::uint8_t> bytes) override {
    if (++Appends == FailingAppend) return "No space left on device";
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return std::nullopt;
  }
  std::optional<std::string> Flush() override {
    if (FlushFails) return "Input/output error";
    Flushed = true;
    return std::nullopt;
  }
};

// A file whose reads stop short of the size it states, as a file cut short under a reader.
struct ShortSource final : ByteSource {
  MemoryByteSource Content;
  std::uint64_t Stated = 0;
  std::uint64_t Size() const override { return Stated; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    return Content.ReadAt(offset, out);
  }
  bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return false; }
  bool Flush() override { return true; }
};

const JobProgress kNeverCancelled = [](std::uint64_t, std::uint64_t) { return true; };

FieldWrite Write(std::uint64_t offset, std::vector<std::uint8_t> bytes) {
  return {"Field", "Page", offset, std::move(bytes)};
}

struct CopyCase {
  const char* Name;
  std::size_t Size;
  std::vector<FieldWrite> Writes;
  friend void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.Name; }
};

class WriteCopyCases : public ::testing::TestWithParam<CopyCase> {};

// The copy holds exactly what Save would leave in the file, and the file is left as it was.
TEST_P(WriteCopyCases, GivesTheBytesSaveWouldWrite) {
  const std::vector<std::uint8_t> original = Content(GetParam().Size);
  const MemoryByteSource file(original);
  MemoryByteSource saved(original);
  ASSERT_EQ(ApplySave(saved, GetParam().Writes), SaveComplete());

  MemorySink sink;
  std::vector<std::uint64_t> reported;
  const CopyOutcome outcome =
      WriteCopy(file, GetParam().Writes, sink, "new.dll",
                [&](std::uint64_t done, std::uint64_t total) {
                  EXPECT_EQ(total, original.size());
                  reported.push_back(done);
                  return true;
                });
  EXPECT_EQ(outcome.Ending, CopyOutcome::End::Complete);
  EXPECT_TRUE(sink.Bytes == saved.Bytes());
  EXPECT_TRUE(sink.Flushed);
  EXPECT_TRUE(file.Bytes() == original);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), original.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteCopyCases,
    ::testing::Values(
        CopyCase{"Unedited", 2 * kMiB + kMiB / 2 + 3, {}},
        CopyCase{"Empty", 0, {}},
        CopyCase{"EditsAtTheEnds", 2 * kMiB + 5, {Write(0, {'Z', 'Q'}), Write(2 * kMiB + 4, {1})}},
        CopyCase{"AnEditAcrossPieces", 3 * kMiB, {Write(kMiB - 2, {1, 2, 3, 4})}},
        CopyCase{"OverlappingEditsLaterWins",
                 kMiB + 10,
                 {Write(kMiB - 1, {9, 9, 9, 9}), Write(kMiB, {5, 6})}}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.Name); });

struct StopCase {
  const char* Name;
  std::optional<int> FailingAppend;
  bool FlushFails;
  std::uint64_t ReadableSize;  // of a file that states 3 MiB
  std::optional<int> CancelAtReport;
  CopyOutcome Expected;
  std::size_t Written;  // bytes the sink took before the stop
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.Name; }
};

class WriteCopyStops : public ::testing::TestWithParam<StopCase> {};

// A copy that cannot go on says what failed with the system's reason, or that it was cancelled,
// and is never flushed: nothing of it is to be put in place.
TEST_P(WriteCopyStops, SayWhyAndFlushNothing) {
  const StopCase& c = GetParam();
  ShortSource file;
  file.Content = MemoryByteSource(Content(static_cast<std::size_t>(c.ReadableSize)));
  file.Stated = 3 * kMiB;
  MemorySink sink;
  sink.FailingAppend = c.FailingAppend;
  sink.FlushFails = c.FlushFails;
  int reports = 0;
  const CopyOutcome outcome = WriteCopy(file, {Write(4, {1})}, sink, "/t/new.dll",
                                        [&](std::uint64_t, std::uint64_t) {
                                          return ++reports != c.CancelAtReport;
                                        });
  EXPECT_EQ(outcome.Ending, c.Expected.Ending);
  EXPECT_EQ(outcome.Failure, c.Expected.Failure);
  EXPECT_EQ(sink.Bytes.size(), c.Written);
  EXPECT_FALSE(sink.Flushed);
}

using End = CopyOutcome::End;
INSTANTIATE_TEST_SUITE_P(
    Stops, WriteCopyStops,
    ::testing::Values(
        StopCase{"DiskFull",
                 2,
                 false,
                 3 * kMiB,
                 {},
                 {End::Failed, "could not write /t/new.dll: No space left on device"},
                 kMiB},
        StopCase{"FlushFails",
                 {},
                 true,
                 3 * kMiB,
                 {},
                 {End::Failed, "could not flush /t/new.dll to the disk: Input/output error"},
                 3 * kMiB},
        StopCase{"FileCutShort",
                 {},
                 false,
                 kMiB + 7,
                 {},
                 {End::Failed, "could not read the open file at file offset 0x100000"},
                 kMiB},
        StopCase{"Cancelled", {}, false, 3 * kMiB, 3, {End::Cancelled, {}}, 2 * kMiB}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zentara
