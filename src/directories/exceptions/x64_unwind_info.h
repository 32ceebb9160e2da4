#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "directories/windowed_reader.h"
#include "image/loaded_image.h"
#include "report/report.h"
#include "report/value_names.h"

namespace zentara {

// Compilers chain a function's separated parts to its main entry, one or two links deep; 32 links
// bound a chain that keeps going without turning back on itself.
inline constexpr std::size_t kMaxUnwindChainLinks = 32;
// The unwind codes and chain links that the whole function table lists together, as many as the
// base relocations list entries: a crafted table sends many entries to large unwind infos.
inline constexpr std::uint64_t kMaxUnwindRows = 1048576;

// FrameOffset and SET_FPREG_LARGE's offset count units of 16 bytes.
inline constexpr std::uint32_t kFrameOffsetScale = 16;

inline constexpr std::uint8_t kUnwindFlagExceptionHandler = 0x1;
inline constexpr std::uint8_t kUnwindFlagTerminationHandler = 0x2;
inline constexpr std::uint8_t kUnwindFlagChainInfo = 0x4;

// A handler, when flags name one, stands where a chained entry would: CHAININFO counts only
// without EHANDLER and UHANDLER.
constexpr bool HasHandler(std::uint8_t flags) {
  return (flags & (kUnwindFlagExceptionHandler | kUnwindFlagTerminationHandler)) != 0;
}
constexpr bool HasChainedEntry(std::uint8_t flags) {
  return (flags & kUnwindFlagChainInfo) != 0 && !HasHandler(flags);
}

// RUNTIME_FUNCTION of x64 images, as the function table and a chained unwind info hold it.
struct X64RuntimeFunction {
  std::uint32_t BeginAddress = 0;
  std::uint32_t EndAddress = 0;
  std::uint32_t UnwindInfoAddress = 0;
  std::uint64_t FileOffset = 0;  // where the table or the unwind info holds it
};

// One operation of UNWIND_CODE with the slots after it that it takes, decoded.
struct X64UnwindCode {
  std::uint8_t PrologueOffset = 0;  // CodeOffset: where the prologue has done the operation
  std::uint8_t Operation = 0;       // UWOP_*
  std::uint8_t OperationInfo = 0;
  std::optional<std::uint8_t> Register;     // a general-purpose register's number
  std::optional<std::uint8_t> XmmRegister;  // SAVE_XMM128 and SAVE_XMM128_FAR
  std::optional<std::uint64_t> Size;        // ALLOC_*: the bytes allocated on the stack
  std::optional<std::uint64_t> Offset;      // SAVE_*: where on the stack; SET_FPREG*: from RSP
  std::uint64_t FileOffset = 0;
};

// UNWIND_INFO: the header, the codes, the handler or the chained entry, and the chain walked
// from it to an unwind info without CHAININFO.
struct X64UnwindInfo {
  std::uint32_t Rva = 0;
  std::optional<std::uint64_t> FileOffset;  // nothing when no section holds Rva
  std::uint8_t Version = 0;
  std::uint8_t Flags = 0;
  std::uint8_t SizeOfProlog = 0;
  std::uint8_t CountOfCodes = 0;
  std::uint8_t FrameRegister = 0;
  std::uint8_t FrameOffset = 0;  // in units of 16 bytes
  std::vector<X64UnwindCode> Codes;
  std::optional<std::uint32_t> ExceptionHandler;  // with EHANDLER or UHANDLER
  std::vector<X64RuntimeFunction> Chain;          // with CHAININFO: the chained entry first
  std::optional<ReportStop> Stopped;
};

// What the unwind infos of one function table may still list: once Left is spent, the walk ends.
struct UnwindRowBudget {
  std::uint64_t Left = kMaxUnwindRows;
  bool Exhausted = false;  // an unwind info had more to list than was left
};

// The unwind info at rva, within the raw data of the section that holds it and the file. Its codes
// are decoded as far as its count of codes, the bytes and the budget reach; an operation the
// format does not define, or one that needs more slots than the count leaves, ends them with a
// stated stop. A chained entry is followed through the unwind infos it names, at most
// kMaxUnwindChainLinks links; a link that names an unwind info the chain has passed ends it.
X64UnwindInfo ReadX64UnwindInfo(const LoadedImage& image, WindowedReader& file, std::uint32_t rva,
                                UnwindRowBudget& budget);

// The published names without their prefixes: UNW_FLAG_* (EHANDLER...), UWOP_* (PUSH_NONVOL...)
// and the general-purpose registers in their encoding's order (RAX, RCX...).
std::span<const NamedValue> X64UnwindFlagNames();
std::span<const NamedValue> X64UnwindOperationNames();
std::span<const NamedValue> X64RegisterNames();

}  // namespace zentara
