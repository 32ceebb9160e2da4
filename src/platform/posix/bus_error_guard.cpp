#include "platform/posix/bus_error_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace zentara {
namespace {

// Mapped blocks alive at one time; a block that finds no free slot is read into memory instead.
constexpr int kSlotCount = 64;

// The handler reads the slots while other threads take and release them. Every field is a
// lock-free atomic, and a slot's range is guarded by a sequence count, odd while the range
// changes: the handler takes a start and a length only when the count was even and the same
// before and after it read them, so a slot released and taken again in between can never pair
// one block's start with another's length (which would map zeros over memory that is not the
// block's).
struct Slot {
  std::atomic<std::uint32_t> Sequence{0};
  std::atomic<std::uintptr_t> Start{0};
  std::atomic<std::size_t> Length{0};
  std::atomic<std::size_t> Intact{0};
  std::atomic<bool> Taken{false};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// A slot's range as it was between two changes; a length of 0 when it is free.
struct GuardedRange {
  std::uintptr_t Start = 0;
  std::size_t Length = 0;
};

// Tries the read again this many times when the slot changes under it; a slot that keeps
// changing is skipped (its blocks come and go, none of them is being read by this fault).
constexpr int kRangeReadTries = 4;

Slot gSlots[kSlotCount];
struct sigaction gPrevious {};
std::uintptr_t gPageSize = 0;

void PassOn(int signal, siginfo_t* info, void* context) {
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
    gPrevious.sa_sigaction(signal, info, context);
    return;
  }
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  // The default action: the fault ends the program as it would have without the guard.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void LowerTo(std::atomic<std::size_t>& value, std::size_t bound) {
  std::size_t seen = value.load();
  while (bound < seen && !value.compare_exchange_weak(seen, bound)) {
  }
}

GuardedRange ReadRange(const Slot& slot) {
  for (int attempt = 0; attempt < kRangeReadTries; ++attempt) {
    const std::uint32_t before = slot.Sequence.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    const GuardedRange range{slot.Start.load(std::memory_order_relaxed),
                             slot.Length.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.Sequence.load(std::memory_order_relaxed) == before) return range;
  }
  return {};
}

// Changes a slot's range between two steps of its sequence count.
void WriteRange(Slot& slot, GuardedRange range) {
  slot.Sequence.fetch_add(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  slot.Start.store(range.Start, std::memory_order_relaxed);
  slot.Length.store(range.Length, std::memory_order_relaxed);
  slot.Intact.store(range.Length, std::memory_order_relaxed);
  slot.Sequence.fetch_add(1, std::memory_order_release);
}

// Puts zero pages in place of the guarded range from the faulting page on; false when the
// address lies in no guarded range.
bool ReplaceWithZeros(std::uintptr_t address) {
  for (Slot& slot : gSlots) {
    const GuardedRange range = ReadRange(slot);
    if (range.Length == 0 || address < range.Start || address - range.Start >= range.Length) {
      continue;
    }
    const std::uintptr_t page = address & ~(gPageSize - 1);
    const std::uintptr_t end = (range.Start + range.Length + gPageSize - 1) & ~(gPageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) return false;
    LowerTo(slot.Intact, page - range.Start);
    return true;
  }
  return false;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  // The code the signal interrupted finds errno as it left it.
  const int savedErrno = errno;
  // Only the system's own report of a page that the file no longer holds is a cut file; a
  // SIGBUS sent by a program (kill, sigqueue) carries no address to trust.
  const bool cutFile = info != nullptr && info->si_code == BUS_ADRERR &&
                       ReplaceWithZeros(reinterpret_cast<std::uintptr_t>(info->si_addr));
  if (!cutFile) PassOn(signal, info, context);
  errno = savedErrno;
}

// The guard's handler is the one in place: another library may have put its own there since.
bool HandlerInPlace() {
  struct sigaction current {};
  return ::sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
         current.sa_sigaction == OnBusError;
}

bool InstallHandler() {
  gPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  return ::sigaction(SIGBUS, &action, &gPrevious) == 0;
}

bool HandlerInstalled() {
  static const bool installed = InstallHandler();
  return installed;
}

}  // namespace

BusErrorGuard::BusErrorGuard(const void* start, std::size_t length) : length_(length) {
  // A handler that another library put in place of ours would see a cut file as a crash: the
  // guard is not active then, and the block is read into memory instead.
  if (length == 0 || !HandlerInstalled() || !HandlerInPlace()) return;
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = gSlots[i];
    bool expected = false;
    if (!slot.Taken.compare_exchange_strong(expected, true)) continue;
    WriteRange(slot, {reinterpret_cast<std::uintptr_t>(start), length});
    slot_ = i;
    return;
  }
}

BusErrorGuard::~BusErrorGuard() {
  if (slot_ < 0) return;
  Slot& slot = gSlots[slot_];
  WriteRange(slot, {});
  slot.Taken.store(false);
}

std::size_t BusErrorGuard::IntactLength() const {
  return slot_ < 0 ? length_ : gSlots[slot_].Intact.load();
}

}  // namespace zentara
