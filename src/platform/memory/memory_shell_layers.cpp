/*
 * Implements three test doubles: a file store kept in maps, a system-info answerer fed by public
 * fields, and a resource lookup by type and name. Each double's Record sends its call text through
 * Append to its own list and, when one is given, to a shared journal. Several doubles and the
 * registry can therefore share one journal, which shows the order of calls across all of them.
 */
#include "platform/memory/memory_shell_layers.h"

namespace zentara {
namespace {

void Append(std::vector<std::string>& calls, std::vector<std::string>* journal, std::string call) {
  // The journal gets a copy before the call text is moved into the double's own list.
  if (journal != nullptr) journal->push_back(call);
  calls.push_back(std::move(call));
}

}  // namespace

void MemoryFileSystem::Record(std::string call) { Append(calls_, journal_, std::move(call)); }
void MemorySystemInfo::Record(std::string call) { Append(calls_, journal_, std::move(call)); }
void MemoryProgramResources::Record(std::string call) { Append(calls_, journal_, std::move(call)); }

bool MemoryFileSystem::Write(const std::string& path, std::span<const std::uint8_t> bytes) {
  // A busy path refuses the write; otherwise the whole content is replaced.
  const bool succeeded = !busy_.contains(path);
  Record("WriteFile " + path + " (" + std::to_string(bytes.size()) + " bytes)" +
         (succeeded ? "" : " -> failed"));
  if (succeeded) files_[path].assign(bytes.begin(), bytes.end());
  return succeeded;
}

bool MemoryFileSystem::Delete(const std::string& path) {
  // Fails when the path is busy or holds no file. A successful delete clears the executable flag,
  // so a file written again there starts non-executable.
  const bool succeeded = !busy_.contains(path) && files_.erase(path) == 1;
  Record("DeleteFile " + path + (succeeded ? "" : " -> failed"));
  if (succeeded) executable_.erase(path);
  return succeeded;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  const bool exists = files_.contains(path);
  // Every query is recorded, and a missing file is marked "-> no".
  Record("Exists " + path + (exists ? "" : " -> no"));
  return exists;
}

bool MemoryFileSystem::CreateFolders(const std::string& path) {
  // No folders are stored, so only a busy path fails and Exists never sees a folder.
  const bool succeeded = !busy_.contains(path);
  Record("CreateFolders " + path + (succeeded ? "" : " -> failed"));
  return succeeded;
}

bool MemoryFileSystem::MakeExecutable(const std::string& path) {
  // Only a file already written can be marked executable.
  const bool succeeded = !busy_.contains(path) && files_.contains(path);
  Record("MakeExecutable " + path + (succeeded ? "" : " -> failed"));
  if (succeeded) executable_.insert(path);
  return succeeded;
}

bool MemorySystemInfo::HasFunction(std::string_view module, std::string_view function) {
  // Module "a" and function "b" are looked up as "a!b" in Functions.
  const std::string name = std::string(module) + "!" + std::string(function);
  Record("HasFunction " + name);
  return Functions.contains(name);
}

std::uint16_t MemorySystemInfo::NativeProcessorArchitecture() {
  Record("NativeProcessorArchitecture");
  return Architecture;
}

std::optional<std::string> MemorySystemInfo::ProgramPath() {
  Record("ProgramPath");
  return Path;
}

std::optional<std::vector<std::uint8_t>> MemoryProgramResources::Find(std::string_view type,
                                                                      std::string_view name) {
  Record("Find " + std::string(type) + " " + std::string(name));
  const auto resource = Resources.find({std::string(type), std::string(name)});
  if (resource == Resources.end()) return std::nullopt;
  return resource->second;
}

}  // namespace zentara
