/*
 * Implements the in-memory registry double over a map of keys indexed by lowercased path, each key
 * keeping its first-written casing and its values indexed by lowercased name. Open handles are
 * numbers from 100 upward, each mapped to a key's stored path. PathOf turns a root or a handle
 * plus a subkey into a full path. Each overridden operation checks existence, injected failures
 * and write denial on that path, records the call through Record, and only then changes the store.
 * The set-up calls AddKey, PutValue, Fail and DenyWriteAccess skip both the checks and the record.
 */
#include "platform/memory/memory_registry.h"

#include <algorithm>
#include <cctype>

#include "text/utf8.h"

namespace zentara {
namespace {

// Lowercases byte by byte, so "HKCR\Foo" and "hkcr\foo" meet at one map entry; the unsigned char
// parameter keeps bytes above 127 from reaching tolower as negative values.
std::string Folded(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

// Each of read-write access and the 64-bit view adds a word, and substr(1) drops the leading
// blank: both give " [rw 64]", one alone gives " [rw]", neither gives "".
std::string Describe(RegistryOptions options) {
  std::string text;
  if (options.Access == RegistryAccess::ReadWrite) text += " rw";
  if (options.View == RegistryView::Wide64) text += " 64";
  return text.empty() ? "" : " [" + text.substr(1) + "]";
}

}  // namespace

// Any parent other than the two roots must be a handle still in handles_; a closed or never-issued
// handle gives nothing. An empty subKey yields the parent's own path, which SetValue relies on.
std::optional<std::string> MemoryRegistry::PathOf(RegistryKey parent,
                                                  std::string_view subKey) const {
  std::string base;
  if (parent == RegistryKey::ClassesRoot) {
    base = "HKCR";
  } else if (parent == RegistryKey::LocalMachine) {
    base = "HKLM";
  } else {
    const auto handle = handles_.find(parent);
    if (handle == handles_.end()) return std::nullopt;
    base = handle->second;
  }
  return subKey.empty() ? base : base + "\\" + std::string(subKey);
}

bool MemoryRegistry::Fails(RegistryOperation operation, const std::string& path) const {
  // Failures are stored folded, so a Fail set up in one casing matches calls in any casing.
  return failures_.contains({operation, Folded(path)});
}

bool MemoryRegistry::WriteDenied(const std::string& path) const {
  return writeDenied_.contains(Folded(path));
}

// Precondition: the key must already exist, since Find's result is dereferenced; OpenKey checks
// this and CreateKey creates it first. The handle keeps the stored casing, not the caller's, and
// numbers are never reused because nextHandle_ only grows.
RegistryKey MemoryRegistry::NewHandle(const std::string& path) {
  const auto handle = static_cast<RegistryKey>(nextHandle_++);
  handles_[handle] = Find(path)->Path;
  return handle;
}

MemoryRegistry::Key* MemoryRegistry::Find(const std::string& path) {
  const auto key = keys_.find(Folded(path));
  return key == keys_.end() ? nullptr : &key->second;
}

void MemoryRegistry::CreatePath(const std::string& path) {
  // For "HKCR\A\B" this inserts "HKCR", "HKCR\A" and "HKCR\A\B" in turn; the last pass runs with
  // end at npos, where substr takes the whole path, and breaks before end + 1 is computed.
  // try_emplace leaves existing keys, their casing and their values untouched.
  for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
    const std::string prefix = path.substr(0, end);
    keys_.try_emplace(Folded(prefix), Key{prefix, {}});
    if (end == std::string::npos) break;
  }
}

void MemoryRegistry::Record(std::string call, bool succeeded) {
  // The same text, failure mark included, goes to the shared journal and to this registry's own
  // list.
  if (!succeeded) call += " -> failed";
  if (journal_ != nullptr) journal_->push_back(call);
  calls_.push_back(std::move(call));
}

std::optional<RegistryKey> MemoryRegistry::OpenKey(RegistryKey parent, std::string_view subKey,
                                                   RegistryOptions options) {
  const std::optional<std::string> path = PathOf(parent, subKey);
  // Write denial blocks an open only when read-write access is asked for; a default-access open of
  // a denied key succeeds.
  const bool succeeded = path && Find(*path) && !Fails(RegistryOperation::OpenKey, *path) &&
                         !(options.Access == RegistryAccess::ReadWrite && WriteDenied(*path));
  Record("OpenKey " + path.value_or("?") + Describe(options), succeeded);
  if (!succeeded) return std::nullopt;
  return NewHandle(*path);
}

std::optional<RegistryKey> MemoryRegistry::CreateKey(RegistryKey parent, std::string_view subKey,
                                                     RegistryOptions options) {
  const std::optional<std::string> path = PathOf(parent, subKey);
  // Existence is not checked, so creating a key that is already there succeeds and hands out a
  // further handle. Write denial fails the create whatever access the options ask for.
  const bool succeeded = path && !Fails(RegistryOperation::CreateKey, *path) && !WriteDenied(*path);
  Record("CreateKey " + path.value_or("?") + Describe(options), succeeded);
  if (!succeeded) return std::nullopt;
  CreatePath(*path);
  return NewHandle(*path);
}

void MemoryRegistry::CloseKey(RegistryKey key) {
  const auto handle = handles_.find(key);
  // An unknown or already closed handle is recorded as "?" and failed, and nothing changes.
  Record("CloseKey " + (handle == handles_.end() ? std::string("?") : handle->second),
         handle != handles_.end());
  if (handle != handles_.end()) handles_.erase(handle);
}

bool MemoryRegistry::SetValue(RegistryKey key, std::string_view name, std::string_view text,
                              const char* callName) {
  const std::optional<std::string> path = PathOf(key, "");
  Key* target = path ? Find(*path) : nullptr;
  // A root is refused as a target even when a key is stored under its name.
  const bool isRoot = key == RegistryKey::ClassesRoot || key == RegistryKey::LocalMachine;
  const bool succeeded =
      target && !isRoot && !Fails(RegistryOperation::SetValue, *path) && !WriteDenied(*path);
  std::string call = std::string(callName) + " " + path.value_or("?");
  if (!name.empty()) call += " " + std::string(name);
  Record(call + " = " + std::string(text), succeeded);
  if (!succeeded) return false;
  // The text is stored with one terminating NUL, as the system stores strings. Because the map key
  // is the folded name, writing "foo" over "Foo" replaces the value and takes the new casing.
  std::string bytes(text);
  bytes.push_back('\0');
  target->Values[Folded(name)] = {std::string(name), std::move(bytes)};
  return true;
}

bool MemoryRegistry::SetDefaultValue(RegistryKey key, std::string_view text) {
  return SetValue(key, "", text, "SetDefaultValue");
}

bool MemoryRegistry::SetStringValue(RegistryKey key, std::string_view name, std::string_view text) {
  return SetValue(key, name, text, "SetStringValue");
}

std::optional<RegistryText> MemoryRegistry::QueryDefaultValue(RegistryKey parent,
                                                              std::string_view subKey,
                                                              std::size_t bufferSize) {
  const std::optional<std::string> path = PathOf(parent, subKey);
  const Key* key = path ? Find(*path) : nullptr;
  std::optional<RegistryText> result;
  if (key && !Fails(RegistryOperation::QueryValue, *path)) {
    const auto value = key->Values.find("");
    if (value == key->Values.end()) {
      // An unset default value reads as empty text of size 1, the terminator alone.
      result = RegistryText{"", 1};
    } else {
      const std::string& bytes = value->second.second;
      // Sizes count what the system's registry stores: UTF-16 units.
      const std::size_t size = Utf16FromUtf8(bytes).size();
      // A value whose size exceeds the buffer yields nothing and is recorded as failed. Returned
      // text stops at the first NUL.
      if (size <= bufferSize) {
        result = RegistryText{bytes.substr(0, bytes.find('\0')), static_cast<std::uint32_t>(size)};
      }
    }
  }
  Record("QueryDefaultValue " + path.value_or("?") + " (" + std::to_string(bufferSize) + ")",
         result.has_value());
  return result;
}

bool MemoryRegistry::DeleteKey(RegistryKey parent, std::string_view subKey, RegistryView view) {
  const std::optional<std::string> path = PathOf(parent, subKey);
  bool succeeded =
      path && Find(*path) && !Fails(RegistryOperation::DeleteKey, *path) && !WriteDenied(*path);
  if (succeeded) {
    // keys_ is ordered by folded path, so the first entry at or after "path\" is a subkey exactly
    // when one exists. For "hkcr\a" with "hkcr\a\b" present, lower_bound finds "hkcr\a\b", it
    // starts with the prefix, and the delete fails.
    const std::string prefix = Folded(*path) + "\\";
    const auto next = keys_.lower_bound(prefix);
    succeeded = next == keys_.end() || !next->first.starts_with(prefix);
  }
  // The view only shapes the journal text; both views share one store. Handles still open on the
  // deleted key stay in handles_.
  Record("DeleteKey " + path.value_or("?") + Describe({RegistryAccess::Default, view}), succeeded);
  if (succeeded) keys_.erase(Folded(*path));
  return succeeded;
}

void MemoryRegistry::AddKey(std::string_view path) { CreatePath(std::string(path)); }

void MemoryRegistry::PutValue(std::string_view path, std::string_view name, std::string bytes) {
  CreatePath(std::string(path));
  // CreatePath has just made the key, so Find cannot return null here. The bytes are kept
  // verbatim, with no NUL added.
  Find(std::string(path))->Values[Folded(name)] = {std::string(name), std::move(bytes)};
}

void MemoryRegistry::Fail(RegistryOperation operation, std::string_view path) {
  failures_.insert({operation, Folded(path)});
}

void MemoryRegistry::DenyWriteAccess(std::string_view path) { writeDenied_.insert(Folded(path)); }

bool MemoryRegistry::HasKey(std::string_view path) const { return keys_.contains(Folded(path)); }

std::optional<std::string> MemoryRegistry::Value(std::string_view path,
                                                 std::string_view name) const {
  const auto key = keys_.find(Folded(path));
  if (key == keys_.end()) return std::nullopt;
  const auto value = key->second.Values.find(Folded(name));
  if (value == key->second.Values.end()) return std::nullopt;
  // Returns the bytes as stored, terminator included.
  return value->second.second;
}

std::vector<std::string> MemoryRegistry::Dump() const {
  std::vector<std::string> lines;
  for (const auto& [folded, key] : keys_) {
    // Root keys are skipped. Keys come in folded-path order and values in folded-name order, so
    // the default value, shown as "@", comes first within its key. Each value is cut at its first
    // NUL.
    if (key.Path == "HKCR" || key.Path == "HKLM") continue;
    lines.push_back(key.Path);
    for (const auto& [foldedName, value] : key.Values) {
      const std::string& bytes = value.second;
      const std::string name = value.first.empty() ? "@" : value.first;
      lines.push_back(key.Path + " " + name + " = " + bytes.substr(0, bytes.find('\0')));
    }
  }
  return lines;
}

}  // namespace zentara
