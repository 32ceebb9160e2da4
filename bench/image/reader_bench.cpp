/*
 * Times ReadImage on one large synthetic PE32+ image with Google Benchmark; the image is built
 * once before the loop, so each iteration measures reading and validation alone.
 */
#include <benchmark/benchmark.h>

#include "image/reader.h"
#include "support/pe_builder.h"

namespace {

using zentara::testing::PeBuilder;

// A real-shaped 64-bit DLL: 96 sections, every data directory set, a 64 KiB export directory.
std::vector<std::uint8_t> LargeImage() {
  PeBuilder pe = PeBuilder::Pe32Plus().Characteristics(0x2022).EntryPoint(0x1010);
  for (int i = 0; i < 96; ++i) pe.AddLaidOutSection(".s" + std::to_string(i), 0x11000, 0x10800);
  pe.Directory(0, 0x2000, 0x10000);
  // Entries 1 to 15 each get 0x100 bytes at 0x1000 * index + 0x10, e.g. index 3 at 0x3010, so with
  // entry 0 all 16 are set.
  for (int index = 1; index < 16; ++index) pe.Directory(index, 0x1000u * index + 0x10, 0x100);
  return pe.Build();
}

void BM_ReadAndValidate(benchmark::State& state) {
  const zentara::MemoryByteSource file(LargeImage());
  for (auto _ : state) {
    zentara::ReadResult result = zentara::ReadImage(file);
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(std::to_string(file.Size() >> 20) + " MiB image, 96 sections");
}
BENCHMARK(BM_ReadAndValidate);

}  // namespace
