// Until the window exists, the program shows what its counter does: in each
// mode it runs the tape up to the end of the counter's range and one event
// past it, and prints what the display reads.

#include <cstdio>

#include "controls/NumberText.h"
#include "counter/Counter.h"
#include "counter/CounterText.h"

namespace {

constexpr double MetresPerMicrometre = 0.000001;

const char* const ModeCaptions[] = {"6 digits signed", "6 digits unsigned", "6 digits unsigned s/10",
                                    "7 digits signed s/10"};

void PrintCounter(const char* what, const reelwise::Counter& counter, int mode)
{
    using namespace reelwise;
    const std::string metres = NumberToText(static_cast<double>(counter.FMetrage) * MetresPerMicrometre, ffFixed, 11, 6);
    std::printf("  %-22s events %11d  metrage %14s m  time \"%s\"\n", what, counter.FEvents,
                metres.c_str(), CounterText(mode, counter.FReading).c_str());
}

}  // namespace

int main()
{
    using namespace reelwise;
    std::printf("Reelwise counter, roller 37.900 mm, tape at 19.05 cm/s\n");
    for (int mode = cmSigned6; mode <= cmSigned7Tenths; ++mode) {
        std::printf("%s\n", ModeCaptions[mode]);
        Counter counter;
        counter.StepEvents(0, mode);
        PrintCounter("start", counter, mode);
        counter.StepEvents(1, mode);
        PrintCounter("one event on", counter, mode);
        counter.ForceOverflow(mode);
        PrintCounter("end of the range", counter, mode);
        counter.StepEvents(1, mode);
        PrintCounter("one event past it", counter, mode);
    }
    return 0;
}
