// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/PhonePage.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include "deck/TapeDeck.h"
#include "page/PageCommand.h"
#include "page/PageServer.h"
#include "window/DeckDriving.h"

namespace reelwise {
namespace {

constexpr int FrameMilliseconds = 33;   // 1/30 s: a phone's eye needs no more
constexpr int TickMilliseconds = 500;   // the meter's standing, as the Tape window's

}  // namespace

PhonePage::PhonePage(TapeDeck& deck, DeckDriving& driving, ModeSource mode, QObject* parent)
    : QObject(parent), deck_(deck), driving_(driving), mode_(std::move(mode)), server_(new PageServer(this))
{
    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    connect(frame_, &QTimer::timeout, this, &PhonePage::Frame);
    ticker_ = new QTimer(this);
    ticker_->setInterval(TickMilliseconds);
    connect(ticker_, &QTimer::timeout, this, &PhonePage::Schedule);
    watcher_ = deck_.Watch([this] { Schedule(); });
    connect(&driving_, &DeckDriving::Changed, this, &PhonePage::Schedule);
    connect(server_, &PageServer::Ordered, this, &PhonePage::Order);
}

PhonePage::~PhonePage()
{
    deck_.Unwatch(watcher_);
}

bool PhonePage::Start(uint16_t port, bool network)
{
    ticker_->stop();
    if (!server_->Start(port, network))
        return false;
    // A new server's first listener gets the whole state at once.
    gate_.Reset();
    Frame();
    ticker_->start();
    return true;
}

void PhonePage::Stop()
{
    ticker_->stop();
    frame_->stop();
    server_->Stop();
}

PageState PhonePage::State() const
{
    return ReadPageState(deck_, mode_(), driving_.Phase(), driving_.Driving(), driving_.Line());
}

// A change starts the frame's timer unless it runs: every change until it
// fires goes out in its one message. It fires a frame after the last
// frame, or at once where that is longer ago: a count after a pause is on
// the page without waiting a frame.
void PhonePage::Schedule()
{
    if (!server_->Listening() || frame_->isActive())
        return;
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : FrameMilliseconds;
    frame_->start(static_cast<int>(std::clamp<qint64>(FrameMilliseconds - since, 0, FrameMilliseconds)));
}

void PhonePage::Frame()
{
    sinceFrame_.start();
    ++frames_;
    if (std::optional<std::string> message = gate_.Offer(State()))
        server_->Publish(*message);
}

void PhonePage::Order(const std::string& text)
{
    const PageCommand command = ParsePageCommand(text);
    switch (command.kind) {
    case PageCommand::Kind::Stop:
        driving_.Stop();
        break;
    case PageCommand::Kind::Zero:
        driving_.ReturnToZero();
        break;
    case PageCommand::Kind::GoTo:
        driving_.GoToMark(command.markId);
        break;
    case PageCommand::Kind::Refused:
        emit Refused(command.refusal);
        break;
    }
}

}  // namespace reelwise
