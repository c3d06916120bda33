// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MidiSystem.h"

namespace reelwise {

// Windows' multimedia MIDI, the one every Windows has. It offers the ports
// of the devices and drivers installed, and none that a program makes for
// itself: a DAW on the same computer meets the program through a loopback
// driver's pair of ports.
MidiSystem ChooseMidiSystem()
{
    return {RtMidi::WINDOWS_MM, "Windows MIDI", false, "Windows' MIDI did not open: "};
}

}  // namespace reelwise
