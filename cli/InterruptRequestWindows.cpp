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

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    requested = true;
    return TRUE;  // the command ends by itself
}

}  // namespace

InterruptRequest::InterruptRequest()
{
    requested = false;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptRequest::~InterruptRequest()
{
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool InterruptRequest::Requested() const
{
    return requested;
}

}  // namespace reelwise
