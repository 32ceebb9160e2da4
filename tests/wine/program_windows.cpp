/*
 * Finds the program's top-level windows by exact caption and closes them, both by polling every
 * 100 ms until a deadline taken from GetTickCount64. WaitForWindow runs Visit over EnumWindows
 * with a Search that carries the criteria in and the match out.
 */
#include "program_windows.h"

#include <vector>

namespace {

// Found stays null until Visit matches a window.
struct Search {
  const std::wstring* Caption;
  DWORD ProcessId;
  bool Owned;
  HWND Found;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  if (!::IsWindowVisible(window)) return TRUE;
  if ((::GetWindow(window, GW_OWNER) != nullptr) != search.Owned) return TRUE;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  if (search.ProcessId != 0 && processId != search.ProcessId) return TRUE;
  // The length is only an upper bound; the text compared uses the count that GetWindowTextW
  // returns.
  std::vector<wchar_t> text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1);
  const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  if (std::wstring(text.data(), static_cast<std::size_t>(length)) != *search.Caption) return TRUE;
  search.Found = window;
  // Returning FALSE stops EnumWindows at the first match.
  return FALSE;
}

}  // namespace

std::wstring LoadedCaption(const std::wstring& path) { return L"Zentara  -  [" + path + L"]"; }

HWND WaitForWindow(const std::wstring& caption, DWORD processId, bool owned, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  // The do-while makes a timeout of 0 search exactly once.
  do {
    Search search{&caption, processId, owned, nullptr};
    ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.Found != nullptr) return search.Found;
    ::Sleep(100);
  } while (::GetTickCount64() < end);
  return nullptr;
}

bool CloseWindow(HWND window, DWORD timeoutMs) {
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  while (::IsWindow(window)) {
    // Returns false, with the window possibly still open, when it outlasts the timeout.
    if (::GetTickCount64() >= end) return false;
    ::Sleep(100);
  }
  return true;
}
