#include "app/TerminationSignals.h"

namespace reelwise {

// Windows ends a program with a window by closing that window, which Qt
// hands to the window's own close: nothing to do here.
TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), close_(std::move(close))
{
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::Arrived()
{
}

}  // namespace reelwise
