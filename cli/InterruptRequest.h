// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

namespace reelwise {

// Ctrl+C (and a terminal's hang-up, SIGTERM) for a command that runs until
// it is told to stop: while one lives, such a request ends the command
// cleanly, with its summary, instead of the program. The end puts back each
// signal's handling as it was. One platform file each.
class InterruptRequest {
public:
    InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;
    ~InterruptRequest();

    bool Requested() const;
};

}  // namespace reelwise
