// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The phone page behind a fast wind: 1,300 counts a second for 2 s fed to
// the deck on the event loop (13 every 10 ms, as a sensor's rounds bring
// them), a WebSocket client on 127.0.0.1 reading the page's messages.
// Reported: the messages a second, and how long after the count that
// first made a display's digits the message that shows them arrives
// (mean and worst), in milliseconds.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "counter/CounterConstants.h"
#include "counter/CounterText.h"
#include "deck/TapeDeck.h"
#include "page/PageServer.h"
#include "window/DeckDriving.h"
#include "window/PhonePage.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

void PageBehindFastWind(benchmark::State& state)
{
    constexpr int CountsPerSecond = 1300;
    constexpr int TickMilliseconds = 10;
    constexpr int CountsPerTick = CountsPerSecond * TickMilliseconds / 1000;
    constexpr int Seconds = 2;
    constexpr int Counts = Seconds * CountsPerSecond;
    constexpr int DeadlineMilliseconds = 60000;
    double messages = 0, delaySum = 0, delayWorst = 0, delays = 0, wallSeconds = 0;
    for (auto _ : state) {
        TapeDeck deck;
        DeckDriving driving(deck);
        PhonePage page(deck, driving, [] { return int{cmSigned6}; });
        if (!page.Start(0, false)) {
            state.SkipWithError("the page cannot listen");
            return;
        }
        std::map<std::string, Clock::time_point> firstShown;  // a display's digits: when a count first made them
        QWebSocket client;
        int received = 0;
        bool ended = false;
        std::string last;
        QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const auto now = Clock::now();
            ++received;
            last = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("display")).toString().toStdString();
            const auto shown = firstShown.find(last);
            if (shown != firstShown.end()) {
                const double delay = std::chrono::duration<double, std::milli>(now - shown->second).count();
                delaySum += delay;
                delayWorst = std::max(delayWorst, delay);
                ++delays;
            }
        });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?token=%2").arg(page.Server().Port()).arg(page.Server().Token())));
        if (!QTest::qWaitFor([&] { return received > 0; }, DeadlineMilliseconds)) {
            state.SkipWithError("no first message");
            return;
        }
        const int before = received;
        deck.TakeSensorCount({0, true}, cmSigned6);
        int64_t count = 0;
        QTimer feeder;
        const auto start = Clock::now();
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            for (int i = 0; i < CountsPerTick && count < Counts; ++i) {
                ++count;
                deck.TakeSensorCount({count, false, std::nullopt, Clock::now()}, cmSigned6);
                firstShown.emplace(CounterText(cmSigned6, deck.CounterState().FReading), Clock::now());
            }
            if (count >= Counts)
                feeder.stop();
        });
        feeder.start(TickMilliseconds);
        const std::string end = CounterText(cmSigned6, deck.ReadingAt(Counts, cmSigned6).value_or(0));
        ended = QTest::qWaitFor([&] { return count >= Counts && last == end; }, DeadlineMilliseconds);
        if (!ended) {
            state.SkipWithError("the last count never showed");
            return;
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        messages += received - before;
    }
    state.counters["messages_per_s"] = messages / wallSeconds;
    state.counters["delay_mean_ms"] = delays > 0 ? delaySum / delays : 0;
    state.counters["delay_worst_ms"] = delayWorst;
}
BENCHMARK(PageBehindFastWind)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace reelwise
