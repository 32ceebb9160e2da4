#include "platform/posix/bus_error_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zentara {
namespace {

// Mapped blocks alive at one time; a block that finds no free slot is read into memory instead.
constexpr int kSlotCount = 64;

// The handler reads the slots while other threads change them: every field is a lock-free
// atomic, and a slot's start is set last and cleared first.
struct Slot {
  std::atomic<std::uintptr_t> Start{0};
  std::atomic<std::size_t> Length{0};
  std::atomic<std::size_t> Intact{0};
  std::atomic<bool> Taken{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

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

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : gSlots) {
    const std::uintptr_t start = slot.Start.load(std::memory_order_acquire);
    if (start == 0 || address < start) continue;
    const std::size_t length = slot.Length.load(std::memory_order_acquire);
    if (address - start >= length) continue;
    const std::uintptr_t page = address & ~(gPageSize - 1);
    const std::uintptr_t end = (start + length + gPageSize - 1) & ~(gPageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    LowerTo(slot.Intact, page - start);
    return;
  }
  PassOn(signal, info, context);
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
  if (length == 0 || !HandlerInstalled()) return;
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = gSlots[i];
    bool expected = false;
    if (!slot.Taken.compare_exchange_strong(expected, true)) continue;
    slot.Length.store(length, std::memory_order_release);
    slot.Intact.store(length);
    slot.Start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
    slot_ = i;
    return;
  }
}

BusErrorGuard::~BusErrorGuard() {
  if (slot_ < 0) return;
  Slot& slot = gSlots[slot_];
  slot.Start.store(0, std::memory_order_release);
  slot.Taken.store(false);
}

std::size_t BusErrorGuard::IntactLength() const {
  return slot_ < 0 ? length_ : gSlots[slot_].Intact.load();
}

}  // namespace zentara
