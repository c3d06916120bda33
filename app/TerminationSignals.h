#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace reelwise {

// Ctrl+C in a terminal (SIGINT), SIGTERM and SIGHUP ask the program to end
// as the close button does: `close` runs in the event loop, so the settings
// are saved with every rule of a close. A second signal while that close is
// still running (an "Error" box waits for an answer) ends the program at
// once. The signal handler itself only writes a byte to a pipe.
//
// One platform file each: POSIX signals, and none on Windows, where ending
// a program reaches its window as a close.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void()> close, QObject* parent = nullptr);
    ~TerminationSignals() override;
    Q_DISABLE_COPY_MOVE(TerminationSignals)

private:
    void Arrived();

    std::function<void()> close_;
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
};

}  // namespace reelwise
