// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The Tape window's MIDI section on its own, with the MIDI system's ports
// given by the test: the port lists as they open, a port picked from one,
// and the line of the last machine control command.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

#include "window/MidiPanel.h"

namespace reelwise {
namespace {

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A port list is asked of the MIDI system as it opens, never before (a
// machine with no MIDI is not asked as the window is made), each time
// anew; the name typed stays through it; a port picked is the choice.
TEST(MidiPanelTest, PortListsAreAskedAsTheyOpenAndAPortPickedIsTheChoice)
{
    std::vector<std::string> offered;
    int asked = 0;
    std::vector<MidiChoice> used;
    MidiChoice choice;
    choice.outPort = "typed";
    MidiPanel panel(
        choice, "MIDI is off.",
        [&](const MidiChoice& taken) {
            used.push_back(taken);
            return std::string("Time code out and machine control in on JACK.");
        },
        [&] {
            ++asked;
            return offered;
        });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(panel.outPort->count(), 0);
    EXPECT_EQ(panel.outPort->currentText(), QStringLiteral("typed"));

    offered = {"daw:time code in", "synth:midi in"};
    panel.outPort->showPopup();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Items(panel.outPort), (QStringList{QStringLiteral("daw:time code in"), QStringLiteral("synth:midi in")}));
    EXPECT_EQ(panel.outPort->currentText(), QStringLiteral("typed"));
    panel.outPort->hidePopup();
    EXPECT_TRUE(used.empty());

    // A DAW started since: listed as the list opens again.
    offered = {"daw:time code in", "later:in"};
    panel.outPort->showPopup();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(Items(panel.outPort), (QStringList{QStringLiteral("daw:time code in"), QStringLiteral("later:in")}));
    QAbstractItemView* const list = panel.outPort->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    list->setCurrentIndex(panel.outPort->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].outPort, "later:in");
    EXPECT_EQ(used[0].inPort, "");
    EXPECT_EQ(panel.outPort->currentText(), QStringLiteral("later:in"));
    EXPECT_EQ(panel.state->text(), QStringLiteral("Time code out and machine control in on JACK."));

    // No lister (a build without MIDI ports): an empty list, no harm.
    panel.inPort->showPopup();
    EXPECT_EQ(panel.inPort->count(), 0);
    panel.inPort->hidePopup();
}

// The last command's line shows as it is given, and not while empty.
TEST(MidiPanelTest, TheLastCommandShowsOnItsOwnLine)
{
    MidiPanel panel(MidiChoice{}, "MIDI is off.", [](const MidiChoice&) { return std::string(); });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_FALSE(panel.command->isVisible());
    panel.ShowCommand(QStringLiteral("MMC: locate 01:00:05:12"));
    EXPECT_TRUE(panel.command->isVisible());
    EXPECT_EQ(panel.command->text(), QStringLiteral("MMC: locate 01:00:05:12"));
    panel.ShowCommand(QString());
    EXPECT_FALSE(panel.command->isVisible());
}

}  // namespace
}  // namespace reelwise
