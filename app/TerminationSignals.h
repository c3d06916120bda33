// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace reelwise {

// Ctrl+C in a terminal (SIGINT), SIGTERM and SIGHUP ask the program to end
// as the close button does: the close runs in the event loop, so the
// settings are saved with every rule of a close. A signal while a close is
// already running (its "Error" box waits for an answer), whoever started
// that close, ends the program at once. The signal handler itself only
// writes a byte to a pipe.
//
// Made before the window, so that a signal during start-up (while the
// start-up error box waits) is a close request too: it is kept until the
// window can take it, and a second one ends the program at once.
//
// A signal that the caller ignored (`nohup`, a script's `&`, which ignores
// SIGINT) stays ignored, and the end puts back each signal's handling as
// it was found and closes the pipe.
//
// One at a time: a process has one handling of each signal. One platform
// file each: POSIX signals, and none on Windows, where ending a program
// reaches its window as a close.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Throws std::logic_error while another one lives.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    Q_DISABLE_COPY_MOVE(TerminationSignals)

    // From now on a close request runs `close`, and one that came before
    // runs it now (from the event loop); `closing` tells whether a close of
    // the window runs right now. Empty: there is no window to close (any
    // longer), and requests wait again.
    void SetClose(std::function<void()> close, std::function<bool()> closing = {});

private:
    struct Platform;

    void Request();

    std::function<void()> close_;
    std::function<bool()> closing_;
    std::unique_ptr<Platform> platform_;
    bool closeRunning_ = false;  // a close that a request started
    bool pending_ = false;
};

}  // namespace reelwise
