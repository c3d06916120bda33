#include "app/TerminationSignals.h"

namespace reelwise {

// Windows ends a program with a window by closing that window, which Qt
// hands to the window's own close: no signal to turn into a request.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::Arrived()
{
    Request();
}

}  // namespace reelwise
