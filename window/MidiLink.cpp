// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MidiLink.h"

#include <QTimer>

#include <RtMidi.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "deck/TapeDeck.h"
#include "midi/TapeTime.h"
#include "window/DeckDriving.h"
#include "window/MidiSystem.h"

namespace reelwise {
namespace {

// A quarter frame is due every 8.3 ms at 30 frames a second: the ticks
// come at a quarter of that, so none leaves more than 2 ms late.
constexpr int TickMilliseconds = 2;
// RtMidi's input queue: SysEx of a locate is 13 bytes; room for bursts.
constexpr unsigned int InputQueue = 1024;

}  // namespace

struct MidiLink::Ports {
    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<RtMidiIn> in;
};

MidiLink::MidiLink(TapeDeck& deck, DeckDriving& driving, QObject* parent)
    : QObject(parent), deck_(deck), driving_(driving), epoch_(std::chrono::steady_clock::now())
{
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(TickMilliseconds);
    connect(timer_, &QTimer::timeout, this, &MidiLink::Tick);
}

MidiLink::~MidiLink()
{
    Close();
}

double MidiLink::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

namespace {

// RtMidi's warnings, kept rather than printed: a port that did not open
// says why here, for the window's line.
void KeepWarning(RtMidiError::Type, const std::string& text, void* failed)
{
    *static_cast<std::string*>(failed) = text;
}

// The first port whose name holds `name`; none.
template <class Port>
std::optional<unsigned int> PortNamed(Port& port, const std::string& name)
{
    const unsigned int count = port.getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (port.getPortName(i).find(name) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

// The names of the ports a Port (RtMidiOut or RtMidiIn) can open, but the
// program's own; none where the system did not answer.
template <class Port>
std::vector<std::string> PortNames()
{
    std::vector<std::string> names;
    try {
        Port port(ChooseMidiSystem().api, "Reelwise ports");
        std::string ignored;
        port.setErrorCallback(&KeepWarning, &ignored);
        // The program's own: its client's name first ("Reelwise:", or
        // "Reelwise-01:" where JACK renamed its second client), then one of
        // its ports' ("Reelwise:time code out" on JACK, with "128:0" after
        // it on ALSA).
        const auto own = [](const std::string& name) {
            return name.rfind(MidiLink::ClientName, 0) == 0 &&
                   (name.find(std::string(":") + MidiLink::OutPortName) != std::string::npos ||
                    name.find(std::string(":") + MidiLink::InPortName) != std::string::npos);
        };
        const unsigned int count = port.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            std::string name = port.getPortName(i);
            if (!name.empty() && !own(name))
                names.push_back(std::move(name));
        }
    } catch (const RtMidiError&) {
        // No MIDI system to ask: no port to list.
    }
    return names;
}

// Why no `direction` port ("output", "input") opened: the one named is not
// there or, with none named, the system offers no port of the program's
// own. The ports present follow, for the user to name one; none present
// is said as such, and with nothing named, what would make one.
//   "No MIDI output port is named Loop; present: Microsoft GS Wavetable Synth 0."
//   "No MIDI input ports are present, and Windows MIDI offers no port of the program's own: ..."
template <class Port>
std::string NoPort(Port& port, const std::string& direction, const std::string& named, const MidiSystem& system)
{
    std::string present;
    const unsigned int count = port.getPortCount();
    for (unsigned int i = 0; i < count; ++i)
        present += (i == 0 ? "" : ", ") + port.getPortName(i);
    if (named.empty() && present.empty())
        return "No MIDI " + direction + " ports are present, and " + system.name +
               " offers no port of the program's own: install a loopback MIDI driver and name its " + direction +
               " port in the MIDI settings.";
    if (named.empty())
        return system.name + " offers no port of the program's own: name an " + direction +
               " port in the MIDI settings (a loopback driver's); present: " + present + ".";
    if (present.empty())
        return "No MIDI " + direction + " port is named " + named + ": no MIDI " + direction + " ports are present.";
    return "No MIDI " + direction + " port is named " + named + "; present: " + present + ".";
}

}  // namespace

std::vector<std::string> MidiLink::OutPortNames()
{
    return PortNames<RtMidiOut>();
}

std::vector<std::string> MidiLink::InPortNames()
{
    return PortNames<RtMidiIn>();
}

bool MidiLink::Open(const MidiOptions& options)
{
    Close();
    options_ = options;
    error_.clear();
    auto ports = std::make_unique<Ports>();
    const MidiSystem system = ChooseMidiSystem();
    system_ = system.name;
    try {
        ports->out = std::make_unique<RtMidiOut>(system.api, ClientName);
        ports->in = std::make_unique<RtMidiIn>(system.api, ClientName, InputQueue);
        std::string failure;
        ports->out->setErrorCallback(&KeepWarning, &failure);
        ports->in->setErrorCallback(&KeepWarning, &failure);
        // A port of the program's own where none is named and the system
        // can make one; else the one named, which must exist.
        if (options.outPort.empty() && system.virtualPorts) {
            ports->out->openVirtualPort(OutPortName);
        } else if (const std::optional<unsigned int> port =
                       options.outPort.empty() ? std::nullopt : PortNamed(*ports->out, options.outPort)) {
            ports->out->openPort(*port, OutPortName);
        } else {
            error_ = NoPort(*ports->out, "output", options.outPort, system);
            return false;
        }
        // SysEx in: machine control; time code and active sensing left out.
        ports->in->ignoreTypes(false, true, true);
        ports->in->setCallback(
            [](double, std::vector<unsigned char>* message, void* self) {
                auto* link = static_cast<MidiLink*>(self);
                {
                    const std::lock_guard<std::mutex> lock(link->mutex_);
                    link->arrived_.push_back(*message);
                }
                QMetaObject::invokeMethod(link, &MidiLink::TakeMessages, Qt::QueuedConnection);
            },
            this);
        if (options.inPort.empty() && system.virtualPorts) {
            ports->in->openVirtualPort(InPortName);
        } else if (const std::optional<unsigned int> port =
                       options.inPort.empty() ? std::nullopt : PortNamed(*ports->in, options.inPort)) {
            ports->in->openPort(*port, InPortName);
        } else {
            error_ = NoPort(*ports->in, "input", options.inPort, system);
            return false;
        }
        if (!failure.empty()) {
            error_ = "The MIDI ports did not open: " + failure;
            return false;
        }
    } catch (const RtMidiError& failure) {
        error_ = system.openFailure + failure.getMessage();
        return false;
    }
    ports_ = std::move(ports);
    sender_.Configure(options.rate, options.offsetSeconds);
    watch_ = deck_.Watch([this] { Tick(); });
    timer_->start();
    Tick();
    return true;
}

void MidiLink::Close()
{
    timer_->stop();
    if (watch_ >= 0)
        deck_.Unwatch(watch_);
    watch_ = -1;
    if (ports_ && ports_->in)
        ports_->in->cancelCallback();
    ports_.reset();
    const std::lock_guard<std::mutex> lock(mutex_);
    arrived_.clear();
}

bool MidiLink::IsOpen() const
{
    return ports_ != nullptr;
}

void MidiLink::Tick()
{
    if (!ports_)
        return;
    const double now = Now();
    const bool playing = deck_.Speed().motion == TapeMotion::Playing;
    for (const midi::Message& message : sender_.Tick(now, midi::TapeSeconds(deck_.CounterState()), playing)) {
        try {
            ports_->out->sendMessage(message.data(), message.size());
        } catch (const RtMidiError&) {
            // A port that a server took away: the time code pauses; the
            // next Open tells.
        }
    }
}

void MidiLink::TakeMessages()
{
    std::vector<std::vector<uint8_t>> arrived;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        arrived.swap(arrived_);
    }
    for (const std::vector<uint8_t>& message : arrived) {
        const std::optional<uint8_t> device = midi::MachineControlDevice(message.data(), message.size());
        if (!device)
            continue;
        // Another device's commands are read as that device would read
        // them, to be shown refused.
        if (*device != midi::AllDevicesId && *device != options_.deviceId) {
            for (const midi::MachineCommand& command :
                 midi::ParseMachineControl(message.data(), message.size(), *device))
                emit Commanded(QString::fromStdString(midi::CommandText(command)), false,
                               QString::fromStdString(NotThisDevice(*device)));
            continue;
        }
        for (const midi::MachineCommand& command :
             midi::ParseMachineControl(message.data(), message.size(), options_.deviceId))
            Carry(command);
    }
}

std::string MidiLink::NotThisDevice(uint8_t device) const
{
    const std::string sent = "Sent to device " + std::to_string(device) + "; this deck answers to ";
    if (options_.deviceId == midi::AllDevicesId)
        return sent + "every device's id (127) alone.";
    return sent + std::to_string(options_.deviceId) + " and to every device's (127).";
}

void MidiLink::Carry(const midi::MachineCommand& command)
{
    using Kind = midi::MachineCommand::Kind;
    const QString what = QString::fromStdString(midi::CommandText(command));
    // The driver's answer: why it refused is its line.
    const auto answer = [&](bool taken) {
        emit Commanded(what, taken, taken ? QString() : QString::fromStdString(driving_.Line()));
    };
    switch (command.kind) {
    case Kind::Stop:
        answer(driving_.Stop());
        return;
    case Kind::Play:
    case Kind::DeferredPlay:
        answer(driving_.PressKey(DeckKey::Play));
        return;
    case Kind::FastForward:
        answer(driving_.PressKey(DeckKey::WindForward));
        return;
    case Kind::Rewind:
        answer(driving_.PressKey(DeckKey::WindBack));
        return;
    case Kind::Locate:
        break;
    }
    const std::string name = midi::TimeCodeText(command.target);
    const std::optional<double> now = midi::TapeSeconds(deck_.CounterState());
    if (!now) {
        emit Commanded(what, false, QStringLiteral("The counter has no time: its speed is 0."));
        return;
    }
    const std::optional<double> seconds = midi::TapeSecondsOfCode(command.target, options_.offsetSeconds, *now);
    const std::optional<int64_t> place =
        seconds ? midi::PlaceOfTapeSeconds(*seconds, deck_.CounterState(), deck_.Marks().Here()) : std::nullopt;
    if (!place) {
        emit Commanded(what, false, QStringLiteral("No place of the tape has that time."));
        return;
    }
    answer(driving_.GoToPlace(*place, name));
}

}  // namespace reelwise
