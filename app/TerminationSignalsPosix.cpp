#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace reelwise {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t SignalCount = std::size(Signals);

// The pipe from the handler to the event loop; written only by the handler.
int signalPipe[2] = {-1, -1};
// Each signal's handling as the program found it, put back at the end.
struct sigaction foundActions[SignalCount];
bool installed[SignalCount] = {};

extern "C" void OnTerminationSignal(int)
{
    // Only what a signal handler may do: one write, errno kept.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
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
    for (size_t i = 0; i < SignalCount; ++i) {
        if (::sigaction(Signals[i], nullptr, &foundActions[i]) != 0)
            continue;
        // Ignored by whoever started the program: their wish stands.
        if (foundActions[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(Signals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    for (size_t i = 0; i < SignalCount; ++i) {
        if (installed[i])
            ::sigaction(Signals[i], &foundActions[i], nullptr);
        installed[i] = false;
    }
}

void TerminationSignals::Arrived()
{
    // One request a signal: two that came together (Ctrl+C, then kill) are
    // two requests, as if the loop had heard them one by one.
    char bytes[64];
    for (ssize_t got; (got = ::read(signalPipe[0], bytes, sizeof bytes)) > 0;) {
        for (ssize_t i = 0; i < got; ++i)
            Request();
    }
}

}  // namespace reelwise
