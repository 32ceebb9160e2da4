/*
 * Reads one x64 unwind info at an RVA: it fetches as many bytes of the largest possible record as
 * the section's raw data and the file hold, decodes the header, and walks the unwind codes slot by
 * slot into decoded codes. After the codes it reads the handler RVA or follows the chained entries
 * from one unwind info to the next. The caller's UnwindRowBudget is shared across every unwind
 * info of one table; each code and each chain link spends one row, and when the budget is spent
 * Exhausted is set. Every failure ends the read with a Stopped reason and file offset, and
 * whatever was decoded before it stays.
 */
#include "directories/exceptions/x64_unwind_info.h"

#include <algorithm>
#include <array>
#include <string>

#include "directories/directory_extent.h"
#include "image/little_endian.h"

namespace zentara {
namespace {

// Version and flags, SizeOfProlog, CountOfCodes, frame register and offset.
constexpr std::uint64_t kHeaderSize = 4;
constexpr std::uint64_t kSlotSize = 2;
constexpr std::uint64_t kHandlerSize = 4;
// A RUNTIME_FUNCTION is three 32-bit words: begin, end and unwind info RVA; the largest unwind
// info is then 4 + 512 + 12 = 528 bytes.
constexpr std::uint64_t kRuntimeFunctionSize = 12;
// The header, 255 codes padded to an even count, and a chained entry.
constexpr std::uint64_t kLargestUnwindInfo = kHeaderSize + 256 * kSlotSize + kRuntimeFunctionSize;

// The values are the flag bits themselves, the same ones HasHandler and HasChainedEntry test.
constexpr auto kFlagNames = std::to_array<NamedValue>({
    {kUnwindFlagExceptionHandler, "EHANDLER"},
    {kUnwindFlagTerminationHandler, "UHANDLER"},
    {kUnwindFlagChainInfo, "CHAININFO"},
});

// Operation numbers are the low nibble of a code's second byte; 6, 7 and 10 need no constant
// because DecodeOperands gives them no operands.
constexpr std::uint8_t kPushNonVolatile = 0;
constexpr std::uint8_t kAllocLarge = 1;
constexpr std::uint8_t kAllocSmall = 2;
constexpr std::uint8_t kSetFramePointer = 3;
constexpr std::uint8_t kSaveNonVolatile = 4;
constexpr std::uint8_t kSaveNonVolatileFar = 5;
constexpr std::uint8_t kSaveXmm128 = 8;
constexpr std::uint8_t kSaveXmm128Far = 9;
constexpr std::uint8_t kSetFramePointerLarge = 11;

// Every operation the format defines, in the order of their numbers, with the slots each takes
// (ALLOC_LARGE takes three when its info is not zero).
struct Operation {
  NamedValue Named;
  std::uint64_t Slots;
};
// DecodeCodes indexes this table by operation number, so the rows must stay in numeric order with
// no gaps; any number from 12 to 15 is rejected as undefined.
constexpr auto kOperations = std::to_array<Operation>({
    {{kPushNonVolatile, "PUSH_NONVOL"}, 1},
    {{kAllocLarge, "ALLOC_LARGE"}, 2},
    {{kAllocSmall, "ALLOC_SMALL"}, 1},
    {{kSetFramePointer, "SET_FPREG"}, 1},
    {{kSaveNonVolatile, "SAVE_NONVOL"}, 2},
    {{kSaveNonVolatileFar, "SAVE_NONVOL_FAR"}, 3},
    {{6, "EPILOG"}, 2},
    {{7, "SPARE_CODE"}, 3},
    {{kSaveXmm128, "SAVE_XMM128"}, 2},
    {{kSaveXmm128Far, "SAVE_XMM128_FAR"}, 3},
    {{10, "PUSH_MACHFRAME"}, 1},
    {{kSetFramePointerLarge, "SET_FPREG_LARGE"}, 3},
});

// Copies out the names so the table can be handed out as a span of NamedValue.
constexpr auto kOperationNames = [] {
  std::array<NamedValue, kOperations.size()> names{};
  for (std::size_t i = 0; i < kOperations.size(); ++i) names[i] = kOperations[i].Named;
  return names;
}();

// Each register's number is its position in the encoding, as Register and FrameRegister hold it.
constexpr auto kRegisterNames = std::to_array<NamedValue>({
    {0, "RAX"},
    {1, "RCX"},
    {2, "RDX"},
    {3, "RBX"},
    {4, "RSP"},
    {5, "RBP"},
    {6, "RSI"},
    {7, "RDI"},
    {8, "R8"},
    {9, "R9"},
    {10, "R10"},
    {11, "R11"},
    {12, "R12"},
    {13, "R13"},
    {14, "R14"},
    {15, "R15"},
});

const char* const kPastRawData =
    "The unwind info runs past the raw data of its section or the end of the file";

std::string RowLimitReason() {
  return "The unwind infos hold more codes and chain links than the " +
         std::to_string(kMaxUnwindRows) + " that are listed";
}

// As many bytes of the largest unwind info at rva as the raw data of its section and the file
// hold; no offset when no section holds rva.
struct UnwindBytes {
  std::optional<std::uint64_t> FileOffset;
  std::vector<std::uint8_t> Bytes;
};

// ExtentInFile caps the length at the section's raw data and the file, and ReadAt may still return
// fewer bytes, so the second resize trims to what was actually read. The result can be shorter
// than the header; callers check for that.
UnwindBytes ReadUnwindBytes(const LoadedImage& image, WindowedReader& file, std::uint32_t rva) {
  UnwindBytes read;
  read.FileOffset = RvaToFileOffset(image.SectionSpans, rva);
  if (!read.FileOffset) return read;
  read.Bytes.resize(
      static_cast<std::size_t>(ExtentInFile(image, rva, kLargestUnwindInfo, *read.FileOffset)));
  read.Bytes.resize(file.ReadAt(*read.FileOffset, read.Bytes));
  return read;
}

// The low three bits of the first byte are the version and the top five are the flags; bytes must
// hold at least one byte.
std::uint8_t FlagsOf(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint8_t>(bytes[0] >> 3);
}

// Where the handler or the chained entry follows the codes, kept to an even count of slots.
std::uint64_t TailOffset(std::uint8_t countOfCodes) {
  // For example, 3 codes round up to 4 slots, giving 4 + 8 = 12; 0 codes give 4, right after the
  // header.
  return kHeaderSize + (std::uint64_t{countOfCodes} + 1) / 2 * 2 * kSlotSize;
}

std::optional<X64RuntimeFunction> ChainedEntry(std::span<const std::uint8_t> bytes,
                                               std::uint64_t start) {
  // bytes[2] is CountOfCodes; the entry's FileOffset is where it sits inside this unwind info.
  const std::uint64_t at = TailOffset(bytes[2]);
  if (at + kRuntimeFunctionSize > bytes.size()) return std::nullopt;
  return X64RuntimeFunction{LoadU32(bytes, at), LoadU32(bytes, at + 4), LoadU32(bytes, at + 8),
                            start + at};
}

// The general-purpose register, the size or the offset that an operation's info and the slots
// after it give.
void DecodeOperands(const X64UnwindInfo& info, std::span<const std::uint8_t> slots,
                    X64UnwindCode& code) {
  // Both widths are loaded for every operation, and each case uses only the one that its slots
  // carry.
  const std::uint64_t next = LoadU16(slots, kSlotSize);
  const std::uint64_t nextTwo = LoadU32(slots, kSlotSize);
  switch (code.Operation) {
    case kPushNonVolatile:
      code.Register = code.OperationInfo;
      break;
    case kAllocLarge:
      // With info 0, the next slot counts eight-byte units, so 0x0010 gives 128 bytes; with info
      // 1, the next two slots hold the unscaled size.
      code.Size = code.OperationInfo == 0 ? next * 8 : nextTwo;
      break;
    case kAllocSmall:
      // For example, info 3 gives 3 * 8 + 8 = 32 bytes.
      code.Size = code.OperationInfo * 8u + 8u;
      break;
    case kSetFramePointer:
    case kSetFramePointerLarge:
      // Frame register 0 leaves Register empty rather than naming RAX.
      if (info.FrameRegister != 0) code.Register = info.FrameRegister;
      code.Offset = code.Operation == kSetFramePointer
                        ? std::uint64_t{info.FrameOffset} * kFrameOffsetScale
                        : nextTwo * kFrameOffsetScale;
      break;
    case kSaveNonVolatile:
      code.Register = code.OperationInfo;
      code.Offset = next * 8;
      break;
    case kSaveNonVolatileFar:
      code.Register = code.OperationInfo;
      code.Offset = nextTwo;
      break;
    case kSaveXmm128:
      code.XmmRegister = code.OperationInfo;
      code.Offset = next * 16;
      break;
    case kSaveXmm128Far:
      code.XmmRegister = code.OperationInfo;
      code.Offset = nextTwo;
      break;
    default:  // EPILOG, SPARE_CODE and PUSH_MACHFRAME say what they say in their info
      break;
  }
}

void DecodeCodes(std::span<const std::uint8_t> bytes, std::uint64_t start, X64UnwindInfo& info,
                 UnwindRowBudget& budget) {
  // The loop advances slot by the slots each code uses, so operand slots are never read as
  // operations.
  for (std::uint64_t slot = 0; slot < info.CountOfCodes;) {
    const std::uint64_t at = kHeaderSize + slot * kSlotSize;
    if (at + kSlotSize > bytes.size()) {
      info.Stopped = ReportStop{kPastRawData, start + at};
      return;
    }
    const auto index = static_cast<std::size_t>(at);  // within bytes, checked above
    // The first byte of a slot is the prologue offset; the second holds the operation in its low
    // nibble and the info in its high nibble.
    const auto operation = static_cast<std::uint8_t>(bytes[index + 1] & 0x0F);
    const auto operationInfo = static_cast<std::uint8_t>(bytes[index + 1] >> 4);
    if (operation >= kOperations.size()) {
      info.Stopped = ReportStop{"An unwind code's operation, " + std::to_string(operation) +
                                    ", is not one the format defines",
                                start + at};
      return;
    }
    const std::uint64_t used =
        operation == kAllocLarge && operationInfo != 0 ? 3 : kOperations[operation].Slots;
    // For example, with CountOfCodes 2, a SAVE_NONVOL_FAR at slot 0 needs 3 slots and stops here.
    if (slot + used > info.CountOfCodes) {
      info.Stopped =
          ReportStop{"An unwind code takes more slots than the count of codes leaves", start + at};
      return;
    }
    if (at + used * kSlotSize > bytes.size()) {
      info.Stopped = ReportStop{kPastRawData, start + at};
      return;
    }
    // The budget is checked only after the structural checks, so a malformed code ends the info
    // without spending a row.
    if (budget.Left == 0) {
      budget.Exhausted = true;
      info.Stopped = ReportStop{RowLimitReason(), start + at};
      return;
    }
    --budget.Left;
    X64UnwindCode& code = info.Codes.emplace_back();
    code.PrologueOffset = bytes[index];
    code.Operation = operation;
    code.OperationInfo = operationInfo;
    code.FileOffset = start + at;
    DecodeOperands(info, bytes.subspan(index), code);
    slot += used;
  }
}

void FollowChain(const LoadedImage& image, WindowedReader& file, X64RuntimeFunction link,
                 X64UnwindInfo& info, UnwindRowBudget& budget) {
  // The list starts with the info's own RVA, so a chain that leads back to it is caught.
  std::vector<std::uint32_t> passed{info.Rva};
  for (;;) {
    // The limit is checked before each append, so Chain never exceeds kMaxUnwindChainLinks
    // entries.
    if (info.Chain.size() == kMaxUnwindChainLinks) {
      info.Stopped =
          ReportStop{"The chain runs longer than the " + std::to_string(kMaxUnwindChainLinks) +
                         " links that are followed",
                     link.FileOffset};
      return;
    }
    if (budget.Left == 0) {
      budget.Exhausted = true;
      info.Stopped = ReportStop{RowLimitReason(), link.FileOffset};
      return;
    }
    --budget.Left;
    // The link is recorded before the loop check, so the list shows the link that turns back.
    info.Chain.push_back(link);
    if (std::find(passed.begin(), passed.end(), link.UnwindInfoAddress) != passed.end()) {
      info.Stopped =
          ReportStop{"The chain turns back to an unwind info it has passed", link.FileOffset};
      return;
    }
    passed.push_back(link.UnwindInfoAddress);
    // Only the chained info's flags and chained entry are read; its codes are not decoded or
    // charged to the budget.
    const UnwindBytes next = ReadUnwindBytes(image, file, link.UnwindInfoAddress);
    if (!next.FileOffset) {
      info.Stopped = ReportStop{"No section holds a chained unwind info's address", std::nullopt};
      return;
    }
    if (next.Bytes.size() < kHeaderSize) {
      info.Stopped = ReportStop{kPastRawData, *next.FileOffset + next.Bytes.size()};
      return;
    }
    // The chain ends normally at an info without CHAININFO, or one that also names a handler.
    if (!HasChainedEntry(FlagsOf(next.Bytes))) return;
    const std::optional<X64RuntimeFunction> following = ChainedEntry(next.Bytes, *next.FileOffset);
    if (!following) {
      info.Stopped = ReportStop{kPastRawData, *next.FileOffset + next.Bytes.size()};
      return;
    }
    link = *following;
  }
}

}  // namespace

// The budget passed in is spent by this info's codes and chain links and carries over to the next
// call.
X64UnwindInfo ReadX64UnwindInfo(const LoadedImage& image, WindowedReader& file, std::uint32_t rva,
                                UnwindRowBudget& budget) {
  X64UnwindInfo info;
  info.Rva = rva;
  const UnwindBytes read = ReadUnwindBytes(image, file, rva);
  info.FileOffset = read.FileOffset;
  if (!read.FileOffset) {
    info.Stopped = ReportStop{"No section holds the unwind info's address", std::nullopt};
    return info;
  }
  const std::uint64_t start = *read.FileOffset;
  const std::span<const std::uint8_t> bytes = read.Bytes;
  if (bytes.size() < kHeaderSize) {
    info.Stopped = ReportStop{kPastRawData, start + bytes.size()};
    return info;
  }
  info.Version = static_cast<std::uint8_t>(bytes[0] & 0x07);
  info.Flags = FlagsOf(bytes);
  info.SizeOfProlog = bytes[1];
  info.CountOfCodes = bytes[2];
  info.FrameRegister = static_cast<std::uint8_t>(bytes[3] & 0x0F);
  info.FrameOffset = static_cast<std::uint8_t>(bytes[3] >> 4);
  DecodeCodes(bytes, start, info, budget);
  // A stop in the codes leaves the handler and the chain unread, so Stopped keeps the first
  // reason.
  if (info.Stopped) return info;
  const std::uint64_t tail = TailOffset(info.CountOfCodes);
  // A handler flag takes precedence: a CHAININFO flag set alongside it is not followed.
  if (HasHandler(info.Flags)) {
    if (tail + kHandlerSize > bytes.size()) {
      info.Stopped = ReportStop{kPastRawData, start + tail};
    } else {
      info.ExceptionHandler = LoadU32(bytes, tail);
    }
  } else if (HasChainedEntry(info.Flags)) {
    const std::optional<X64RuntimeFunction> chained = ChainedEntry(bytes, start);
    if (chained) {
      FollowChain(image, file, *chained, info, budget);
    } else {
      info.Stopped = ReportStop{kPastRawData, start + tail};
    }
  }
  return info;
}

// The spans view namespace-scope arrays with static storage, so they stay valid for the whole
// program.
std::span<const NamedValue> X64UnwindFlagNames() { return kFlagNames; }
std::span<const NamedValue> X64UnwindOperationNames() { return kOperationNames; }
std::span<const NamedValue> X64RegisterNames() { return kRegisterNames; }

}  // namespace zentara
