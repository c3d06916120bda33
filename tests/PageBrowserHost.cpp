// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A deck served on the phone page for a real browser to open
// (page-browser-test.sh): the counter 20 s into the tape, a mark "Chorus"
// 10 s in. It prints the page's address on its first line, then each order
// a page sends ("order zero"), and ends after the seconds given (default
// 120) or when its caller stops it.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "page/PageServer.h"
#include "window/DeckDriving.h"
#include "window/PhonePage.h"

int main(int argc, char** argv)
{
    using namespace reelwise;
    QCoreApplication application(argc, argv);
    constexpr int TenSecondsOfEvents = 320;  // 37.9 mm roller, 19.05 cm/s
    constexpr int DefaultLifeSeconds = 120;
    constexpr int MillisecondsPerSecond = 1000;
    const int life = argc > 1 ? std::atoi(argv[1]) : DefaultLifeSeconds;
    TapeDeck deck;
    deck.StepEvents(TenSecondsOfEvents, cmSigned6);
    const std::optional<int32_t> mark = deck.AddMark();
    if (!mark || !deck.RenameMark(*mark, "Chorus"))
        return 1;
    deck.StepEvents(TenSecondsOfEvents, cmSigned6);
    DeckDriving driving(deck);
    PhonePage page(deck, driving, [] { return int{cmSigned6}; });
    if (!page.Start(0, false)) {
        std::fprintf(stderr, "%s\n", page.Server().Error().toStdString().c_str());
        return 1;
    }
    QObject::connect(&page.Server(), &PageServer::Ordered, [](const std::string& order) {
        std::printf("order %s\n", order.c_str());
        std::fflush(stdout);
    });
    std::printf("%s\n", page.Server().Address().toStdString().c_str());
    std::fflush(stdout);
    QTimer::singleShot(life > 0 ? life * MillisecondsPerSecond : DefaultLifeSeconds * MillisecondsPerSecond, &application,
                       &QCoreApplication::quit);
    return application.exec();
}
