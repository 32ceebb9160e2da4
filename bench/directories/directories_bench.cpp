// The export and import lists of large directories, built in process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "directories/export_rows.h"
#include "directories/import_rows.h"
#include "directory_dlls.h"
#include "image/reader.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

// The image is read once, outside the loop. Each iteration collects every visited row into a fresh
// vector, so the vector's growth is timed too.
void ExportList(benchmark::State& state, std::uint32_t functions, std::uint32_t names) {
  const LoadedImage image = ReadImage(MemoryByteSource(bench::ExportDll(functions, names))).Image;
  for (auto _ : state) {
    std::vector<ExportRow> rows;
    VisitExportRows(image, [&](const ExportRow& row) { rows.push_back(row); });
    benchmark::DoNotOptimize(rows.data());
  }
  // Items are counted per entry point, not per name, so the named and unnamed runs compare per
  // function.
  state.SetItemsProcessed(state.iterations() * functions);
}

// The export page as it is built: the directory copy handed over, then cell texts for every row.
void ExportListWithCellTexts(benchmark::State& state) {
  const LoadedImage loaded = ReadImage(MemoryByteSource(bench::ExportDll(100000, 100000))).Image;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy of the loaded image is made with the timing paused, since TakeExportList is
    // given a non-const image. Only the list and its cell texts are measured.
    LoadedImage image = loaded;
    state.ResumeTiming();
    const auto list = TakeExportList(image);
    std::size_t characters = 0;
    for (const ExportRow& row : list->Rows) {
      // These are the four columns of the export page, for every row.
      for (const ExportColumn column :
           {ExportColumn::FunctionName, ExportColumn::EntryPointRva,
            ExportColumn::EntryPointFileOffset, ExportColumn::Ordinal}) {
        // Summing the text lengths makes every text's result used.
        characters += ExportCellText(row, column).size();
      }
    }
    benchmark::DoNotOptimize(characters);
  }
}

void LookupTable(benchmark::State& state, const ByteSource& file) {
  const LoadedImage image = ReadImage(file).Image;
  for (auto _ : state) {
    const ImportFunctionList list = ListImportFunctions(image, file, 0);
    // 65536 is the count both callers build the DLL with, so a shorter list means entries were
    // lost.
    if (list.Rows.size() != 65536) state.SkipWithError("not every entry was listed");
    benchmark::DoNotOptimize(list.Rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 65536);
}

void LookupTableInMemory(benchmark::State& state) {
  LookupTable(state, MemoryByteSource(bench::ImportDll(65536)));
}

// The same table read through the open file, as the import page reads it.
void LookupTableFromFile(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zentara-bench-imports.dll";
  {
    // The scope frees the bytes and closes the stream before the file is opened for reading.
    const std::vector<std::uint8_t> bytes = bench::ImportDll(65536);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const auto file = OpenFileReadOnly(path);
  LookupTable(state, *file);
  // The temporary file is removed once every iteration has run.
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(ExportList, Names100000, 100000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportList, NoNames100000, 100000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportListWithCellTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(LookupTableInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(LookupTableFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentara
