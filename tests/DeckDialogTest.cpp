// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's values typed in the Tape window's "Deck..." dialog, as a user
// types them: opened by its button, a preset chosen and the values
// following it, a value typed and taken by Enter into the settings file
// and the drives, Esc and Cancel changing nothing, the learned braking
// forgotten, and a write that fails said as the window says others.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <string>
#include <vector>

#include "files/WholeFile.h"
#include "testsupport/Form1Fixture.h"
#include "window/DeckDialog.h"
#include "window/DeckDriving.h"
#include "window/TapeWindow.h"

namespace reelwise {
namespace {

using Texts = std::vector<std::string>;

constexpr int Generous = 30000;  // ms: a wait for a window, however slow the machine

// A deck set up in the file: a 333 ms press that no preset has, a landing's
// tolerance and end margin of its own, and braking learned from 7 stops.
const std::string LearnedDeck =
    "\r\n[Deck]\r\nPulseMs=333\r\nTolerance=4\r\nEndMarginM=9\r\nBrakeLagMs=80\r\nBrakeForward=1500\r\n"
    "BrakeBack=1200\r\nStopsLearned=7\r\n";

// The values a preset fills, in the dialog's order (PulseMs, ActiveLow, Held,
// PauseAfterStopMs, Approach, ApproachPulseMs), as the guide lists them.
const char* const ProfileKeys[] = {"PulseMs", "ActiveLow", "Held", "PauseAfterStopMs", "Approach", "ApproachPulseMs"};

class DeckDialogTest : public Form1Fixture {
protected:
    void OpenTape(const std::string& deck)
    {
        Open("Events=0\r\n" + deck);
        form->ShowTapeWindow();
        tape = form->Tape();
        ASSERT_NE(tape, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(tape));
    }

    // Clicks "Deck..." and waits for the dialog to come up, active.
    void OpenDialog()
    {
        ASSERT_TRUE(tape->deckValues->isEnabled());
        Click(tape->deckValues);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<DeckDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            },
            Generous));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Deck"));
    }

    // The dialog gone, as a user sees it close (it deletes itself later).
    bool Closed() const
    {
        return QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr && !dialog->isVisible(); },
                               Generous);
    }

    // What a value's control shows, as the file would write it: "250",
    // "1" for a ticked box, "Pulses", "80 ms" for a learned one.
    std::string Shows(const char* key) const
    {
        const QWidget* control = dialog->Field(key);
        if (const auto* spin = qobject_cast<const QSpinBox*>(control))
            return std::to_string(spin->value());
        if (const auto* box = qobject_cast<const QCheckBox*>(control))
            return box->isChecked() ? "1" : "0";
        if (const auto* list = qobject_cast<const QComboBox*>(control))
            return list->currentText().toStdString();
        if (const auto* label = qobject_cast<const QLabel*>(control))
            return label->text().toStdString();
        return "(no control)";
    }
    Texts Profile() const
    {
        Texts shown;
        for (const char* key : ProfileKeys)
            shown.push_back(Shows(key));
        return shown;
    }

    static void Type(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    std::string File() const { return ReadWholeFile(folder.Path("reelwise.ini")).value_or(""); }
    bool FileHas(const std::string& line) const
    {
        return File().find("\r\n" + line + "\r\n") != std::string::npos;
    }

    TapeWindow* tape = nullptr;
    QPointer<DeckDialog> dialog;
};

// The button opens it on the values the drives use (the file's), each as
// its kind reads best: a number with its range and unit, a box to tick for
// 0 or 1, a list of words; the learned braking shown, not typed. A screen
// reader hears each by its label, and Tab visits them in the table's order.
TEST_F(DeckDialogTest, OpensOnTheFilesValuesEachAsItsKindReads)
{
    OpenTape(LearnedDeck);
    OpenDialog();
    EXPECT_EQ(dialog->preset->currentText(), QStringLiteral("Custom"));
    const struct {
        const char* key;
        const char* kind;  // the control's class
        const char* shown;
        const char* heard;
        int min, max;
        const char* suffix;
    } rows[] = {
        {"PulseMs", "QSpinBox", "333", "A key's press", 10, 1000, " ms"},
        {"ActiveLow", "QCheckBox", "0", "An output pressed by pulling it low", 0, 0, ""},
        {"Held", "QCheckBox", "0", "A key held while its function runs", 0, 0, ""},
        {"PauseAfterStopMs", "QSpinBox", "0", "The pause after stop", 0, 5000, " ms"},
        {"Approach", "QComboBox", "Play", "The way into a place", 0, 0, ""},
        {"ApproachPulseMs", "QSpinBox", "80", "A wind pulse", 10, 1000, " ms"},
        {"BrakeLagMs", "QLabel", "80 ms", "The stop's lag: 80 ms", 0, 0, ""},
        {"BrakeForward", "QLabel", "1500 events/s^2", "The braking of a forward wind: 1500 events/s^2", 0, 0, ""},
        {"BrakeBack", "QLabel", "1200 events/s^2", "The braking of a wind back: 1200 events/s^2", 0, 0, ""},
        {"StopsLearned", "QLabel", "7", "The stops the braking was learned from: 7", 0, 0, ""},
        {"Tolerance", "QSpinBox", "4", "A landing's tolerance", 0, 1000, " events"},
        {"EndMarginM", "QSpinBox", "9", "The tape kept before the end", 2, 1000, " m"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        QWidget* control = dialog->Field(row.key);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), row.kind);
        EXPECT_EQ(Shows(row.key), row.shown);
        EXPECT_EQ(control->accessibleName().toStdString(), row.heard);
        if (const auto* spin = qobject_cast<const QSpinBox*>(control)) {
            EXPECT_EQ(spin->minimum(), row.min);
            EXPECT_EQ(spin->maximum(), row.max);
            EXPECT_EQ(spin->suffix().toStdString(), row.suffix);
        }
    }
    const auto* approach = qobject_cast<QComboBox*>(dialog->Field("Approach"));
    ASSERT_NE(approach, nullptr);
    EXPECT_EQ(approach->count(), 2);
    EXPECT_EQ(approach->itemText(1), QStringLiteral("Pulses"));
    EXPECT_EQ(dialog->Field("NoSuchKey"), nullptr);

    // Tab from the presets: the typed values in their order, Forget, OK, Cancel.
    const std::vector<QWidget*> order = {
        dialog->Field("PulseMs"),         dialog->Field("ActiveLow"),
        dialog->Field("Held"),            dialog->Field("PauseAfterStopMs"),
        dialog->Field("Approach"),        dialog->Field("ApproachPulseMs"),
        dialog->Field("Tolerance"),       dialog->Field("EndMarginM"),
        dialog->forget,                   dialog->buttons->button(QDialogButtonBox::Ok),
        dialog->buttons->button(QDialogButtonBox::Cancel),
    };
    // The dialog's own focus: which window the platform holds active in
    // the moment it opens is none of the dialog's doing.
    ASSERT_EQ(dialog->focusWidget(), dialog->preset);
    for (QWidget* next : order) {
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(dialog->focusWidget(), next) << next->accessibleName().toStdString();
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(Closed());
}

// Each preset chosen in its list (by keys) fills the deck's six profile
// values as the guide gives them, and says what it is for; the tolerance,
// the end's margin and the braking stay. A value changed away from every
// preset shows "Custom"; changed back, the preset's name again.
TEST_F(DeckDialogTest, APresetFillsTheProfileAndCustomNamesValuesOfNone)
{
    OpenTape(LearnedDeck);
    OpenDialog();
    const struct {
        const char* name;
        Texts profile;
    } presets[] = {
        {"Consumer deck, momentary keys", {"100", "0", "0", "0", "Play", "80"}},
        {"Studio deck, momentary remote", {"50", "0", "0", "0", "Play", "80"}},
        {"Latching remote (held keys)", {"100", "0", "1", "0", "Play", "80"}},
        {"Deck with no slow speed (wind pulses)", {"100", "0", "0", "0", "Pulses", "80"}},
        {"Deck that needs a pause after stop", {"100", "0", "0", "2000", "Play", "80"}},
    };
    dialog->preset->setFocus();
    QTest::keyClick(dialog->preset, Qt::Key_Home);
    for (size_t i = 0; i < std::size(presets); ++i) {
        SCOPED_TRACE(presets[i].name);
        if (i > 0)
            QTest::keyClick(dialog->preset, Qt::Key_Down);
        EXPECT_EQ(dialog->preset->currentText().toStdString(), presets[i].name);
        EXPECT_EQ(Profile(), presets[i].profile);
        EXPECT_EQ(dialog->presetNote->text().toStdString(), std::string(DeckPresets()[i].description));
        EXPECT_EQ(dialog->preset->itemData(static_cast<int>(i), Qt::ToolTipRole).toString(),
                  dialog->presetNote->text());
        EXPECT_EQ((Texts{Shows("Tolerance"), Shows("EndMarginM"), Shows("BrakeLagMs"), Shows("StopsLearned")}),
                  (Texts{"4", "9", "80 ms", "7"}));
    }
    Type(dialog->Field("PauseAfterStopMs"), QStringLiteral("1500"));
    EXPECT_EQ(dialog->preset->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(dialog->presetNote->text(), QStringLiteral("Values of your own, which no preset has."));
    Type(dialog->Field("PauseAfterStopMs"), QStringLiteral("2000"));
    EXPECT_EQ(dialog->preset->currentText(), QStringLiteral("Deck that needs a pause after stop"));
    // A box ticked by Space, like a word chosen by keys, is a value too.
    QTest::keyClick(dialog->Field("ActiveLow"), Qt::Key_Space);
    EXPECT_EQ(dialog->preset->currentText(), QStringLiteral("Custom"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(Closed());
}

// Values typed and Enter pressed: in the file's [Deck] section at once and
// in the drives' settings, the braking as learned kept with them; opened
// again, the dialog shows them.
TEST_F(DeckDialogTest, EnterTakesTheTypedValuesIntoTheFileAndTheDrives)
{
    OpenTape(LearnedDeck);
    const DeckSettings before = form->Driving().Learned();
    OpenDialog();
    QTest::keyClick(dialog->Field("ActiveLow"), Qt::Key_Space);
    dialog->Field("Approach")->setFocus();
    QTest::keyClick(dialog->Field("Approach"), Qt::Key_Down);
    Type(dialog->Field("EndMarginM"), QStringLiteral("12"));
    Type(dialog->Field("PulseMs"), QStringLiteral("250"));
    QTest::keyClick(dialog->Field("PulseMs"), Qt::Key_Return);
    ASSERT_TRUE(Closed());
    for (const char* line : {"PulseMs=250", "ActiveLow=1", "Approach=Pulses", "EndMarginM=12", "Tolerance=4",
                             "BrakeLagMs=80", "BrakeForward=1500", "BrakeBack=1200", "StopsLearned=7"})
        EXPECT_TRUE(FileHas(line)) << line << "\n" << File();
    const DeckSettings now = form->Driving().Learned();
    EXPECT_EQ(now.profile.pulseMs, 250);
    EXPECT_TRUE(now.profile.activeLow);
    EXPECT_EQ(now.profile.approach, DeckProfile::Approach::Pulses);
    EXPECT_EQ(now.endMarginMetres, 12);
    EXPECT_EQ(now.toleranceEvents, 4);
    EXPECT_EQ(now.braking, before.braking);
    EXPECT_EQ(now.braking.stopsLearned, 7);
    EXPECT_TRUE(errors.boxes.empty());

    OpenDialog();
    EXPECT_EQ(Profile(), (Texts{"250", "1", "0", "0", "Pulses", "80"}));
    EXPECT_EQ(Shows("EndMarginM"), "12");
    Click(dialog->buttons->button(QDialogButtonBox::Cancel));
    EXPECT_TRUE(Closed());
}

// Esc, or Cancel, leaves the file's bytes and the drives' values as they
// were, whatever was typed, chosen or forgotten.
TEST_F(DeckDialogTest, EscAndCancelChangeNothing)
{
    OpenTape(LearnedDeck);
    const std::string file = File();
    const DeckSettings before = form->Driving().Learned();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        OpenDialog();
        dialog->preset->setFocus();
        QTest::keyClick(dialog->preset, Qt::Key_Home);
        Type(dialog->Field("Tolerance"), QStringLiteral("20"));
        Click(dialog->forget);
        if (escape)
            QTest::keyClick(dialog->Field("Tolerance"), Qt::Key_Escape);
        else
            Click(dialog->buttons->button(QDialogButtonBox::Cancel));
        ASSERT_TRUE(Closed());
        EXPECT_EQ(File(), file);
        EXPECT_EQ(form->Driving().Learned(), before);
    }
    EXPECT_TRUE(errors.boxes.empty());
}

// "Forget the learned braking" sets the braking back to a new deck's (the
// guide's defaults: 50 ms, 500 events/s^2 each way, no stop), shown at
// once and, with OK, in the file and the drives; the rest stays as typed.
// With nothing learned it has nothing to forget.
TEST_F(DeckDialogTest, ForgetSetsTheLearnedBrakingBackToANewDecks)
{
    OpenTape(LearnedDeck);
    OpenDialog();
    ASSERT_TRUE(dialog->forget->isEnabled());
    Click(dialog->forget);
    EXPECT_EQ((Texts{Shows("BrakeLagMs"), Shows("BrakeForward"), Shows("BrakeBack"), Shows("StopsLearned")}),
              (Texts{"50 ms", "500 events/s^2", "500 events/s^2", "0"}));
    EXPECT_FALSE(dialog->forget->isEnabled());
    EXPECT_EQ(dialog->focusWidget(), dialog->buttons->button(QDialogButtonBox::Ok));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(Closed());
    for (const char* line : {"BrakeLagMs=50", "BrakeForward=500", "BrakeBack=500", "StopsLearned=0", "PulseMs=333"})
        EXPECT_TRUE(FileHas(line)) << line << "\n" << File();
    const DeckSettings now = form->Driving().Learned();
    EXPECT_EQ(now.braking.lagSeconds, 0.05);
    EXPECT_EQ(now.braking.forwardDecel, 500);
    EXPECT_EQ(now.braking.backDecel, 500);
    EXPECT_EQ(now.braking.stopsLearned, 0);
    EXPECT_EQ(now.profile.pulseMs, 333);

    OpenDialog();
    EXPECT_FALSE(dialog->forget->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(Closed());
}

// A file with no [Deck] section gets one from OK: the values a user saw
// and took are kept, though they are the defaults.
TEST_F(DeckDialogTest, OkWritesTheSectionOfAFileThatHadNone)
{
    OpenTape("");
    EXPECT_EQ(File().find("[Deck]"), std::string::npos);
    OpenDialog();
    EXPECT_EQ(dialog->preset->currentText(), QStringLiteral("Consumer deck, momentary keys"));
    Click(dialog->buttons->button(QDialogButtonBox::Ok));
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(FileHas("[Deck]")) << File();
    EXPECT_TRUE(FileHas("PulseMs=100")) << File();
    EXPECT_EQ(form->Driving().Learned(), DeckSettings{});
}

// A file that cannot be written is said in the window's error box, as a
// mark's or the counter's write is, and the values are in use all the same
// (the close writes them again).
TEST_F(DeckDialogTest, AWriteThatFailsIsSaidAndTheValuesStayInUse)
{
    OpenTape(LearnedDeck);
    // A folder where the file was: read as no file, written as none can be.
    std::filesystem::remove(folder.Path("reelwise.ini"));
    std::filesystem::create_directory(folder.Path("reelwise.ini"));
    OpenDialog();
    Type(dialog->Field("PulseMs"), QStringLiteral("40"));
    QTest::keyClick(dialog->Field("PulseMs"), Qt::Key_Return);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Boxes(), Texts{"Error: Cannot create file " + folder.Path("reelwise.ini")});
    EXPECT_EQ(form->Driving().Learned().profile.pulseMs, 40);
    EXPECT_EQ(form->Driving().Learned().braking.stopsLearned, 7);
}

}  // namespace
}  // namespace reelwise
