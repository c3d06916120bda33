// Cost of one number field's refresh as the window makes it after a click:
// a new Value, its text, the repaint and the selection.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "controls/FloatEdit.h"

namespace {

using namespace reelwise;

void FieldTakesANewValue(benchmark::State& state)
{
    TFloatEdit field;
    field.SetMaxValue(1e6);
    field.SetPrec(11);
    field.SetDigits(6);
    field.show();
    double value = 2743.199999;
    for (auto _ : state) {
        value = value == 2743.199999 ? 1.234567 : 2743.199999;
        field.SetValue(value);
    }
}
BENCHMARK(FieldTakesANewValue);

}  // namespace

// Offscreen unless the caller chose a platform, like the widget tests.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
