// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The phone page behind a fast wind: 2 s of a tape bringing 1,300 counts a
// second on the 37.9 mm roller (7.74 m/s), its lines handed to the deck on
// the event loop as they reach the program (every 1 ms the lines that have
// come, as one round), a WebSocket client on 127.0.0.1 reading the page's
// messages. Two kinds of arrivals, from the same model of a deck
// (sim/WaveringRun.h, as the MIDI benchmark's):
//   even: one line per count, at its edge, the board's clock true;
//   deck: the speed wavering 0.5 % at 0.5 Hz and 0.2 % at 25 Hz, the
//         board's clock 300 ppm fast and its interrupts up to 8 us late,
//         its link taking 400 lines a second (so counts merge, about
//         three to a line) and each line 1 to 16 ms late through USB.
// Reported: the messages a second; and for every count that makes new
// digits on the display, how long until the page receives a message that
// shows those digits or later ones: from the line's arrival at the program
// (the page's own delay) and from the count's edge on the tape (the whole
// way, the board's link included); mean, 95th percentile and largest, in
// milliseconds, over every such count of every iteration.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "counter/CounterConstants.h"
#include "counter/CounterText.h"
#include "deck/TapeDeck.h"
#include "page/PageServer.h"
#include "sim/WaveringRun.h"
#include "window/DeckDriving.h"
#include "window/PhonePage.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int CountsPerSecond = 1300;
constexpr uint32_t Roller = 37900;  // um
constexpr double RunSeconds = 2;
constexpr int FeedMilliseconds = 1;  // the port's reads: the lines that came, every 1 ms
constexpr int DeadlineMilliseconds = 60000;
constexpr int Mode = cmSigned6;

enum Arrivals { Even, Deck };

sim::WaveringRun::Settings Wind(Arrivals arrivals)
{
    sim::WaveringRun::Settings run;
    run.tape.speed = CountsPerSecond * EventLength(Roller);
    run.roller.diameter = Roller;
    if (arrivals == Even) {
        run.board = sim::EvenBoard();
        return run;
    }
    run.tape.wow = 0.005;
    run.tape.wowHz = 0.5;
    run.tape.flutter = 0.002;
    run.tape.flutterHz = 25;
    run.board.clockPpm = 300;
    run.board.reelSensor = false;
    return run;  // the board's link and latency as sim/SensorBoard.h has them
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The event loop run until `done` holds or the deadline passes, `done`
// asked whenever `check` is called (by the handlers of what it waits for).
// Not QTest::qWaitFor: it sleeps 10 ms between its passes, which would hold
// the page's timers and socket back as the program's own loop never does.
class Waiter {
public:
    bool Until(const std::function<bool()>& done)
    {
        if (done())
            return true;
        done_ = done;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop_, &QEventLoop::quit);
        deadline.start(DeadlineMilliseconds);
        loop_.exec();
        done_ = nullptr;
        return done();
    }
    void Check()
    {
        if (done_ && done_())
            loop_.quit();
    }

private:
    QEventLoop loop_;
    std::function<bool()> done_;
};

// The mean, the 95th percentile and the largest of `values`.
struct Spread {
    double mean = 0, p95 = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const double value : values)
        sum += value;
    return {sum / static_cast<double>(values.size()), values[values.size() * 95 / 100], values.back()};
}

void PageBehindFastWind(benchmark::State& state)
{
    const auto arrivals = static_cast<Arrivals>(state.range(0));
    const sim::WaveringRun::Settings wind = Wind(arrivals);
    // The display's digits in order as the counts make them: the first
    // count of each, and each text's place among them.
    TapeDeck reader;
    const auto lastPossible = static_cast<int64_t>(wind.tape.Run(RunSeconds + 1) / EventLength(Roller)) + 1;
    std::vector<int64_t> firstCount;
    std::map<std::string, size_t> place;
    for (int64_t count = 0; count <= lastPossible; ++count) {
        const std::string text = CounterText(Mode, reader.ReadingAt(count, Mode).value_or(0));
        if (place.emplace(text, firstCount.size()).second)
            firstCount.push_back(count);
    }
    double messages = 0, wallSeconds = 0;
    std::vector<double> fromArrival, fromEdge;  // ms
    for (auto _ : state) {
        TapeDeck deck;
        DeckDriving driving(deck);
        PhonePage page(deck, driving, [] { return Mode; });
        if (!page.Start(0, false)) {
            state.SkipWithError("the page cannot listen");
            return;
        }
        QWebSocket client;
        Waiter waiter;
        std::vector<std::pair<Clock::time_point, size_t>> received;  // when, and the digits' place
        bool strange = false;
        QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) {
            const auto now = Clock::now();
            const std::string display = QJsonDocument::fromJson(text.toUtf8())
                                            .object()
                                            .value(QStringLiteral("display"))
                                            .toString()
                                            .toStdString();
            const auto found = place.find(display);
            if (found == place.end())
                strange = true;
            else
                received.emplace_back(now, found->second);
            waiter.Check();
        });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?token=%2").arg(page.Server().Port()).arg(page.Server().Token())));
        if (!waiter.Until([&] { return !received.empty(); })) {
            state.SkipWithError("no first message");
            return;
        }
        const size_t before = received.size();
        sim::WaveringRun run(wind);
        std::vector<double> edges;          // s from the start, of roller count i + 1
        std::vector<double> lineArrivals;   // s, of the first line that brought count i or more
        int64_t last = -1;                  // the last count handed to the deck
        const auto start = Clock::now();
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            const double now = std::min(RunSeconds, std::chrono::duration<double>(Clock::now() - start).count());
            std::vector<SensorCount> round;
            run.RunUntil(
                now,
                [&](const sim::SimulatedLine& line) {
                    if (line.text || line.count <= last)
                        return;
                    while (static_cast<int64_t>(lineArrivals.size()) <= line.count)
                        lineArrivals.push_back(line.arrivalSeconds);
                    const auto arrival = start + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(line.arrivalSeconds));
                    round.push_back({line.count, last < 0, line.boardMicroseconds, arrival});
                    last = line.count;
                },
                [&](double seconds, int64_t) { edges.push_back(seconds); });
            if (!round.empty())
                deck.TakeSensorCounts(round, Mode);
            if (now >= RunSeconds) {
                feeder.stop();
                waiter.Check();
            }
        });
        feeder.start(FeedMilliseconds);
        const bool ended = waiter.Until([&] {
            return !feeder.isActive() && last >= 0 &&
                   received.back().second == place.at(CounterText(Mode, reader.ReadingAt(last, Mode).value_or(0)));
        });
        if (!ended || strange) {
            state.SkipWithError(strange ? "a message shows digits no count makes" : "the last count never showed");
            return;
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        messages += static_cast<double>(received.size() - before);
        // Each count that made new digits and reached the program: the
        // first message that shows them or later ones.
        auto shown = received.begin() + static_cast<std::ptrdiff_t>(before);
        for (size_t k = 1; k < firstCount.size() && firstCount[k] <= last; ++k) {
            const auto count = static_cast<size_t>(firstCount[k]);
            shown = std::find_if(shown, received.end(), [k](const auto& message) { return message.second >= k; });
            if (shown == received.end())
                break;
            const auto at = [&](double seconds) {
                return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            };
            fromArrival.push_back(Milliseconds(shown->first - at(lineArrivals[count])));
            fromEdge.push_back(Milliseconds(shown->first - at(edges[count - 1])));
        }
    }
    const Spread arrival = SpreadOf(fromArrival), edge = SpreadOf(fromEdge);
    state.counters["messages_per_s"] = messages / wallSeconds;
    state.counters["digits_shown"] = static_cast<double>(fromArrival.size());
    state.counters["arrival_mean_ms"] = arrival.mean;
    state.counters["arrival_p95_ms"] = arrival.p95;
    state.counters["arrival_max_ms"] = arrival.max;
    state.counters["edge_mean_ms"] = edge.mean;
    state.counters["edge_p95_ms"] = edge.p95;
    state.counters["edge_max_ms"] = edge.max;
}
BENCHMARK(PageBehindFastWind)
    ->ArgName("deck")
    ->Arg(Even)
    ->Arg(Deck)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace reelwise
