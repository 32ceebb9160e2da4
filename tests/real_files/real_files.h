#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentara::testing {

// The real files that no one here wrote, gathered by scripts/fetch-samples.sh (which the test
// command runs) into ZENTARA_SAMPLES or the cache's samples folder.
enum class RealFileGroup {
  MicrosoftBuilt,  // the Windows programs that the pinned npm packages ship
  Wine64,          // Wine's x86-64 DLLs
  Wine32,          // Wine's i386 DLLs
  DotNet,          // Mono's assemblies
};

// The files of a group, sorted by path; empty when the corpus is not there.
std::vector<std::filesystem::path> RealFiles(RealFileGroup group);

// Why a group is empty, as a test that skips says it.
std::string RealFilesMissing(RealFileGroup group);

// Every group, for tests that hold for any real file.
inline constexpr RealFileGroup kAllRealFileGroups[] = {RealFileGroup::MicrosoftBuilt,
                                                       RealFileGroup::Wine64, RealFileGroup::Wine32,
                                                       RealFileGroup::DotNet};

}  // namespace zentara::testing
