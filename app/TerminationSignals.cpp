// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/TerminationSignals.h"

#include <cstdlib>

namespace reelwise {

// What a close request does, on every platform; the platform file turns
// its own way of asking into Request().

void TerminationSignals::SetClose(std::function<void()> close, std::function<bool()> closing)
{
    close_ = std::move(close);
    closing_ = std::move(closing);
    if (close_ && pending_) {
        pending_ = false;
        Request();
    }
}

void TerminationSignals::Request()
{
    // Asked while a close waits on a dialog (whoever started it: the close
    // cannot run twice), or while the start-up still waits on one: at once,
    // and with the program's one exit code.
    if (closeRunning_ || (closing_ && closing_()) || (pending_ && !close_))
        std::_Exit(0);
    if (!close_) {
        pending_ = true;  // no window yet to close
        return;
    }
    // Out of this notification first, so that a second signal is heard
    // while the close shows a box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!close_)
                return;
            if (closeRunning_ || (closing_ && closing_()))
                std::_Exit(0);  // a request queued before the running close began
            closeRunning_ = true;
            close_();
            closeRunning_ = false;
        },
        Qt::QueuedConnection);
}

}  // namespace reelwise
