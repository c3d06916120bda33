// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "window/Form1.h"
#include "controls/FloatEdit.h"
#include "controls/RadioGroup.h"
#include "counter/CounterConstants.h"
#include "testsupport/ErrorRecorder.h"
#include "testsupport/Form1Fixture.h"
#include "testsupport/OddSettingsFiles.h"
#include "testsupport/StderrCapture.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string FreshFile = "[General]\r\nEvents=0\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n";

class Form1Test : public Form1Fixture {};

using Texts = std::vector<std::string>;

TEST_F(Form1Test, FirstStartShowsTheDesignedParametersAndWritesNothing)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwise"));
    EXPECT_EQ(Shown(), (Texts{"0", "0.000000", "0.000", " 0.00.00"}));
    EXPECT_EQ(form->feStep->text(), QStringLiteral("16"));
    EXPECT_EQ(form->feDia->text(), QStringLiteral("37.900"));
    EXPECT_EQ(form->rgSpeed->ItemIndex(), 1);
    EXPECT_EQ(form->rgMode->ItemIndex(), 0);
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(QApplication::focusWidget(), form->BtReset);
    EXPECT_FALSE(folder.Exists("reelwise.ini"));
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(Form1Test, StoredSettingsAreCarriedIntoTheControlsAndTheCounter)
{
    const struct {
        const char* file;
        int speedItem, modeItem;
        int32_t speed, step;
        uint32_t diameter;
        Texts shown;
    } cases[] = {
        {"Events=1000\r\nMode=2\r\n", 1, 2, 19050, 16, 37900, {"1000", "5.953294", "31.251", "0.00.31.2"}},
        {"Events=3200\r\nSpeed=38100\r\n", 2, 0, 38100, 16, 37900, {"3200", "19.050541", "50.001", " 0.00.50"}},
        {"Events=3200\r\nSpeed=9525\r\n", 0, 0, 9525, 16, 37900, {"3200", "19.050541", "200.006", " 0.03.20"}},
        // A speed of no item keeps the designed item and counts with the stored value.
        {"Events=1000\r\nSpeed=12345\r\n", 1, 0, 12345, 16, 37900, {"1000", "5.953294", "48.224", " 0.00.48"}},
        // The selector holds the mode to its items; a negative one selects none.
        {"Mode=7\r\n", 1, 3, 19050, 16, 37900, {"0", "0.000000", "0.000", " 0.00.00.0"}},
        {"Events=1000\r\nMode=-3\r\n", 1, -1, 19050, 16, 37900, {"1000", "5.953294", "31.251", ""}},
        // The fields hold diameter and step to their ranges.
        {"Diameter=50000\r\nEvents=3200\r\n", 1, 0, 19050, 16, 50000, {"3200", "25.132640", "131.930", " 0.02.12"}},
        {"Diameter=70000000\r\n", 1, 0, 19050, 16, 65535000, {"0", "0.000000", "0.000", " 0.00.00"}},
        {"Diameter=-1\r\n", 1, 0, 19050, 16, 65535000, {"0", "0.000000", "0.000", " 0.00.00"}},
        {"Step=70000\r\n", 1, 0, 19050, 65535, 37900, {"0", "0.000000", "0.000", " 0.00.00"}},
        {"Step=-5\r\n", 1, 0, 19050, 0, 37900, {"0", "0.000000", "0.000", " 0.00.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Open(c.file);
        EXPECT_EQ(form->rgSpeed->ItemIndex(), c.speedItem);
        EXPECT_EQ(form->rgMode->ItemIndex(), c.modeItem);
        EXPECT_EQ(State().FSpeed, c.speed);
        EXPECT_EQ(State().FStep, c.step);
        EXPECT_EQ(State().FDiameter, c.diameter);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(form->Busy());
        EXPECT_TRUE(errors.boxes.empty());
    }
}

TEST_F(Form1Test, AStoredSpeedOfZeroFailsTheStartUntilASpeedIsPicked)
{
    Open("Speed=0\r\nEvents=5\r\nStep=32\r\nMode=2\r\n");
    // The reading fails in the counter's step; the refresh never ran. The
    // mode was restored silently before and the step after it.
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].text, "Division by zero.");
    EXPECT_EQ(form->EdTime->text(), QStringLiteral("-0.00.00"));
    EXPECT_EQ(form->feStep->text(), QStringLiteral("32"));
    EXPECT_FALSE(form->Busy());

    Click(form->rgSpeed->Button(1));  // the item shown: no click, nothing runs
    EXPECT_EQ(errors.boxes.size(), 1u);
    Click(form->rgSpeed->Button(0));
    EXPECT_EQ(State().FSpeed, 9525);
    EXPECT_EQ(Shown(), (Texts{"5", "0.029766", "0.313", "0.00.00.3"}));

    // With another diameter the failure comes one step earlier, from the
    // diameter field's handler.
    errors.boxes.clear();
    Open("Speed=0\r\nDiameter=50000\r\n");
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].text, "Division by zero.");
    EXPECT_EQ(State().FDiameter, 50000u);
    EXPECT_FALSE(form->Busy());
}

TEST_F(Form1Test, AStepThatAFailedStartLeftIsAppliedInFull)
{
    // The start fails at the diameter, before the step field takes the
    // stored step: the counter keeps it as stored, and the large-step
    // buttons move by exactly that much once a speed is picked.
    const struct {
        const char* step;
        Texts forward, backward;
    } cases[] = {
        // metrage = events * 50000 um * 314158 / 2000000; raw time at 9.525 cm/s
        {"100000", {"101000", "793.248950", "8328.073", " 2.18.48"}, {"1000", "7.853950", "82.456", " 0.01.22"}},
        {"-5", {"995", "7.814680", "82.044", " 0.01.22"}, {"1000", "7.853950", "82.456", " 0.01.22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Open(std::string("Speed=0\r\nDiameter=50000\r\nEvents=1000\r\nStep=") + c.step + "\r\n");
        ASSERT_EQ(errors.boxes.size(), 1u);
        errors.boxes.clear();
        EXPECT_EQ(State().FStep, std::stoi(c.step));
        Click(form->rgSpeed->Button(1));  // the item shown: no click, nothing runs
        Click(form->rgSpeed->Button(0));  // 9.525 cm/s
        Click(form->btStepP);
        EXPECT_EQ(Shown(), c.forward);
        Click(form->btStepM);
        EXPECT_EQ(Shown(), c.backward);
        EXPECT_TRUE(errors.boxes.empty());
    }
}

TEST_F(Form1Test, EveryControlRunsItsOperationAndRefreshes)
{
    Open();
    const struct {
        const char* action;
        QAbstractButton* (*control)(TForm1&);
        Texts shown;
    } steps[] = {
        {">", [](TForm1& f) -> QAbstractButton* { return f.BtPlus; }, {"1", "0.005953", "0.031", " 0.00.00"}},
        {"<", [](TForm1& f) -> QAbstractButton* { return f.BtMinus; }, {"0", "0.000000", "0.000", " 0.00.00"}},
        {"<", [](TForm1& f) -> QAbstractButton* { return f.BtMinus; }, {"-1", "-0.005953", "-0.031", " 0.00.00"}},
        {">>", [](TForm1& f) -> QAbstractButton* { return f.btStepP; }, {"15", "0.089299", "0.469", " 0.00.00"}},
        {"<<", [](TForm1& f) -> QAbstractButton* { return f.btStepM; }, {"-1", "-0.005953", "-0.031", " 0.00.00"}},
        {"Reset", [](TForm1& f) -> QAbstractButton* { return f.BtReset; }, {"0", "0.000000", "0.000", " 0.00.00"}},
        {"Ovf", [](TForm1& f) -> QAbstractButton* { return f.btOvf; },
         {"460786", "2743.199999", "14400.000", " 4.00.00"}},
        {"38.10", [](TForm1& f) -> QAbstractButton* { return f.rgSpeed->Button(2); },
         {"460786", "2743.199999", "7200.000", " 2.00.00"}},
        // A new mode puts the metrage back to that of the count.
        {"7 digits", [](TForm1& f) -> QAbstractButton* { return f.rgMode->Button(3); },
         {"460786", "2743.194575", "7199.986", " 1.59.59.9"}},
        {"19.05", [](TForm1& f) -> QAbstractButton* { return f.rgSpeed->Button(1); },
         {"460786", "2743.194575", "14399.972", " 3.59.59.9"}},
    };
    for (const auto& step : steps) {
        Click(step.control(*form));
        EXPECT_EQ(Shown(), step.shown) << step.action;
    }
    EXPECT_TRUE(errors.boxes.empty());
}

// The pixels of the highlight colour in a control, as the window draws it.
int HighlightedPixels(QWidget& window, const QWidget& control)
{
    const QImage picture = window.grab().toImage();
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QRect area(control.mapTo(&window, QPoint(0, 0)) * picture.devicePixelRatio(),
                     control.size() * picture.devicePixelRatio());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += picture.pixelColor(x, y) == highlight ? 1 : 0;
    return count;
}

// A step writes the counter fields, which select their text; the selection
// shows only in the field that has the keyboard focus, as the edit control
// hides it elsewhere: after a click on ">" the fields look plain.
TEST_F(Form1Test, FieldsShowTheirSelectionOnlyWithTheFocus)
{
    Open();
    Click(form->BtPlus);
    ASSERT_EQ(form->feEvents->text(), QStringLiteral("1"));
    ASSERT_TRUE(form->feEvents->hasSelectedText());
    for (const TFloatEdit* field : {form->feEvents, form->feMetrage, form->feRawTime})
        EXPECT_EQ(HighlightedPixels(*form, *field), 0) << field->objectName().toStdString();
    form->feEvents->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->feEvents->hasFocus(); }, 10000));
    EXPECT_GT(HighlightedPixels(*form, *form->feEvents), 0);
    EXPECT_EQ(HighlightedPixels(*form, *form->feMetrage), 0);
    Click(form->BtPlus);  // the focus goes to the button, and the selection with it
    EXPECT_EQ(HighlightedPixels(*form, *form->feEvents), 0);
}

TEST_F(Form1Test, TheRefreshDoesNotFeedTheCountBackIntoTheCounter)
{
    Open();
    // After Ovf the metrage is one micrometre below the limit, which is the
    // metrage of no whole count: a refresh that reached the events field's
    // handler would put it back to that of the count.
    Click(form->btOvf);
    EXPECT_EQ(State().FMetrage, LimitsOf(cmSigned6)->MaxMetrage - 1);
    EXPECT_EQ(State().FEvents, 460786);
    // A wrap in mode 2 goes to zero, shown in every field.
    Click(form->rgMode->Button(2));
    Click(form->btOvf);
    Click(form->BtPlus);
    EXPECT_EQ(Shown(), (Texts{"0", "0.000000", "0.000", "0.00.00.0"}));
}

TEST_F(Form1Test, TypedNumbersTakeEffectOnEnterAndOnLeaving)
{
    Open();
    TypeAndEnter(form->feEvents, QStringLiteral("3200"));
    EXPECT_EQ(Shown(), (Texts{"3200", "19.050541", "100.003", " 0.01.40"}));

    TypeAndEnter(form->feDia, QStringLiteral("50"));
    EXPECT_EQ(form->feDia->text(), QStringLiteral("50.000"));
    EXPECT_EQ(Shown(), (Texts{"3200", "25.132640", "131.930", " 0.02.12"}));
    TypeAndEnter(form->feDia, QStringLiteral("0"));  // the field's lower bound
    EXPECT_EQ(State().FDiameter, 0u);
    EXPECT_EQ(Shown(), (Texts{"3200", "0.000000", "0.000", " 0.00.00"}));
    TypeAndEnter(form->feDia, QStringLiteral("37.9"));

    // The step takes effect at once and refreshes nothing; above its range
    // it shows the end of the range.
    form->feEvents->setText(QStringLiteral("1"));  // shown text left as typed, not applied
    TypeAndEnter(form->feStep, QStringLiteral("70000"));
    EXPECT_EQ(form->feStep->text(), QStringLiteral("65535"));
    EXPECT_EQ(State().FStep, 65535);
    EXPECT_EQ(form->feEvents->text(), QStringLiteral("1"));
    EXPECT_EQ(State().FEvents, 3200);

    // Leaving the events field applies its text, also when it was not typed.
    QTest::keyClick(form->feStep, Qt::Key_Tab);  // to feDia
    form->feEvents->setFocus();
    QTest::keyClick(form->feEvents, Qt::Key_Tab);
    EXPECT_EQ(State().FEvents, 1);
    EXPECT_EQ(Shown(), (Texts{"1", "0.005953", "0.031", " 0.00.00"}));
}

// Whatever a person pastes into a field and confirms with Enter: a text that
// is no number gives way to the number held, a number is held to the
// field's range, and only a number beyond any double is an error, which
// leaves the pasted text for the user to mend. The count stays consistent.
TEST_F(Form1Test, PastedTextsOfEveryKind)
{
    const QString longDigits(100000, QLatin1Char('1'));  // the field takes 32767 of them
    // A number beyond a field's range is held to it, which raises the field's
    // change twice: the count, applied twice, wraps twice in mode 0.
    const Texts held{"0", "16", "37.900"}, highest{"2145640497", "65535", "65535.000"},
                lowest{"-2145640498", "0", "0.000"}, zero{"0", "0", "0.000"};
    const struct {
        QString pasted;
        Texts shown;  // events, step and diameter fields after Enter; none: the pasted text stays
        bool overflow;
    } cases[] = {
        {longDigits, held, false},  // beyond even the extended range: no number
        {QString(400, QLatin1Char('9')), {}, true},
        {QStringLiteral("\u0661\u0662\u0663"), held, false},  // Arabic-Indic digits
        {QStringLiteral("\u4E00\u4E8C\u4E09"), held, false},
        {QStringLiteral("\u00BD"), held, false},  // one half, an 8-bit character
        {QStringLiteral("12,5"), held, false},
        {QStringLiteral("12\n34"), held, false},
        {QStringLiteral("1\t2"), held, false},
        {QStringLiteral("\x1b[31m5"), held, false},
        {QString(QChar(0)) + QStringLiteral("5"), held, false},
        {QStringLiteral("1.7976931348623157e308"), highest, false},
        {QStringLiteral("-1.7976931348623157e308"), lowest, false},
        {QStringLiteral("1.8e308"), {}, true},
        {QStringLiteral("4.9e-324"), zero, false},
        {QStringLiteral(" 1e-400 "), zero, false},
        {QStringLiteral("2147483647.9"), highest, false},
    };
    for (const auto& c : cases) {
        // The events, step and diameter fields, then the two that only show.
        for (size_t field = 0; field < 5; ++field) {
            SCOPED_TRACE(c.pasted.left(40).toStdString() + " in field " + std::to_string(field));
            form.reset();
            errors.boxes.clear();
            Open();
            TFloatEdit* const fields[] = {form->feEvents, form->feStep, form->feDia, form->feMetrage,
                                          form->feRawTime};
            TFloatEdit* edit = fields[field];
            const QString before = edit->text();
            QApplication::clipboard()->setText(c.pasted);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            const QString pasted = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);

            if (edit->isReadOnly()) {
                EXPECT_EQ(Boxes(), Texts{});
                EXPECT_EQ(edit->text(), before);
            } else if (c.overflow) {
                EXPECT_EQ(Boxes(), Texts{"form_tests: Floating point overflow."});
                EXPECT_EQ(edit->text(), pasted);
            } else {
                EXPECT_EQ(Boxes(), Texts{});
                EXPECT_EQ(edit->text().toStdString(), c.shown[field]);
            }
            EXPECT_EQ(State().FMetrage, State().EventsToMetrage(State().FEvents));
            EXPECT_FALSE(form->Busy());
        }
    }
}

TEST_F(Form1Test, EnterInTheEventsFieldReappliesTheCount)
{
    Open();
    Click(form->btOvf);  // metrage off the count's own
    form->feEvents->setFocus();
    QTest::keyClick(form->feEvents, Qt::Key_Return);
    EXPECT_EQ(State().FMetrage, State().EventsToMetrage(460786));  // the count's metrage again
    EXPECT_EQ(form->feMetrage->text(), QStringLiteral("2743.194575"));
}

TEST_F(Form1Test, AFailingRefreshStopsAtTheRawTime)
{
    Open("Speed=0\r\nEvents=5\r\n");
    errors.boxes.clear();
    Click(form->BtReset);  // completes in the counter, fails in the refresh
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].caption, "form_tests");  // the application's title
    EXPECT_EQ(errors.boxes[0].text, "Invalid floating point operation.");
    EXPECT_EQ(State().FEvents, 0);
    EXPECT_EQ(Shown(), (Texts{"0", "0.000000", "0.000", "-0.00.00"}));
    EXPECT_FALSE(form->Busy());
    Click(form->BtPlus);  // the count moves; the reading divides by zero
    EXPECT_EQ(errors.boxes.size(), 2u);
    EXPECT_EQ(errors.boxes[1].text, "Division by zero.");
}

TEST_F(Form1Test, ClosingWritesTheSettingsFile)
{
    Open("Events=7\r\nSpeed=12345\r\nMode=-3\r\n[Mine]\r\nkept=1\r\n");
    Click(form->btStepP);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(folder.Read("reelwise.ini"),
              "[General]\r\nEvents=23\r\nSpeed=12345\r\nMode=-1\r\nDiameter=37900\r\nStep=16\r\n\r\n"
              "[Mine]\r\nkept=1\r\n\r\n");

    std::filesystem::remove(folder.Path("reelwise.ini"));
    Open();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(folder.Read("reelwise.ini"), FreshFile);
    EXPECT_TRUE(errors.boxes.empty());
}

// The end of the desktop session saves as a close does, without a dialog:
// none can be answered during a logout. A failure goes to standard error.
TEST_F(Form1Test, TheEndOfTheSessionSavesWithoutADialog)
{
    Open();
    Click(form->BtPlus);
    form->SaveForSessionEnd();
    EXPECT_EQ(folder.Read("reelwise.ini"),
              "[General]\r\nEvents=1\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
    EXPECT_TRUE(form->isVisible());

    form = std::make_unique<TForm1>(folder.Path("gone/reelwise.ini"));
    form->show();
    const StderrCapture standardError;
    form->SaveForSessionEnd();
    EXPECT_EQ(standardError.Text(),
              "reelwise: the settings were not saved: Cannot create file " + folder.Path("gone/reelwise.ini") + "\n");
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(Form1Test, AFailedWriteIsReportedAndTheWindowClosesAnyway)
{
    // The settings path lies in a folder that does not exist.
    form = std::make_unique<TForm1>(folder.Path("gone/reelwise.ini"));
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Boxes(), Texts{"Error: Cannot create file " + folder.Path("gone/reelwise.ini")});
    EXPECT_FALSE(form->isVisible());
}

// A regular file that cannot be read: beyond the largest settings file
// (sparse, so quick to make), which even root cannot read as one.
void MakeUnreadable(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << "[General]\r\nEvents=5\r\n";
    std::filesystem::resize_file(path, uintmax_t{200} << 20);
}

TEST_F(Form1Test, AFileThatCannotBeReadAtCloseKeepsTheWindowOpen)
{
    Open();
    MakeUnreadable(folder.Path("reelwise.ini"));
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Boxes(), Texts{"form_tests: Stream read error."});
}

TEST_F(Form1Test, AFileThatCannotBeReadAtStartLeavesTheDefaults)
{
    MakeUnreadable(folder.Path("reelwise.ini"));
    Open();
    EXPECT_EQ(Boxes(), Texts{"form_tests: Stream read error."});
    EXPECT_EQ(form->EdTime->text(), QStringLiteral("-0.00.00"));  // no refresh ran
    EXPECT_EQ(form->rgMode->ItemIndex(), 0);
    EXPECT_FALSE(form->Busy());
    Click(form->BtPlus);
    EXPECT_EQ(Shown(), (Texts{"1", "0.005953", "0.031", " 0.00.00"}));
}

// A folder in the settings file's place is no settings file: the window
// starts with the defaults and no box, and at close the write fails as for
// any place that cannot take the file; the window closes, the folder stays.
TEST_F(Form1Test, AFolderInTheFilesPlaceIsNoFile)
{
    std::filesystem::create_directory(folder.Path("reelwise.ini"));
    folder.Write("reelwise.ini/inside", "x");
    Open();
    EXPECT_TRUE(errors.boxes.empty());
    EXPECT_EQ(Shown(), (Texts{"0", "0.000000", "0.000", " 0.00.00"}));
    Click(form->BtPlus);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Boxes(), Texts{"Error: Cannot create file " + folder.Path("reelwise.ini")});
    EXPECT_EQ(folder.Read("reelwise.ini/inside"), "x");
    EXPECT_EQ(folder.Names("reelwise.ini"), std::vector<std::string>{"inside"});
}

// Settings files far from what the program writes: the window still comes
// up, with the values the reading rules find or with the defaults, and
// works. (bench/ times the start on each of them.)
TEST_F(Form1Test, OddSettingsFilesAtStart)
{
    const Texts found{"1000", "5.953294", "31.251", "0.00.31.2"};  // Events=1000, Mode=2
    const Texts defaults{"0", "0.000000", "0.000", " 0.00.00"};
    const struct {
        const char* kind;
        void (*make)(const std::string& path);
        Texts boxes, shown;
    } cases[] = {
        {"binary", oddfiles::Binary, {}, defaults},
        {"100 MB", oddfiles::Huge, {}, found},
        {"100000 sections", oddfiles::ManySections, {}, found},
        {"endless", oddfiles::Endless, {"form_tests: Stream read error."}, {"0", "0.000000", "0.000", "-0.00.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        form.reset();
        errors.boxes.clear();
        std::filesystem::remove(folder.Path("reelwise.ini"));
        c.make(folder.Path("reelwise.ini"));
        Open();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(form->Busy());
        Click(form->BtPlus);
        EXPECT_EQ(State().FEvents, std::stoi(c.shown[0]) + 1);
    }
}

TEST_F(Form1Test, TabVisitsTheControlsInTheDesignedOrder)
{
    Open("Mode=-1\r\n");  // with no mode selected, the first item is its stop
    const std::vector<QWidget*> order = {
        form->BtMinus,   form->BtPlus,  form->rgSpeed->Button(1), form->feEvents,
        form->feMetrage, form->btOvf,   form->feRawTime,          form->rgMode->Button(0),
        form->btStepP,   form->btStepM, form->feStep,             form->feDia,
        form->BtReset,
    };
    ASSERT_EQ(QApplication::focusWidget(), form->BtReset);
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Leaving a read-only field runs nothing.
    EXPECT_EQ(Shown(), (Texts{"0", "0.000000", "0.000", ""}));
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(Form1Test, SpaceAndEnterPressTheFocusedButton)
{
    Open();
    form->BtPlus->setFocus();
    QTest::keyClick(form->BtPlus, Qt::Key_Space);
    QTest::keyClick(form->BtPlus, Qt::Key_Return);
    QTest::keyClick(form->BtPlus, Qt::Key_Enter);
    EXPECT_EQ(State().FEvents, 3);
}

TEST_F(Form1Test, ControlsKeepTheirDesignedPlacesAndLabelsClearTheirFields)
{
    Open();
    EXPECT_EQ(form->size(), QSize(289, 449));
    EXPECT_EQ(form->EdTime->geometry(), QRect(72, 88, 201, 47));
    EXPECT_EQ(form->feDia->parentWidget(), form->GroupBox1);
    EXPECT_EQ(form->feDia->geometry(), QRect(96, 46, 49, 19));
    EXPECT_EQ(form->rgMode->geometry(), QRect(120, 320, 153, 113));
    const std::pair<QLabel*, QWidget*> labelled[] = {{form->Label5, form->feEvents}, {form->Label6, form->feMetrage},
                                                     {form->Label4, form->feRawTime}, {form->Label3, form->EdTime},
                                                     {form->Label7, form->feStep},   {form->Label8, form->feDia}};
    for (const auto& [label, field] : labelled) {
        EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(label->text()), field->x())
            << label->text().toStdString();
        EXPECT_EQ(field->accessibleName() + QLatin1Char(':'), label->text());
    }
    form->resize(600, 700);
    EXPECT_EQ(form->EdTime->geometry(), QRect(72, 88, 201, 47));
    EXPECT_EQ(form->rgMode->geometry(), QRect(120, 320, 153, 113));
}

TEST_F(Form1Test, ScreenReadersHearEachFieldsLabelAndValue)
{
    Open();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(form->feEvents);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Events"));
    EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("0"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->EdTime)->text(QAccessible::Name), QStringLiteral("Time"));
    EXPECT_EQ(form->feRawTime->accessibleName(), QStringLiteral("Raw Time"));
    EXPECT_EQ(form->rgMode->accessibleName(), QStringLiteral("Mode"));
}

}  // namespace
}  // namespace reelwise
