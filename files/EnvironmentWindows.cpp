// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The environment of Windows.
#include "files/Environment.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace reelwise {

std::string UserConfigFolder()
{
    // Read wide: a user name beyond the code page ("C:\Users\Jürgen") stays whole.
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0')
        return {};
    const int wideLength = static_cast<int>(std::wcslen(appData));
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, appData, wideLength, nullptr, 0, nullptr, nullptr);
    std::string folder(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, appData, wideLength, folder.data(), length, nullptr, nullptr);
    return folder;
}

}  // namespace reelwise
