#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "image/loaded_image.h"

namespace zentara {

// The words the pages show beside the numbers of a loaded image.
std::string MachineName(std::uint16_t machine);
// Every text MachineName gives, "Unknown" included.
std::vector<std::string> MachineNames();
std::string PeTabCaption(bool isPe32Plus);
std::string MagicLabel(bool isPe32Plus);
std::string MagicHint(bool isPe32Plus);
std::string SubsystemHint(std::uint16_t subsystem);          // empty for other subsystems
std::string MetroLabel(std::uint16_t dllCharacteristics);     // empty without the app-container bit
std::string ManagedCodeLabel(const LoadedImage& image);       // empty without a CLR header
// The hint of a field's box: the words for the magic and for the subsystem, empty elsewhere.
std::string FieldHint(const LoadedImage& image, const FieldDefinition& fieldDefinition);

}  // namespace zentara
