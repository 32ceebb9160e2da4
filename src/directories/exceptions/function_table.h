#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "directories/directory_extent.h"
#include "directories/exceptions/x64_unwind_info.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// The largest programs have some hundreds of thousands of functions; 1,048,576 entries bound the
// rows a crafted Size asks for.
inline constexpr std::uint64_t kMaxRuntimeFunctions = 1048576;

// The machines whose function tables are read: the layout of an entry and of its unwind data.
enum class FunctionTableFormat : std::uint8_t { Unknown, X64, Arm64 };

// An x64 entry and the unwind info it names.
struct X64Function {
  X64RuntimeFunction Entry;
  X64UnwindInfo Unwind;
};

// IMAGE_ARM64_RUNTIME_FUNCTION_ENTRY: the function's start and one word that is either packed
// unwind data or, with Flag 0, the RVA of an .xdata record.
struct Arm64Function {
  std::uint32_t BeginAddress = 0;
  std::uint32_t UnwindData = 0;
  // In bytes, from the packed data or the .xdata record's first word; nothing when the record
  // cannot be read or Flag is the reserved 3.
  std::optional<std::uint32_t> FunctionLength;
  std::uint64_t FileOffset = 0;  // of the entry

  std::uint8_t Flag() const { return static_cast<std::uint8_t>(UnwindData & 0x3); }
};

inline constexpr std::uint8_t kArm64UnpackedFlag = 0;
inline constexpr std::uint8_t kArm64PackedFlag = 1;
inline constexpr std::uint8_t kArm64PackedFragmentFlag = 2;

struct ExceptionTable {
  DirectoryPlace Place;
  FunctionTableFormat Format = FunctionTableFormat::Unknown;
  std::vector<X64Function> X64Functions;      // in table order, for x64 images
  std::vector<Arm64Function> Arm64Functions;  // in table order, for ARM64 images
  std::optional<ReportStop> Stopped;
};

// The function table of the exception directory: the whole entries of its Size, at most
// kMaxRuntimeFunctions, within the raw data of the section that holds it and the file, each x64
// entry with its unwind info as ReadX64UnwindInfo reads it; the walk ends once the unwind infos
// have listed kMaxUnwindRows codes and chain links. For machines other than x64 and ARM64 the
// table is not read (Format Unknown). Nothing when the image has no exception directory.
std::optional<ExceptionTable> ReadExceptionTable(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
