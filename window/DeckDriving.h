// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

#include "deck/DeckDriver.h"
#include "deck/DeckProfiles.h"
#include "window/SensorLink.h"

class QTimer;

namespace reelwise {

class TapeDeck;

// The windows' side of the deck's driver: the orders a user gives in the
// Tape window, each naming a mark by its id, given to the Qt-free
// DeckDriver; the sensor's batches handed to it after the deck took their
// counts; and, every 10 ms while it drives, the bytes it has for the board
// sent through the sensor's link. Each change ends in Changed(), which the
// Tape window and the main window's caption read.
//
// With no sensor chosen, or one that has sent no count yet, every order is
// refused with a line that says what to do. Let go (Farewell) before the
// link closes: the board stops the deck and frees its outputs.
class DeckDriving : public QObject {
    Q_OBJECT

public:
    explicit DeckDriving(const TapeDeck& deck, QObject* parent = nullptr);
    ~DeckDriving() override;
    Q_DISABLE_COPY_MOVE(DeckDriving)

    // The deck's values as the settings file keeps them. A drive that runs
    // is let go first; the braking learned so far goes with the old values.
    void Configure(const DeckSettings& settings);
    // The link the commands go on; none: no sensor chosen. A drive on the
    // link before is let go on it first (call it before that link closes).
    void UseLink(SensorLink* link);
    // A batch of the sensor's, after the deck took its counts.
    void Take(const SensorLink::Batch& batch);

    // Orders, false where refused (the reason is the Line()).
    bool GoToMark(int32_t id);
    bool ReturnToZero();
    // The tape's end less the deck's margin (the settings' EndMarginM).
    bool GoToEnd();
    bool PlayToMark(int32_t id);
    // From the mark to the next one along the tape, `times` passes.
    bool LoopFromMark(int32_t id, int times);
    // To a place of the tape that no mark has (in the deck's events), named
    // for the line ("10:00:00:00"): a DAW's locate.
    bool GoToPlace(int64_t events, std::string name);
    // One key of the deck's, pressed as a remote's (play, a wind): the
    // deck goes on as the key left it once the board answered.
    bool PressKey(DeckKey key);
    // The user's stop: whatever runs, the deck is stopped; false where
    // there is no board to stop it with (the Line() says so).
    bool Stop();
    // The bytes that stop and free the deck sent now, as the link is about
    // to close (the window closes, the program ends, another port).
    void Farewell();

    bool Driving() const;
    // What the locator does now: idle, winding, approaching...
    Locator::Phase Phase() const;
    // What the drive does, how far and how long to go; how it ended.
    std::string Line() const;
    // What the settings file keeps of the deck: the braking as learned.
    DeckSettings Learned() const;
    // An order was given since the start: the learned braking is worth
    // keeping in the settings file.
    bool Ordered() const { return ordered_; }

signals:
    void Changed();

private:
    bool Refuse(std::string why);
    bool Ready();
    // `landing`: where the drive ends, where that is not the target (a
    // loop's end); empty: the target.
    bool Accepted(bool taken, std::string target, int loopTimes = 0, std::string landing = {});
    void Pump();
    std::string Events(int64_t events) const;  // "3 events (18 mm)"

    const TapeDeck& deck_;
    std::unique_ptr<DeckDriver> driver_;
    SensorLink* link_ = nullptr;
    bool counting_ = false;       // the link's board has sent counts
    QTimer* timer_;
    std::string refusal_;         // why the last order was not taken
    std::string target_;          // "Chorus", "Zero to Chorus": what the drive goes to
    std::string landing_;         // the mark the drive ends at: "Chorus"
    int loopTimes_ = 0;           // the passes of the loop that runs; 0: no loop
    bool userStopped_ = false;
    bool ordered_ = false;
};

}  // namespace reelwise
