// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The promises of the file layer that only Windows can show: a replaced
// file keeps its attributes, and folders named beyond ASCII work as any.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "files/WholeFile.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string OldText = "[General]\r\nEvents=1\r\n\r\n";
const std::string NewText = "[General]\r\nEvents=2000000\r\n\r\n";

std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// A user who hid the settings file finds it hidden after the save.
TEST(WholeFileWindows, AReplacedFileKeepsItsAttributes)
{
    const TempFolder folder;
    const std::string path = folder.Path("r.ini");
    folder.Write("r.ini", OldText);
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WriteWholeFile(path, NewText);
    EXPECT_EQ(folder.Read("r.ini"), NewText);
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

TEST(WholeFileWindows, AFolderNamedBeyondAsciiIsReadAndWritten)
{
    const TempFolder folder;
    const std::string tools = folder.Path("J\xC3\xBCrgen") + "\\Z\xC3\xA4hler";  // UTF-8
    ASSERT_TRUE(FileSystem::Native().MakeFolders(tools));
    ASSERT_NE(::GetFileAttributesW(Wide(tools).c_str()), INVALID_FILE_ATTRIBUTES);  // the real name
    WriteWholeFile(tools + "\\reelwise.ini", NewText);
    EXPECT_EQ(ReadWholeFile(tools + "\\reelwise.ini"), NewText);
    EXPECT_TRUE(FileSystem::Native().FolderWritable(tools));
    EXPECT_TRUE(FileSystem::Native().FileWritable(tools + "\\reelwise.ini"));
}

// A virus scanner or an indexer holds the settings file for a moment, so
// that it can be neither replaced nor removed: the save waits for it and
// then replaces it whole, leaving nothing beside it.
TEST(WholeFileWindows, AFileHeldForAMomentIsReplacedOnceItIsFree)
{
    const TempFolder folder;
    const std::string path = folder.Path("r.ini");
    folder.Write("r.ini", OldText);
    const HANDLE held = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread scanner([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the scanner's moment, not a wait for the test
        ::CloseHandle(held);
    });
    EXPECT_NO_THROW(WriteWholeFile(path, NewText));
    scanner.join();
    EXPECT_EQ(folder.Read("r.ini"), NewText);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

}  // namespace
}  // namespace reelwise
