// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// MIDI on Windows, whose own MIDI (WinMM) offers no port that a program
// makes for itself: with MIDI on and no port named, or one named that is
// not there, the Tape window's MIDI line says what to do, no box comes,
// no port stays open, and the counter goes on counting. Under Wine, which
// has no MIDI device here, no port is present at all; a Windows with a
// loopback driver lists its ports in the line.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <RtMidi.h>

#include <string>
#include <vector>

#include "testsupport/Form1Fixture.h"
#include "window/MidiPanel.h"
#include "window/TapeWindow.h"

namespace reelwise {
namespace {

// The output ports that Windows lists, asked of RtMidi here, not through
// the window: "A, B", or "" where there are none.
std::string OutputPortsPresent()
{
    RtMidiOut out(RtMidi::WINDOWS_MM, "Reelwise test");
    std::string present;
    for (unsigned int i = 0; i < out.getPortCount(); ++i)
        present += (i == 0 ? "" : ", ") + out.getPortName(i);
    return present;
}

struct NoPortCase {
    const char* settings;    // the [Midi] section's keys after Enabled=1
    const char* whenNone;    // the line where no output port is present
    const char* whenSome;    // its start where some are, the ports' names after it
};

// The line for each, as a user reads it.
const NoPortCase noPortCases[] = {
    {"",
     "No MIDI output ports are present, and Windows MIDI offers no port of the program's own: "
     "install a loopback MIDI driver and name its output port in the MIDI settings.",
     "Windows MIDI offers no port of the program's own: name an output port in the MIDI settings "
     "(a loopback driver's); present: "},
    {"OutPort=loopMIDI Port\r\nInPort=loopMIDI Port\r\n",
     "No MIDI output port is named loopMIDI Port: no MIDI output ports are present.",
     "No MIDI output port is named loopMIDI Port; present: "},
};

class MidiWindowsTest : public Form1Fixture {};

TEST_F(MidiWindowsTest, WithNoPortToOpenTheLineSaysWhatToDoAndTheCounterGoesOn)
{
    const std::string present = OutputPortsPresent();
    for (const NoPortCase& test : noPortCases) {
        SCOPED_TRACE(test.settings);
        // A port named that some driver has would open: not this case.
        if (*test.settings != '\0' && present.find("loopMIDI Port") != std::string::npos)
            continue;
        const std::string expected = present.empty() ? test.whenNone : test.whenSome + present + ".";
        form.reset();
        Open("Events=0\r\n\r\n[Midi]\r\nEnabled=1\r\n" + std::string(test.settings));
        EXPECT_EQ(form->MidiState(), expected);
        EXPECT_EQ(form->MidiPorts(), nullptr);
        EXPECT_TRUE(form->Midi().enabled);  // kept as the user chose it

        // The Tape window's MIDI section shows the line; ticked off and on
        // again, it says the same, and nothing else goes wrong.
        QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
        TapeWindow* tape = form->Tape();
        ASSERT_NE(tape, nullptr);
        auto* midi = tape->findChild<MidiPanel*>();
        ASSERT_NE(midi, nullptr);
        EXPECT_TRUE(midi->enabled->isChecked());
        EXPECT_EQ(midi->state->text().toStdString(), expected);
        Click(midi->enabled);
        EXPECT_EQ(midi->state->text(), QStringLiteral("MIDI is off."));
        Click(midi->enabled);
        EXPECT_EQ(midi->state->text().toStdString(), expected);
        EXPECT_EQ(form->MidiPorts(), nullptr);
        // An empty port field hints at what to type, not at a port of the
        // program's own that Windows cannot make.
        EXPECT_EQ(midi->outPort->lineEdit()->placeholderText(), QStringLiteral("a port's name (a loopback driver's)"));

        // The counter counts as ever.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Click(form->BtPlus);
        Click(form->BtPlus);
        EXPECT_EQ(form->feEvents->text(), QStringLiteral("2"));
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
}

}  // namespace
}  // namespace reelwise
