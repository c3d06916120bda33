// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace reelwise {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t SignalCount = std::size(Signals);

// The one thing the handler needs: the pipe's end it writes to, -1 while no
// instance lives. Lock-free, so that a handler may read it.
std::atomic<int> handlerPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// The instance that lives, to refuse a second one.
std::atomic<bool> instanceLives{false};

extern "C" void OnTerminationSignal(int)
{
    // Only what a signal handler may do: one write, errno kept.
    const int saved = errno;
    const char byte = 1;
    const int pipe = handlerPipe.load();
    if (pipe >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(pipe, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct TerminationSignals::Platform {
    int pipe[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    // Each signal's handling as the program found it, put back at the end.
    struct sigaction found[SignalCount] = {};
    bool installed[SignalCount] = {};
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), platform_(std::make_unique<Platform>())
{
    if (instanceLives.exchange(true))
        throw std::logic_error("one TerminationSignals at a time");
    Platform& p = *platform_;
    if (::pipe(p.pipe) != 0) {
        p.pipe[0] = p.pipe[1] = -1;
        return;
    }
    for (const int end : p.pipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);  // a burst of signals never blocks the handler
    }
    handlerPipe = p.pipe[1];
    p.notifier = new QSocketNotifier(p.pipe[0], QSocketNotifier::Read, this);
    connect(p.notifier, &QSocketNotifier::activated, this, [this] {
        // One request a signal: two that came together (Ctrl+C, then kill)
        // are two requests, as if the loop had heard them one by one.
        char bytes[64];
        for (ssize_t got; (got = ::read(platform_->pipe[0], bytes, sizeof bytes)) > 0;) {
            for (ssize_t i = 0; i < got; ++i)
                Request();
        }
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < SignalCount; ++i) {
        if (::sigaction(Signals[i], nullptr, &p.found[i]) != 0)
            continue;
        // Ignored by whoever started the program: their wish stands.
        if (p.found[i].sa_handler == SIG_IGN)
            continue;
        p.installed[i] = ::sigaction(Signals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    Platform& p = *platform_;
    for (size_t i = 0; i < SignalCount; ++i) {
        if (p.installed[i])
            ::sigaction(Signals[i], &p.found[i], nullptr);
    }
    // No handler writes to the pipe any more: it goes.
    handlerPipe = -1;
    delete p.notifier;
    for (const int end : p.pipe) {
        if (end >= 0)
            ::close(end);
    }
    instanceLives = false;
}

}  // namespace reelwise
