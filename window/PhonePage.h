// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "page/PageState.h"

class QTimer;

namespace reelwise {

class DeckDriving;
class PageServer;
class TapeDeck;

// The deck on the phone page: what the main window and the Tape window
// show, sent to the page's listeners at most once a frame (1/30 s apart) however
// fast the counts come (a fast wind brings 1,300 a second), and only where
// something changed; twice a second too while it listens, since the
// meter's "standing" comes with time, not with a count. The page's orders
// go to the same DeckDriving intents as the Tape window's buttons.
class PhonePage : public QObject {
    Q_OBJECT

public:
    using ModeSource = std::function<int()>;  // the main window's mode

    PhonePage(TapeDeck& deck, DeckDriving& driving, ModeSource mode, QObject* parent = nullptr);
    ~PhonePage() override;
    Q_DISABLE_COPY_MOVE(PhonePage)

    // The page served on the port, from this computer or the network;
    // false with the server's Error() where it cannot listen.
    bool Start(uint16_t port, bool network);
    void Stop();
    PageServer& Server() const { return *server_; }

    // Frames run since the start, each of which sent a message or none.
    int64_t Frames() const { return frames_; }
    // What the page shows now.
    PageState State() const;

signals:
    // An order from a page that was refused, and why: shown, never done.
    void Refused(const std::string& why);

private:
    void Schedule();
    void Frame();
    void Order(const std::string& text);

    TapeDeck& deck_;
    DeckDriving& driving_;
    ModeSource mode_;
    PageServer* server_;
    PageGate gate_;
    QTimer* frame_;    // one message a frame at most
    QElapsedTimer sinceFrame_;  // the last frame's time
    QTimer* ticker_;   // the meter's standing comes with time
    int watcher_;
    int64_t frames_ = 0;
};

}  // namespace reelwise
