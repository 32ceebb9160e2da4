// Every report of every DLL that Wine ships, described in process, one benchmark per report and
// folder, beside the load that the header pages come from: where the dump's time goes beyond
// what it printed before the reports existed. The files are opened once, as the dump opens them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "directories/image_reports.h"
#include "image/reader.h"
#include "platform/open_file.h"
#include "real_files/real_files.h"

namespace zentara {
namespace {

using testing::RealFileGroup;

struct OpenedDll {
  std::unique_ptr<ByteSource> File;
  LoadedImage Image;
};

std::vector<OpenedDll> OpenDlls(RealFileGroup group) {
  std::vector<OpenedDll> dlls;
  for (const auto& path : testing::RealFiles(group)) {
    std::unique_ptr<ByteSource> file = OpenFileReadOnly(path);
    if (!file) continue;
    LoadedImage image = ReadImage(*file).Image;
    dlls.push_back({std::move(file), std::move(image)});
  }
  return dlls;
}

// The load of every DLL: what the header pages, exports and imports are read from.
void Load(benchmark::State& state, RealFileGroup group) {
  const std::vector<OpenedDll> dlls = OpenDlls(group);
  if (dlls.empty()) state.SkipWithError(testing::RealFilesMissing(group).c_str());
  for (auto _ : state) {
    for (const OpenedDll& dll : dlls) benchmark::DoNotOptimize(ReadImage(*dll.File).Image);
  }
}

void Describe(benchmark::State& state, RealFileGroup group, const ImageReport* report) {
  const std::vector<OpenedDll> dlls = OpenDlls(group);
  if (dlls.empty()) state.SkipWithError(testing::RealFilesMissing(group).c_str());
  for (auto _ : state) {
    for (const OpenedDll& dll : dlls) {
      benchmark::DoNotOptimize(report->Describe(dll.Image, *dll.File));
    }
  }
}

const bool kRegistered = [] {
  for (const auto& [group, folder] : {std::pair{RealFileGroup::Wine64, "x86_64-windows"},
                                      std::pair{RealFileGroup::Wine32, "i386-windows"}}) {
    benchmark::RegisterBenchmark((std::string(folder) + "/load").c_str(), Load, group)
        ->Unit(benchmark::kMillisecond);
    for (const ImageReport& report : ImageReports()) {
      benchmark::RegisterBenchmark((std::string(folder) + "/" + report.Key).c_str(), Describe,
                                   group, &report)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace zentara
