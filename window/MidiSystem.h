// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <RtMidi.h>

#include <string>

namespace reelwise {

// The MIDI system that the program's ports open on, as this platform has
// it: on Linux JACK where a JACK server runs, ALSA otherwise
// (MidiSystemPosix.cpp); on Windows its multimedia MIDI, WinMM
// (MidiSystemWindows.cpp). The build compiles one of the two.
struct MidiSystem {
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    // As the MIDI panel's line names it: "JACK", "ALSA", "Windows MIDI".
    std::string name;
    // Whether the program can offer ports of its own for a DAW or a patch
    // bay to connect to (JACK's and ALSA's can; WinMM has none): where it
    // cannot, only ports that exist, named in the settings, are opened.
    bool virtualPorts = false;
    // What a failure to open the system's MIDI is put after, for the
    // panel's line: "No JACK server runs, and ALSA's MIDI did not open: ".
    std::string openFailure;
};

// The system to open the ports on now.
MidiSystem ChooseMidiSystem();

}  // namespace reelwise
