#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace reelwise {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe from the handler to the event loop; written only by the handler.
int signalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    // Only what a signal handler may do: one write, errno kept.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close))
{
    if (::pipe(signalPipe) != 0)
        return;
    for (const int end : signalPipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);  // a burst of signals never blocks the handler
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Arrived);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : Signals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : Signals)
        ::sigaction(number, &action, nullptr);
}

void TerminationSignals::Arrived()
{
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (closing_) {
        // Asked again while the close waits on a dialog: at once, and with
        // the program's one exit code.
        std::_Exit(0);
    }
    // Out of this notification first, so that a second signal is heard
    // while the close shows a box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            closing_ = true;
            close_();
            closing_ = false;
        },
        Qt::QueuedConnection);
}

}  // namespace reelwise
