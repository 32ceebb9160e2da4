#include "platform/win32/console_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zentara {
namespace {

// The screen of a console of the process's own, made afresh (a test runner gives the process a
// pipe, not a console). Wine's console host needs a display to make one.
HANDLE NewConsoleScreen() {
  ::FreeConsole();
  ::AllocConsole();
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::wstring ScreenText(HANDLE screen, std::size_t length) {
  std::wstring text(length, L'\0');
  DWORD read = 0;
  ::ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(length), COORD{0, 0},
                                &read);
  text.resize(read);
  return text;
}

TEST(ConsoleOutput, OnlyAConsoleTakesTheWideCalls) {
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  ASSERT_TRUE(::CreatePipe(&pipeRead, &pipeWrite, nullptr, 0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / L"Zentara console test.txt";
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // The NUL device is a character device, as a console is, but takes no console calls.
  const HANDLE nul =
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE screen = NewConsoleScreen();
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);

  EXPECT_FALSE(IsConsole(pipeWrite));
  EXPECT_FALSE(IsConsole(file));
  EXPECT_FALSE(IsConsole(nul));
  EXPECT_FALSE(IsConsole(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(IsConsole(nullptr));
  EXPECT_TRUE(IsConsole(screen));

  for (const HANDLE handle : {pipeRead, pipeWrite, file, nul, screen}) ::CloseHandle(handle);
  std::filesystem::remove(path);
}

// In a console whose code page is 437, as in the issue, where UTF-8 bytes would show as
// "Ã?": the wide call shows each character, also when a piece ends inside one.
TEST(ConsoleOutput, TheConsoleShowsEveryCharacterWhole) {
  const HANDLE screen = NewConsoleScreen();
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  ::SetConsoleOutputCP(437);
  ConsoleWriter writer(screen);
  const std::string text = "Can't open file C:\\Samples \xC3\x9C \xCE\xA9 \xD0\x96\\nope.dll";
  const std::size_t insideU = text.find('\xC3') + 1;
  EXPECT_TRUE(writer.Write(text.substr(0, insideU)));
  EXPECT_TRUE(writer.Write(text.substr(insideU)));
  const std::wstring shown = L"Can't open file C:\\Samples \u00DC \u03A9 \u0416\\nope.dll";
  EXPECT_EQ(ScreenText(screen, shown.size() + 2), shown + L"  ");
  ::CloseHandle(screen);
}

}  // namespace
}  // namespace zentara
