// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/MachineControl.h"
#include "midi/TimeCodeSender.h"

class QTimer;

namespace reelwise {

class DeckDriving;
class TapeDeck;

// What the MIDI link is set to: the time code's rate, the offset that
// makes the counter's zero the DAW's bar one (seconds), the device id the
// machine control answers to besides every device's (0 to 7E), and the
// ports: an empty name opens a port of the program's own, which the DAW
// or a patch bay connects to, where the system can make one (JACK, ALSA;
// not Windows' WinMM, where a port must be named); a name opens the first
// existing port whose name holds it.
struct MidiOptions {
    midi::FrameRate rate = midi::FrameRate::Fps25;
    double offsetSeconds = 0;
    uint8_t deviceId = midi::AllDevicesId;
    std::string outPort;
    std::string inPort;
};

// The program's MIDI ports, through RtMidi, on the system that
// window/MidiSystem chooses: JACK's where a JACK server runs, ALSA's
// otherwise, Windows' own on Windows. Out goes the time code of the tape as the deck
// has it (the stream of midi/TimeCodeSender, ticked every few milliseconds
// and as each count changes the deck); in comes machine control, each
// command given to the deck's driver as the Tape window's buttons give
// theirs: stop, play, the winds, and a locate to the tape's place at the
// time code named.
class MidiLink : public QObject {
    Q_OBJECT

public:
    MidiLink(TapeDeck& deck, DeckDriving& driving, QObject* parent = nullptr);
    ~MidiLink() override;
    Q_DISABLE_COPY_MOVE(MidiLink)

    // Opens both ports (closing any open ones first); false with the
    // reason in Error() where either fails, and then none is open. A port
    // not found is said with the ports there are:
    //   "No MIDI output port is named Loop; present: Microsoft GS Wavetable Synth 0."
    bool Open(const MidiOptions& options);
    void Close();
    bool IsOpen() const;
    // "JACK", "ALSA" or "Windows MIDI": the system the ports are open on.
    std::string System() const { return system_; }
    std::string Error() const { return error_; }
    const MidiOptions& Options() const { return options_; }
    // The names of the program's own ports, as a patch bay lists them.
    static constexpr const char* ClientName = "Reelwise";
    static constexpr const char* OutPortName = "time code out";
    static constexpr const char* InPortName = "machine control in";
    // The ports the MIDI system offers now, on the system Open would use
    // (JACK where its server runs, ALSA otherwise), as RtMidi names them:
    // those the time code can go to, and those machine control can come
    // from; none where the system does not answer. The program's own are
    // left out: the time code is not sent to its own machine control.
    static std::vector<std::string> OutPortNames();
    static std::vector<std::string> InPortNames();

signals:
    // A machine control command came, in words ("locate 01:00:05:12",
    // midi::CommandText's), whether it was taken, and why not where it was
    // not: the driver's refusal, another device's id, a code no place of
    // the tape has.
    void Commanded(const QString& what, bool taken, const QString& why);

private:
    struct Ports;
    void Tick();
    void TakeMessages();
    void Carry(const midi::MachineCommand& command);
    // Why a command sent to `device` is not this deck's.
    std::string NotThisDevice(uint8_t device) const;
    double Now() const;

    TapeDeck& deck_;  // watched: its changes tick the time code
    DeckDriving& driving_;
    MidiOptions options_;
    std::unique_ptr<Ports> ports_;
    midi::TimeCodeSender sender_;
    QTimer* timer_;
    int watch_ = -1;
    std::string system_;
    std::string error_;
    std::chrono::steady_clock::time_point epoch_;
    // The messages RtMidi's thread brought, for the window's thread.
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> arrived_;
};

}  // namespace reelwise
