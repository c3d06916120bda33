// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Cost of the window's refresh: one number field taking a new value (its
// text, the repaint and the selection), and one click of ">" on the whole
// window, from the click to the repainted window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include "window/Form1.h"
#include "controls/FloatEdit.h"
#include "testsupport/TempFolder.h"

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

void OneClickToRepaint(benchmark::State& state)
{
    const TempFolder folder;
    TForm1 form(folder.Path("reelwise.ini"));
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.BtPlus->click();
        QApplication::processEvents();  // the repaint
    }
}
BENCHMARK(OneClickToRepaint);

}  // namespace
