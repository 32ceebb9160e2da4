#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shell/registry.h"

namespace zentara {

enum class RegistryOperation { OpenKey, CreateKey, SetValue, QueryValue, DeleteKey };

// A registry held in memory for tests. It behaves as the system's does where the shell
// integration relies on it (case-insensitive names, intermediate keys created, a key with subkeys
// cannot be deleted, an unset default value reads as empty text of size 1, a value larger than the
// buffer cannot be read) and records every call in order. The two views share one store.
class MemoryRegistry final : public Registry {
 public:
  // Every call is also appended to journal, when given, to see the order across layers.
  explicit MemoryRegistry(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

  std::optional<RegistryKey> OpenKey(RegistryKey parent, std::string_view subKey,
                                     RegistryOptions options = {}) override;
  std::optional<RegistryKey> CreateKey(RegistryKey parent, std::string_view subKey,
                                       RegistryOptions options = {}) override;
  void CloseKey(RegistryKey key) override;
  bool SetDefaultValue(RegistryKey key, std::string_view text) override;
  bool SetStringValue(RegistryKey key, std::string_view name, std::string_view text) override;
  std::optional<RegistryText> QueryDefaultValue(RegistryKey parent, std::string_view subKey,
                                                std::size_t bufferSize) override;
  bool DeleteKey(RegistryKey parent, std::string_view subKey,
                 RegistryView view = RegistryView::Default) override;

  // Set-up and inspection. Paths are "HKCR\..." or "HKLM\..."; a value name "" is the default.
  void AddKey(std::string_view path);
  // Stores the value's bytes exactly as given (a string value written by the system carries one
  // terminating NUL).
  void PutValue(std::string_view path, std::string_view name, std::string bytes);
  // Makes every later operation of that kind on that key fail.
  void Fail(RegistryOperation operation, std::string_view path);
  // The key can be opened only with default access: read-write opens, creates, writes and
  // deletes fail, as for a user without write rights.
  void DenyWriteAccess(std::string_view path);

  bool HasKey(std::string_view path) const;
  // The value's bytes as stored; nothing when the key or the value is missing.
  std::optional<std::string> Value(std::string_view path, std::string_view name) const;
  // Every key with every value, one line each in path order, for comparing whole states.
  std::vector<std::string> Dump() const;
  const std::vector<std::string>& Calls() const { return calls_; }
  std::size_t OpenKeyCount() const { return handles_.size(); }

 private:
  struct Key {
    std::string Path;
    std::map<std::string, std::pair<std::string, std::string>>
        Values;  // folded name -> name, bytes
  };

  std::optional<std::string> PathOf(RegistryKey parent, std::string_view subKey) const;
  bool Fails(RegistryOperation operation, const std::string& path) const;
  bool WriteDenied(const std::string& path) const;
  RegistryKey NewHandle(const std::string& path);
  Key* Find(const std::string& path);
  void CreatePath(const std::string& path);
  void Record(std::string call, bool succeeded);
  bool SetValue(RegistryKey key, std::string_view name, std::string_view text,
                const char* callName);

  std::map<std::string, Key> keys_;  // by folded path
  std::map<RegistryKey, std::string> handles_;
  std::uint64_t nextHandle_ = 100;
  std::set<std::tuple<RegistryOperation, std::string>> failures_;
  std::set<std::string> writeDenied_;
  std::vector<std::string> calls_;
  std::vector<std::string>* journal_;
};

}  // namespace zentara
