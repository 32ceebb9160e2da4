#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentara {

// A key handle as the registry layer hands it out. The two roots are fixed handles; every opened
// or created key gets a fresh value that stays valid until CloseKey.
enum class RegistryKey : std::uint64_t { ClassesRoot = 1, LocalMachine = 2 };

enum class RegistryAccess {
  Default,    // the plain open and create calls
  ReadWrite,  // read together with write access
};

enum class RegistryView {
  Default,  // whatever view the calling process has
  Wide64,   // the 64-bit view, also from a 32-bit process
};

// Default access and view select the plain calls; anything else the extended ones (created keys
// are then non-volatile).
struct RegistryOptions {
  RegistryAccess Access = RegistryAccess::Default;
  RegistryView View = RegistryView::Default;
};

// The extended key delete, which older systems lack: looked up by this name at run time, in
// advapi32, before the 64-bit view's keys are deleted.
inline constexpr std::string_view kExtendedKeyDelete = "RegDeleteKeyExW";

// A default value as read through a buffer of a given size: its text up to the first NUL and the
// size in characters that the registry reported (the terminating NUL included).
struct RegistryText {
  std::string Text;
  std::uint32_t Size = 0;
};

// The few registry calls that the shell integration makes. Texts are UTF-8 and reach the system's
// registry through its wide calls, so that a path in any script is stored whole; characters are
// counted as the registry stores them, in UTF-16 units. Every string value is written as its text
// with one terminating NUL.
class Registry {
 public:
  virtual ~Registry() = default;

  // Opens an existing key below parent; nothing when it is missing or the access is refused.
  virtual std::optional<RegistryKey> OpenKey(RegistryKey parent, std::string_view subKey,
                                             RegistryOptions options = {}) = 0;
  // Creates the key (and any missing key above it) or opens it when it exists.
  virtual std::optional<RegistryKey> CreateKey(RegistryKey parent, std::string_view subKey,
                                               RegistryOptions options = {}) = 0;
  virtual void CloseKey(RegistryKey key) = 0;

  // Sets the key's default (unnamed) value to text as a string value.
  virtual bool SetDefaultValue(RegistryKey key, std::string_view text) = 0;
  // Sets a named string value.
  virtual bool SetStringValue(RegistryKey key, std::string_view name, std::string_view text) = 0;
  // Reads the default value of parent\subKey through a buffer of bufferSize characters; nothing
  // when the key is missing or the value does not fit.
  virtual std::optional<RegistryText> QueryDefaultValue(RegistryKey parent, std::string_view subKey,
                                                        std::size_t bufferSize) = 0;
  // Deletes a key that has no subkeys. The 64-bit view needs the extended delete call, which
  // older systems lack (see SystemInfo::HasFunction).
  virtual bool DeleteKey(RegistryKey parent, std::string_view subKey,
                         RegistryView view = RegistryView::Default) = 0;
};

// Closes the key it holds when it goes out of scope, so that no path leaves a key open.
class ScopedRegistryKey {
 public:
  ScopedRegistryKey(Registry& registry, std::optional<RegistryKey> key)
      : registry_(registry), key_(key) {}
  ~ScopedRegistryKey() { Close(); }
  ScopedRegistryKey(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;

  explicit operator bool() const { return key_.has_value(); }
  RegistryKey operator*() const { return *key_; }

  void Close() {
    if (key_) registry_.CloseKey(*key_);
    key_.reset();
  }

 private:
  Registry& registry_;
  std::optional<RegistryKey> key_;
};

}  // namespace zentara
