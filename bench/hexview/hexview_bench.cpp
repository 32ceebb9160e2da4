// Find and strings over a 256 MiB block of random bytes with embedded text.
#include <benchmark/benchmark.h>

#include "hexview/byte_find.h"
#include "hexview/strings_extract.h"
#include "hexview/text_search.h"
#include "text_block.h"

namespace zentara {
namespace {

constexpr std::size_t kBlockSize = std::size_t{256} << 20;

const std::vector<std::uint8_t>& Block() {
  static const std::vector<std::uint8_t> block = bench::RandomBlockWithText(kBlockSize);
  return block;
}

// A pattern that is not in the block: bytes taken from it, ending in a tab, which never occurs.
std::vector<std::uint8_t> AbsentPattern(std::size_t length) {
  std::vector<std::uint8_t> pattern(Block().begin() + 12345, Block().begin() + 12345 + length);
  pattern.back() = '\t';
  return pattern;
}

void SetBytesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlockSize));
}

void BM_FindHexBytes(benchmark::State& state) {
  const auto& block = Block();
  const auto pattern = AbsentPattern(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindHexBytes(block, pattern, 0));
  SetBytesProcessed(state);
}
BENCHMARK(BM_FindHexBytes)->Arg(1)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_FindText(benchmark::State& state) {
  const auto text = SearchTextBytes("GetProcAddressW");  // not in the block
  const bool ignoreCase = state.range(0) != 0;
  const auto& block = Block();
  for (auto _ : state) benchmark::DoNotOptimize(FindText(block, text, 0, ignoreCase));
  SetBytesProcessed(state);
}
BENCHMARK(BM_FindText)->ArgName("ignore_case")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Strings(benchmark::State& state) {
  const auto kind = static_cast<StringsKind>(state.range(0));
  const auto& block = Block();
  // The lines go where a pipe would take them; the GUI's own copy of them is not measured here.
  std::size_t written = 0;
  const LineSink sink = [&written](std::string_view text) { written += text.size(); };
  for (auto _ : state) ExtractStrings(block, kind, sink);
  benchmark::DoNotOptimize(written);
  SetBytesProcessed(state);
}
BENCHMARK(BM_Strings)
    ->ArgName("kind")
    ->Arg(static_cast<int>(StringsKind::Ascii))
    ->Arg(static_cast<int>(StringsKind::Unicode))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentara
