#include "platform/win32/guarded_view.h"

#include <algorithm>

namespace zentara {
namespace {

// Views alive at one time; a block that finds no free slot is read into memory instead.
constexpr int kSlotCount = 64;

// One guarded view: the section it maps and what lies over its pages now. While no read has
// failed, the file is mapped over all of them; after a failure, the file up to FileEnd and zero
// pages from there to End.
struct Slot {
  bool Taken = false;
  HANDLE Section = nullptr;
  std::uint64_t Offset = 0;
  std::uintptr_t Start = 0;
  std::uintptr_t End = 0;      // past the view's last page
  std::uintptr_t FileEnd = 0;  // the file is mapped over [Start, FileEnd)
  bool Zeros = false;          // zero pages lie over [FileEnd, End)
};

// The handler reads the slots while other threads take and release them, and changes one while
// it puts zeros in place: all of it under one lock. No thread reads a view while it holds the
// lock, so a fault never waits for itself.
SRWLOCK gLock = SRWLOCK_INIT;
Slot gSlots[kSlotCount];
// Per thread: the address of the access violation last tried once more (see ReadFailed).
DWORD gRetriedAddress = TLS_OUT_OF_INDEXES;

class SharedLock {
 public:
  SharedLock() { ::AcquireSRWLockShared(&gLock); }
  ~SharedLock() { ::ReleaseSRWLockShared(&gLock); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
};

class ExclusiveLock {
 public:
  ExclusiveLock() { ::AcquireSRWLockExclusive(&gLock); }
  ~ExclusiveLock() { ::ReleaseSRWLockExclusive(&gLock); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
};

void* At(std::uintptr_t address) { return reinterpret_cast<void*>(address); }

Slot* SlotHolding(std::uintptr_t address) {
  for (Slot& slot : gSlots) {
    if (slot.Taken && address >= slot.Start && address < slot.End) return &slot;
  }
  return nullptr;
}

// Unmaps the file's part and frees the zeros, whichever are there.
void Release(Slot& slot) {
  if (slot.FileEnd > slot.Start) ::UnmapViewOfFile(At(slot.Start));
  if (slot.Zeros) ::VirtualFree(At(slot.FileEnd), 0, MEM_RELEASE);
  slot.FileEnd = slot.Start;
  slot.Zeros = false;
}

// Maps the file again up to zerosFrom and zero pages from there on. A view can only be unmapped
// whole and mapped at an address on the allocation granularity, so zerosFrom lies on it and the
// view is away for a moment: a read of it on another thread then faults and waits for the lock
// (ReadFailed). Should another allocation take the freed addresses meanwhile, the file's
// part cannot come back and zeros stand over the whole view; should zeros fail too, nothing can
// be read there and the fault goes on to the next handler, as without the guard.
bool Replace(Slot& slot, std::uintptr_t zerosFrom) {
  Release(slot);
  if (zerosFrom > slot.Start) {
    const void* file =
        ::MapViewOfFileEx(slot.Section, FILE_MAP_READ, static_cast<DWORD>(slot.Offset >> 32),
                          static_cast<DWORD>(slot.Offset), zerosFrom - slot.Start, At(slot.Start));
    if (file == At(slot.Start)) {
      slot.FileEnd = zerosFrom;
    } else {
      if (file != nullptr) ::UnmapViewOfFile(file);
      zerosFrom = slot.Start;
    }
  }
  void* zeros =
      ::VirtualAlloc(At(zerosFrom), slot.End - zerosFrom, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
  if (zeros != At(zerosFrom)) {
    if (zeros != nullptr) ::VirtualFree(zeros, 0, MEM_RELEASE);
    return false;
  }
  slot.Zeros = true;
  return true;
}

// A read of a guarded view faulted. An in-page error is a page that could not be read. An access
// violation is one too under Wine, which reports the fault of a page its file no longer holds so;
// but on either system it is also what a read on another thread meets while Replace has the view
// away. So a thread's access violation is first tried once more, after the lock (a replacement
// under way has finished then), and a second one at the same address counts as the failed read.
// Either way, zeros from the failed page's allocation-granularity block on.
bool ReadFailed(std::uintptr_t address, bool inPageError) {
  ExclusiveLock lock;
  Slot* slot = SlotHolding(address);
  if (slot == nullptr) return false;
  // Zeros stand there already: another thread's fault in the same block put them there.
  if (slot->Zeros && address >= slot->FileEnd) return true;
  if (!inPageError && ::TlsGetValue(gRetriedAddress) != At(address)) {
    ::TlsSetValue(gRetriedAddress, At(address));
    return true;
  }
  ::TlsSetValue(gRetriedAddress, nullptr);
  const std::uintptr_t granularity = ViewLayout().dwAllocationGranularity;
  return Replace(*slot, slot->Start + (address - slot->Start) / granularity * granularity);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  const DWORD code = record.ExceptionCode;
  // The first parameter is 0 for a read, the second the address read; views are only read.
  if ((code != EXCEPTION_IN_PAGE_ERROR && code != EXCEPTION_ACCESS_VIOLATION) ||
      record.NumberParameters < 2 || record.ExceptionInformation[0] != 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  return ReadFailed(record.ExceptionInformation[1], code == EXCEPTION_IN_PAGE_ERROR)
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

bool InstallHandler() {
  gRetriedAddress = ::TlsAlloc();
  // First in the list, before any handler that would take the fault for a crash.
  return gRetriedAddress != TLS_OUT_OF_INDEXES &&
         ::AddVectoredExceptionHandler(1, OnException) != nullptr;
}

bool HandlerInstalled() {
  static const bool installed = InstallHandler();
  return installed;
}

}  // namespace

SYSTEM_INFO ViewLayout() {
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  return system;
}

GuardedView::GuardedView(HANDLE file, std::uint64_t offset, std::size_t length) {
  const std::size_t page = ViewLayout().dwPageSize;
  if (length == 0 || length > SIZE_MAX - page || !HandlerInstalled()) return;
  const HANDLE section = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (section == nullptr) return;
  void* view = ::MapViewOfFile(section, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                               static_cast<DWORD>(offset), length);
  if (view != nullptr) {
    ExclusiveLock lock;
    for (int i = 0; i < kSlotCount; ++i) {
      if (gSlots[i].Taken) continue;
      const auto start = reinterpret_cast<std::uintptr_t>(view);
      const std::uintptr_t end = start + (length + page - 1) / page * page;
      gSlots[i] = Slot{true, section, offset, start, end, end, false};
      slot_ = i;
      data_ = static_cast<const std::uint8_t*>(view);
      length_ = length;
      return;
    }
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(section);
}

GuardedView::~GuardedView() {
  if (slot_ < 0) return;
  ExclusiveLock lock;
  Slot& slot = gSlots[slot_];
  Release(slot);
  ::CloseHandle(slot.Section);
  slot = Slot{};
}

std::size_t GuardedView::IntactLength() const {
  if (slot_ < 0) return length_;
  SharedLock lock;
  const Slot& slot = gSlots[slot_];
  return slot.Zeros ? std::min<std::size_t>(length_, slot.FileEnd - slot.Start) : length_;
}

}  // namespace zentara
