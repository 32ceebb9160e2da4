/*
 * Gives the words the pages show beside header values of a loaded image. Machine codes are looked
 * up in a fixed table of nine, with "Unknown" for any other code. The caption and the magic words
 * depend only on the PE32+ flag. Subsystems 1 to 3 get a hint, the app-container bit 0x1000 of the
 * DLL characteristics gives the store-app label, and a CLR directory entry (index 14) with both
 * address and size set gives the managed-code label. FieldHint picks the hint for a box.
 */
#include "fields/header_labels.h"

#include <array>
#include <utility>

namespace zentara {
namespace {

constexpr std::uint16_t kAppContainerFlag = 0x1000;
constexpr std::size_t kClrHeaderDirectory = 14;

constexpr std::array<std::pair<std::uint16_t, const char*>, 9> kMachineNames = {{
    {0x014C, "Intel i386"},
    {0x0200, "Intel Itanium 64"},
    {0x8664, "AMD64"},
    {0x01D3, "Matsushita AM33"},
    {0x01C0, "ARM little endian"},
    {0x0EBC, "EFI byte code"},
    {0x9041, "Mitsubishi M32R"},
    {0x0266, "MIPS16"},
    {0x01C4, "ARM"},
}};
constexpr const char* kUnknownMachine = "Unknown";

}  // namespace

std::string MachineName(std::uint16_t machine) {
  // A linear search over the table; the first entry with the code wins.
  for (const auto& [value, name] : kMachineNames) {
    if (value == machine) return name;
  }
  return kUnknownMachine;
}

std::vector<std::string> MachineNames() {
  std::vector<std::string> names;
  for (const auto& [value, name] : kMachineNames) names.emplace_back(name);
  // "Unknown" is appended last, so the list holds every text MachineName can return, in table
  // order.
  names.emplace_back(kUnknownMachine);
  return names;
}

std::string PeTabCaption(bool isPe32Plus) { return isPe32Plus ? "&PE+ Header" : "&PE Header"; }

std::string MagicLabel(bool isPe32Plus) { return isPe32Plus ? "64 bit" : "32 bit"; }

std::string MagicHint(bool isPe32Plus) {
  return isPe32Plus ? "Windows 64 bit Application" : "Windows 32 bit Application";
}

std::string SubsystemHint(std::uint16_t subsystem) {
  switch (subsystem) {
    case 1:
      return "NT Native Application";
    case 2:
      return "GUI Application";
    case 3:
      return "Console Application";
    default:
      return "";
  }
}

std::string MetroLabel(std::uint16_t dllCharacteristics) {
  return (dllCharacteristics & kAppContainerFlag) ? "Windows Store App. Also known as Metro App"
                                                  : "";
}

std::string ManagedCodeLabel(const LoadedImage& image) {
  const DataDirectoryEntry clr = image.Directory(kClrHeaderDirectory);
  // Both the address and the size of entry 14 must be non-zero; either one alone gives the empty
  // label.
  return (clr.VirtualAddress != 0 && clr.Size != 0) ? "This file is C# executable" : "";
}

std::string FieldHint(const LoadedImage& image, const FieldDefinition& fieldDefinition) {
  // Only rows whose source is a header field name a meaningful Field, so rows with a derived
  // source get no hint.
  if (fieldDefinition.Source != ValueSource::Header) return "";
  switch (fieldDefinition.Field) {
    case HeaderField::Magic:
      return MagicHint(image.IsPe32Plus);
    case HeaderField::Subsystem:
      return SubsystemHint(static_cast<std::uint16_t>(image.Value(HeaderField::Subsystem)));
    default:
      return "";
  }
}

}  // namespace zentara
