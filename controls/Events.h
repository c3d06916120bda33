// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <functional>
#include <utility>

class QObject;

namespace reelwise {

// An event of a control: empty, or bound to its owner's handler, which is
// called with the raising control as Sender.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Raises an event when it is bound. The handler runs from a copy: it may
// bind another handler to the same event while it runs.
template <class Event, class... Args>
void Raise(const Event& event, QObject* sender, Args&&... args)
{
    if (!event)
        return;
    const Event handler = event;
    handler(sender, std::forward<Args>(args)...);
}

}  // namespace reelwise
