#pragma once

#include <cstdint>
#include <span>

namespace zentara {

// The libraries whose functions programs often import by ordinal alone, and which the import
// hash names as pefile does: Windows Sockets (ws2_32.dll and wsock32.dll) and OLE Automation
// (oleaut32.dll).
enum class OrdinalNamedLibrary : std::uint8_t { Winsock, OleAutomation };

struct ImportOrdinalName {
  OrdinalNamedLibrary Library;
  std::uint16_t Ordinal;
  const char* Name;
};

// pefile's names for those ordinals, sorted by library and ordinal.
std::span<const ImportOrdinalName> ImportOrdinalNames();

}  // namespace zentara
