#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/file_system.h"
#include "shell/program_resources.h"
#include "shell/system_info.h"

namespace zentara {

// Each double records every call in order, and also appends it to journal when one is given.

// Files held in memory for tests; paths are compared exactly. Every folder can be made.
class MemoryFileSystem final : public FreedesktopFileSystem {
 public:
  explicit MemoryFileSystem(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

  bool Write(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool Delete(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool CreateFolders(const std::string& path) override;
  bool MakeExecutable(const std::string& path) override;

  // The file or folder cannot be created, changed or deleted, as when another process holds it
  // open or the user lacks the rights.
  void MakeBusy(const std::string& path) { busy_.insert(path); }
  std::map<std::string, std::vector<std::uint8_t>>& Files() { return files_; }
  bool IsExecutable(const std::string& path) const { return executable_.contains(path); }
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::set<std::string> executable_;
  std::set<std::string> busy_;
  void Record(std::string call);

  std::vector<std::string> calls_;
  std::vector<std::string>* journal_;
};

// A system whose answers the test sets.
class MemorySystemInfo final : public SystemInfo {
 public:
  explicit MemorySystemInfo(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

  bool HasFunction(std::string_view module, std::string_view function) override;
  std::uint16_t NativeProcessorArchitecture() override;
  std::optional<std::string> ProgramPath() override;

  // "module!function" for every function the system offers.
  std::set<std::string> Functions;
  std::uint16_t Architecture = 0;
  std::optional<std::string> Path;
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  void Record(std::string call);

  std::vector<std::string> calls_;
  std::vector<std::string>* journal_;
};

// Program resources that the test sets, by type and name.
class MemoryProgramResources final : public ProgramResources {
 public:
  explicit MemoryProgramResources(std::vector<std::string>* journal = nullptr)
      : journal_(journal) {}

  std::optional<std::vector<std::uint8_t>> Find(std::string_view type,
                                                std::string_view name) override;

  std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> Resources;
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  void Record(std::string call);

  std::vector<std::string> calls_;
  std::vector<std::string>* journal_;
};

}  // namespace zentara
