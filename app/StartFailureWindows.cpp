// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/StartFailure.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <iostream>
#include <string>

namespace reelwise {

void ReportStartFailure(const std::string& reason)
{
    // A console that started the program sees it there too.
    std::cerr << "reelwise: " << reason << "\n" << std::flush;
    const std::string text = "Reelwise cannot start:\n\n" + reason;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    ::MessageBoxW(nullptr, wide.c_str(), L"Reelwise", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace reelwise
