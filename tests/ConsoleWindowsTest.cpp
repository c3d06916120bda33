// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// What reelwise-cli writes reaches a Windows user as they read it: lines
// ended CR LF in a pipe or a file, and in a console the letters themselves,
// not the bytes of their UTF-8 shown in the console's code page.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <ostream>
#include <string>

#include "files/Console.h"

namespace reelwise {
namespace {

const std::string Written = "events\n-460787\r\nZ\xC3\xA4hler \xE2\x86\x92 B\xC3\xA4nder\n";  // "Zähler → Bänder"

TEST(ConsoleWindows, APipeTakesTheBytesWithEveryLineEndedCrLf)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    {
        const std::unique_ptr<std::streambuf> buffer = ConsoleBuffer(reinterpret_cast<FileHandle>(writeEnd));
        std::ostream out(buffer.get());
        out << Written << std::flush;
        EXPECT_TRUE(out.good());
    }
    ::CloseHandle(writeEnd);
    std::string read(256, '\0');
    DWORD got = 0;
    ASSERT_TRUE(::ReadFile(readEnd, read.data(), static_cast<DWORD>(read.size()), &got, nullptr));
    ::CloseHandle(readEnd);
    read.resize(got);
    EXPECT_EQ(read, "events\r\n-460787\r\nZ\xC3\xA4hler \xE2\x86\x92 B\xC3\xA4nder\r\n");
}

TEST(ConsoleWindows, AConsoleShowsTheLetters)
{
    // A console of the test's own (Wine makes one where it has a display:
    // scripts/cross-test.sh gives the tests one).
    ::FreeConsole();
    const HANDLE console = ::AllocConsole() ? ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                            0, nullptr)
                                            : INVALID_HANDLE_VALUE;
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(console, &before))
        GTEST_SKIP() << "no console can be made here (Wine makes one only where it has a display)";
    {
        const std::unique_ptr<std::streambuf> buffer = ConsoleBuffer(reinterpret_cast<FileHandle>(console));
        std::ostream out(buffer.get());
        // A letter cut between two writes still arrives whole.
        out << "Z\xC3" << std::flush << "\xA4hler \xE2\x86" << std::flush << "\x92 B\xC3\xA4nder\n" << std::flush;
        EXPECT_TRUE(out.good());
    }
    std::wstring shown(15, L'\0');
    DWORD got = 0;
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                              before.dwCursorPosition, &got));
    shown.resize(got);
    EXPECT_EQ(shown, L"Z\u00E4hler \u2192 B\u00E4nder");
    ::CloseHandle(console);
    ::FreeConsole();
}

}  // namespace
}  // namespace reelwise
