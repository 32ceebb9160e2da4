/*
 * Locates the sample corpus from the environment and lists, for each RealFileGroup, the files that
 * are actually present. MicrosoftBuilt uses a fixed list of relative paths, and the other groups
 * use the sorted regular .dll files of one subfolder. When no folder can be resolved every list is
 * empty, and RealFilesMissing words the skip message for that case.
 */
#include "real_files/real_files.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace zentara::testing {
namespace {

namespace fs = std::filesystem;

// ZENTARA_SAMPLES is used as given; otherwise XDG_CACHE_HOME and then HOME are tried, each with
// the samples subpath appended. With none of them set the result is an empty path, which RealFiles
// treats as no corpus.
fs::path SamplesFolder() {
  if (const char* samples = std::getenv("ZENTARA_SAMPLES")) return samples;
  if (const char* cache = std::getenv("XDG_CACHE_HOME")) return fs::path(cache) / "zentara/samples";
  if (const char* home = std::getenv("HOME")) return fs::path(home) / ".cache/zentara/samples";
  return {};
}

// The programs of the pinned packages, as fetch-samples.sh unpacks them.
constexpr const char* kMicrosoftBuilt[] = {
    "npm/7zip-bin-5.2.0/win/ia32/7za.exe",
    "npm/7zip-bin-5.2.0/win/x64/7za.exe",
    "npm/7zip-bin-5.2.0/win/arm64/7za.exe",
    "npm/node-notifier-10.0.1/vendor/notifu/notifu.exe",
    "npm/node-notifier-10.0.1/vendor/notifu/notifu64.exe",
    "npm/node-notifier-10.0.1/vendor/snoreToast/snoretoast-x86.exe",
    "npm/node-notifier-10.0.1/vendor/snoreToast/snoretoast-x64.exe",
};

std::vector<fs::path> DllsIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code overload makes a missing or unreadable folder end the loop with no entries
  // instead of throwing, so an absent group yields an empty list.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".dll" && entry.is_regular_file(error)) {
      files.push_back(entry.path());
    }
  }
  // Sorted so that tests meet the files in the same order on every run, whatever order the
  // directory yields.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<fs::path> RealFiles(RealFileGroup group) {
  const fs::path samples = SamplesFolder();
  if (samples.empty()) return {};
  switch (group) {
    case RealFileGroup::MicrosoftBuilt: {
      std::vector<fs::path> files;
      for (const char* relative : kMicrosoftBuilt) {
        std::error_code error;
        // Only listed files that exist are returned, so a partly fetched corpus gives a shorter
        // list rather than an error.
        if (fs::is_regular_file(samples / relative, error)) files.push_back(samples / relative);
      }
      return files;
    }
    case RealFileGroup::Wine64:
      return DllsIn(samples / "wine/x86_64-windows");
    case RealFileGroup::Wine32:
      return DllsIn(samples / "wine/i386-windows");
    case RealFileGroup::DotNet:
      return DllsIn(samples / "mono");
  }
  return {};
}

std::string RealFilesMissing(RealFileGroup group) {
  // Indexed by the enum's value, so this order must follow RealFileGroup's.
  const char* names[] = {"the Microsoft-built programs of the pinned npm packages",
                         "Wine's x86-64 DLLs", "Wine's i386 DLLs", "Mono's assemblies"};
  return std::string("no real files here: ") + names[static_cast<int>(group)] +
         " are missing from " + SamplesFolder().string() +
         "; run scripts/fetch-samples.sh (the test command does)";
}

}  // namespace zentara::testing
