// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/InterruptRequest.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

namespace reelwise {
namespace {

std::atomic<bool> requested{false};
// Set when the command has ended: a closed console waits for it.
HANDLE ended = nullptr;
// Windows ends the program some 5 s after a console's close, whatever the
// handler does: the command's summary must be written before then.
constexpr DWORD CloseWait = 4000;  // ms

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    requested = true;
    // Ctrl+C: the command ends by itself. A closed console ends the program
    // as this handler returns: it returns once the command has ended.
    if (event == CTRL_CLOSE_EVENT && ended != nullptr)
        ::WaitForSingleObject(ended, CloseWait);
    return TRUE;
}

}  // namespace

InterruptRequest::InterruptRequest()
{
    requested = false;
    ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptRequest::~InterruptRequest()
{
    if (ended != nullptr)
        ::SetEvent(ended);
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool InterruptRequest::Requested() const
{
    return requested;
}

}  // namespace reelwise
