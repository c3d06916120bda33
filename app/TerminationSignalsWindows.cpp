// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/TerminationSignals.h"

#include <atomic>
#include <stdexcept>

namespace reelwise {
namespace {

std::atomic<bool> instanceLives{false};

}  // namespace

// Windows ends a program with a window by closing that window, which Qt
// hands to the window's own close: no signal to turn into a request.
struct TerminationSignals::Platform {};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), platform_(std::make_unique<Platform>())
{
    if (instanceLives.exchange(true))
        throw std::logic_error("one TerminationSignals at a time");
}

TerminationSignals::~TerminationSignals()
{
    instanceLives = false;
}

}  // namespace reelwise
