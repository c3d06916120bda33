// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/InterruptRequest.h"

#include <signal.h>

#include <atomic>
#include <iterator>

namespace reelwise {
namespace {

// Signals only raise a flag, which a command's loop polls through Requested(); the flag and the
// saved actions are shared by the whole file, so the lifetimes of two objects must not overlap.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<bool> requested{false};
struct sigaction found[std::size(Signals)];

extern "C" void OnInterrupt(int)
{
    requested = true;
}

}  // namespace

InterruptRequest::InterruptRequest()
{
    // Lowered before the handlers go in, so that a signal arriving during the loop below is kept.
    requested = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &action, &found[i]);
}

InterruptRequest::~InterruptRequest()
{
    for (size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &found[i], nullptr);
}

bool InterruptRequest::Requested() const
{
    return requested;
}

}  // namespace reelwise
