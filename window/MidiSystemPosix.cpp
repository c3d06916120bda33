// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MidiSystem.h"

#include <jack/jack.h>

#include <cstdio>

namespace reelwise {
namespace {

// libjack's complaints, on standard error as it writes them, but for those
// of the probe below: no server is an answer there, not an error.
bool probingJack = false;
void JackError(const char* text)
{
    if (!probingJack)
        std::fprintf(stderr, "%s\n", text);
}

// Whether a JACK server runs, asked of libjack itself: an RtMidi client
// that finds none keeps a buffer it never frees.
bool JackServerRuns()
{
    jack_set_error_function(&JackError);
    probingJack = true;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Reelwise probe", JackNoStartServer, &status);
    probingJack = false;
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

}  // namespace

MidiSystem ChooseMidiSystem()
{
    if (JackServerRuns())
        return {RtMidi::UNIX_JACK, "JACK", true, "The MIDI ports did not open: "};
    return {RtMidi::LINUX_ALSA, "ALSA", true, "No JACK server runs, and ALSA's MIDI did not open: "};
}

}  // namespace reelwise
