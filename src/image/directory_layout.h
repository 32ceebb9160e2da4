#pragma once

#include <cstdint>

namespace zentara {

// The published layouts of the export and import directories, where the reader and the lists
// both find them.

// IMAGE_EXPORT_DIRECTORY: the fixed table at the directory's start, and the sizes of the slots of
// its three tables.
inline constexpr std::uint32_t kExportDirectoryTableSize = 40;
inline constexpr std::uint32_t kExportBaseOffset = 16;
inline constexpr std::uint32_t kExportNumberOfFunctionsOffset = 20;
inline constexpr std::uint32_t kExportNumberOfNamesOffset = 24;
inline constexpr std::uint32_t kExportAddressOfFunctionsOffset = 28;
inline constexpr std::uint32_t kExportAddressOfNamesOffset = 32;
inline constexpr std::uint32_t kExportAddressOfNameOrdinalsOffset = 36;
inline constexpr std::uint32_t kExportFunctionSlotSize = 4;
inline constexpr std::uint32_t kExportNameSlotSize = 4;
inline constexpr std::uint32_t kExportOrdinalSlotSize = 2;

// IMAGE_IMPORT_DESCRIPTOR: one per module, in an array that an all-zero descriptor ends.
inline constexpr std::uint32_t kImportDescriptorSize = 20;
inline constexpr std::uint32_t kImportOriginalFirstThunkOffset = 0;
inline constexpr std::uint32_t kImportNameOffset = 12;
inline constexpr std::uint32_t kImportFirstThunkOffset = 16;
// IMAGE_IMPORT_BY_NAME, of imports and delay-load imports alike: the hint, then the name.
inline constexpr std::uint32_t kImportHintSize = 2;

}  // namespace zentara
