#pragma once
// clang-format off
#include <windows.h>  // before every other system header
// clang-format on

#include <string>

// The desktop program's top-level windows as a user sees them on the screen.

// The caption of the main window with a file loaded; it is set only once the load stands.
std::wstring LoadedCaption(const std::wstring& path);

// Waits up to timeoutMs for a visible top-level window with exactly this caption, of the given
// process or of any (processId 0). Owned windows (message boxes) count only when owned is true.
HWND WaitForWindow(const std::wstring& caption, DWORD processId, bool owned, DWORD timeoutMs);

// Closes the window as its frame's close button does and waits until it is gone.
bool CloseWindow(HWND window, DWORD timeoutMs);
