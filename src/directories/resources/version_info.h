#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/report.h"

namespace zentara {

// VS_FIXEDFILEINFO.
struct FixedFileInfo {
  std::uint32_t Signature = 0;
  std::uint32_t StrucVersion = 0;
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
  std::uint32_t ProductVersionMS = 0;
  std::uint32_t ProductVersionLS = 0;
  std::uint32_t FileFlagsMask = 0;
  std::uint32_t FileFlags = 0;
  std::uint32_t FileOS = 0;
  std::uint32_t FileType = 0;
  std::uint32_t FileSubtype = 0;
  std::uint32_t FileDateMS = 0;
  std::uint32_t FileDateLS = 0;
};

// One String of a StringFileInfo table; Table is the table's key, language and code page as
// eight hexadecimal digits ("040904B0").
struct VersionString {
  std::string Table;
  std::string Key;
  std::string Value;
};

// One language and code page pair of VarFileInfo's Translation.
struct VersionTranslation {
  std::uint16_t Language = 0;
  std::uint16_t CodePage = 0;
};

struct VersionInfo {
  std::optional<FixedFileInfo> Fixed;  // present when the value holds the signed structure
  std::vector<VersionString> Strings;
  std::vector<VersionTranslation> Translations;
  // Where the blocks stopped making sense, as an offset into the resource's bytes.
  std::optional<ReportStop> Stopped;
};

// A version resource is one tree of blocks, each with a 16-bit length, so it never exceeds this.
inline constexpr std::size_t kMaxVersionInfoSize = 0xFFFF;

// Decodes the bytes of an RT_VERSION resource: VS_VERSIONINFO with its fixed file info, the
// StringFileInfo tables and VarFileInfo. Every block is read within its parent's length and the
// bytes given; the walk ends at the first block that does not fit, with the reason.
VersionInfo DecodeVersionInfo(std::span<const std::uint8_t> bytes);

// "1.2.3.4" from the two words of a version.
std::string VersionText(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

}  // namespace zentara
