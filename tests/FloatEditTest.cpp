// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <QLocale>

#include <cmath>
#include <limits>

#include "controls/DecimalSeparator.h"
#include "testsupport/FloatEditFixture.h"

namespace reelwise {
namespace {

// These tests drive a number field by assignments and key presses, then compare the ordered event
// log, the number held and the text shown. Number and text are separate: typed text changes
// nothing until Enter takes it. An applied number is stored, checked, reported through Changed and
// only then written back as text, so an error in a handler can leave the two apart. Text that is
// no number goes to the error event and the held number is applied again, while an overflow ends
// the operation and reaches the error display.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Follows the quoted text in the error event's message.
const std::string NotANumber = " is not a valid floating point value";

using FloatEditTest = FloatEditFixture;

TEST_F(FloatEditTest, ANewFieldHoldsZeroInZeroToTen)
{
    // Built here instead of using the fixture's field, so that no setup can hide a default.
    TFloatEdit fresh;
    EXPECT_EQ(fresh.text(), QStringLiteral("0.00000"));
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(fresh.MinValue(), 0);
    EXPECT_EQ(fresh.MaxValue(), 10);
    EXPECT_EQ(fresh.Format(), ffFixed);
    EXPECT_EQ(fresh.Precision(), 5);
    EXPECT_EQ(fresh.Digits(), 5);
    EXPECT_TRUE(fresh.MinMaxCheck());
    EXPECT_TRUE(fresh.ValueVisible());
}

TEST_F(FloatEditTest, AssigningValueChecksItAndReportsEveryApplication)
{
    struct Case {
        double x;
        bool outOfBoundsHandler;  // one that leaves the number alone
        Log_t events;
        double value;
        const char* text;
    };
    // For 10.5 the clamp applies 10 with a report of its own, then the outer assignment reports
    // the number it finds, again 10. A bound OutOfBounds handler takes the place of the clamp: it
    // leaves 10.5 alone, so 10.5 stays and is reported once.
    const Case cases[] = {
        {10, false, {"Changed 10"}, 10, "10.00000"},  // both bounds inclusive
        {0.5, false, {"Changed 0.5"}, 0.5, "0.50000"},
        {10.5, false, {"Changed 10", "Changed 10"}, 10, "10.00000"},  // clamped: two reports
        {-1, false, {"Changed 0", "Changed 0"}, 0, "0.00000"},
        {Infinity, false, {"Changed 10", "Changed 10"}, 10, "10.00000"},
        {-Infinity, false, {"Changed 0", "Changed 0"}, 0, "0.00000"},
        {10.5, true, {"OutOfBounds 10.5", "Changed 10.5"}, 10.5, "10.50000"},
        {0, false, {}, 0, "0.00000"},    // the number held: nothing at all
        {-0.0, false, {}, 0, "0.00000"},  // equal to 0
        {NaN, false, {}, 0, "0.00000"},   // a NaN counts as equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // A new field for each row, so every row starts from a held 0. The last three rows depend
        // on that.
        TFloatEdit field;
        Log_t events;
        field.SetOnChanged([&](QObject*) { events.push_back("Changed " + Number(field.Value())); });
        if (c.outOfBoundsHandler)
            field.SetOnOutOfBounds([&](QObject*) { events.push_back("OutOfBounds " + Number(field.Value())); });
        field.SetValue(c.x);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(field.Value(), c.value);
        EXPECT_EQ(field.text().toStdString(), c.text);
    }
}

TEST_F(FloatEditTest, AssigningTheHeldNumberLeavesTypedTextAlone)
{
    Type(QStringLiteral("7.25"));
    // The comparison is with the number held, still 0, and not with the 7.25 on show. The call is
    // therefore no change and must not overwrite what the user is typing.
    edit->SetValue(0);
    EXPECT_EQ(log, Log_t{});
    EXPECT_EQ(Text(), "7.25");
}

TEST_F(FloatEditTest, ANewNumberIsShownAllSelected)
{
    edit->SetValue(2);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2.00000"));
    edit->SetValue(NaN);  // equal: no change
    EXPECT_EQ(edit->Value(), 2);
}

TEST_F(FloatEditTest, WithoutTheRangeCheckTheOwnerJudges)
{
    edit->SetMinMaxCheck(false);
    edit->SetValue(50);  // no judge: taken
    edit->SetOnValidateValue([this](QObject* sender, double value, bool& valid) {
        // The flag arrives as true, so a judge that does nothing accepts the number.
        EXPECT_TRUE(valid);
        Log(sender, "Validate " + Number(value));
        valid = false;
    });
    edit->SetValue(60);  // rejected, but nobody acts on it: taken unchanged
    EXPECT_EQ(log, (Log_t{"Changed 50", "Validate 60", "Changed 60"}));
    EXPECT_EQ(edit->Value(), 60);

    log.clear();
    edit->SetMinMaxCheck(true);  // stored only: 60 stays until the next check
    EXPECT_EQ(edit->Value(), 60);
    edit->SetValue(5);  // the judge is not asked while the range is checked
    EXPECT_EQ(log, Log_t{"Changed 5"});
}

TEST_F(FloatEditTest, MovingABoundChecksTheNumberWithoutSelectingIt)
{
    edit->SetValue(5);
    edit->deselect();
    log.clear();
    // The held 5 is clamped to 3 with one report, where an assignment that clamps gives two.
    edit->SetMaxValue(3);
    EXPECT_EQ(log, Log_t{"Changed 3"});
    EXPECT_EQ(Text(), "3.00000");
    EXPECT_FALSE(edit->hasSelectedText());

    // Crossed bounds: above the maximum goes to it, all else to the minimum.
    edit->SetMaxValue(10);
    edit->SetValue(5);
    log.clear();
    // The held 5 is not above the maximum of 10 but is below 20, so it becomes 20. The result is
    // not checked again, or it would go on to 10.
    edit->SetMinValue(20);
    EXPECT_EQ(log, Log_t{"Changed 20"});
    // 15 is both above the maximum and below the minimum; the maximum is tested first and wins.
    edit->SetValue(15);
    EXPECT_EQ(edit->Value(), 10);
    edit->SetValue(7);
    EXPECT_EQ(edit->Value(), 20);
}

TEST_F(FloatEditTest, FormatPropertiesRewriteTheText)
{
    // Makes room for 12.345678, which the default maximum of 10 would clamp.
    edit->SetMaxValue(100);
    edit->SetValue(12.345678);
    edit->SetDigits(2);
    EXPECT_EQ(Text(), "12.35");
    // Three significant digits make 12.3, and the fixed format still pads to two decimals: 12.30.
    // The general format below drops the padding.
    edit->SetPrec(3);
    EXPECT_EQ(Text(), "12.30");
    edit->SetFormat(ffGeneral);
    EXPECT_EQ(Text(), "12.3");
    edit->SetValueVisible(false);
    EXPECT_EQ(Text(), "");
    edit->SetValueVisible(true);
    EXPECT_EQ(Text(), "12.3");
    EXPECT_EQ(log, Log_t{"Changed 12.345678"});  // formatting applies no number
}

TEST_F(FloatEditTest, EnterTakesTheTypedText)
{
    struct Case {
        const char* typed;
        Log_t events;
        double value;
        const char* text;
    };
    // The held number is 1 and the range is -100 to 100. 500 is therefore clamped with two
    // reports, and text that cannot be read brings the error event, then 1 again. "1,5" fails
    // because the decimal separator here is a point.
    const Case cases[] = {
        {"12.5", {"KeyDown Enter", "Changed 12.5", "EnterPress"}, 12.5, "12.50000"},
        {"  12.5  ", {"KeyDown Enter", "Changed 12.5", "EnterPress"}, 12.5, "12.50000"},
        {"-3e1", {"KeyDown Enter", "Changed -30", "EnterPress"}, -30, "-30.00000"},
        {"500", {"KeyDown Enter", "Changed 100", "Changed 100", "EnterPress"}, 100, "100.00000"},
        {"abc",
         {"KeyDown Enter", "Error 'abc'" + NotANumber, "Changed 1", "EnterPress"},
         1,
         "1.00000"},
        {"", {"KeyDown Enter", "Error ''" + NotANumber, "Changed 1", "EnterPress"}, 1, "1.00000"},
        {"1,5", {"KeyDown Enter", "Error '1,5'" + NotANumber, "Changed 1", "EnterPress"}, 1, "1.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again for each row, since the row before leaves its own number behind.
        edit->SetMinValue(-100);
        edit->SetMaxValue(100);
        edit->SetValue(1);
        Type(QString::fromLatin1(c.typed));
        PressEnter();
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(edit->Value(), c.value);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
    // Unreadable text was reported to the owner's error event, so no box was raised.
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(FloatEditTest, EnterOnTheShownTextKeepsEveryDigitOfTheNumber)
{
    // The field shows 0.33333. Reading that text back would lose the remaining digits, so Enter on
    // unchanged text has to apply the held number instead.
    edit->SetValue(1.0 / 3);
    log.clear();
    PressEnter();
    EXPECT_EQ(log, (Log_t{"KeyDown Enter", "Changed 0.3333333333333333", "EnterPress"}));
    EXPECT_EQ(edit->Value(), 1.0 / 3);
}

TEST_F(FloatEditTest, EveryEnterKeyActsAsEnter)
{
    // Qt has separate codes for the main and the keypad key, and both must arrive as the same
    // Enter. From the second row on 4 is already held, yet Changed is expected again: unlike an
    // assignment, Enter reports an equal number too.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        Type(QStringLiteral("4"));
        PressEnter(key, modifiers);
        EXPECT_EQ(log, (Log_t{"KeyDown Enter", "Changed 4", "EnterPress"}));
    }
}

TEST_F(FloatEditTest, ANumberBeyondTheDoubleRangeIsAnErrorThatAppliesNothing)
{
    edit->SetValue(2);
    // The second round shows that a failed Enter leaves nothing behind that would make the same
    // text pass or fail differently.
    for (int attempt = 0; attempt < 2; ++attempt) {  // and again the same way
        Type(QStringLiteral("1e400"));
        PressEnter();
        // Neither Changed nor EnterPress follows, because the error ends the handling of the key.
        EXPECT_EQ(log, Log_t{"KeyDown Enter"});
        EXPECT_EQ(edit->Value(), 2);
        EXPECT_EQ(Text(), "1e400");
    }
    ASSERT_EQ(errors.boxes.size(), 2u);
    EXPECT_EQ(errors.boxes[0].text, "Floating point overflow.");
}

TEST_F(FloatEditTest, AnErrorHandlerMayAssignValue)
{
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled);
        edit->SetValue(1);
        edit->SetOnError([&](QObject*, const std::string&, bool& isHandled) {
            // Runs as a nested assignment with its own report, which is why "Changed 5" comes
            // first in both rounds.
            edit->SetValue(5);
            isHandled = handled;
        });
        Type(QStringLiteral("x"));
        PressEnter();
        // Handled undoes the handler's number: back to the one held before.
        const double expected = handled ? 1 : 5;
        EXPECT_EQ(log, (Log_t{"KeyDown Enter", "Changed 5", "Changed " + Number(expected), "EnterPress"}));
        EXPECT_EQ(edit->Value(), expected);
    }
}

TEST_F(FloatEditTest, AHiddenNumberStaysHidden)
{
    edit->SetValue(3);
    edit->SetValueVisible(false);
    log.clear();
    PressEnter();
    // The hidden field's text is empty, so Enter reads '' and fails. The held 3 is applied again,
    // but the text must stay empty.
    EXPECT_EQ(log, (Log_t{"KeyDown Enter", "Error ''" + NotANumber, "Changed 3", "EnterPress"}));
    EXPECT_EQ(edit->Value(), 3);
    EXPECT_EQ(Text(), "");
}

TEST_F(FloatEditTest, AKeyHandlerCanSwallowKeys)
{
    edit->SetOnKeyDown([](QObject*, uint16_t& key, TShiftState shift) {
        // Letter keys arrive as upper-case codes, so 'A' without shift is a typed "a". A key set
        // to 0 goes no further: the letter is not inserted, and Enter neither takes the text nor
        // raises EnterPress.
        if (key == VK_RETURN || (key == 'A' && shift == 0))
            key = 0;
    });
    Type(QStringLiteral("7ab"));
    PressEnter();
    EXPECT_EQ(log, Log_t{});
    EXPECT_EQ(Text(), "7b");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(FloatEditTest, AReadOnlyFieldReappliesItsNumber)
{
    edit->SetValue(6);
    edit->setReadOnly(true);
    log.clear();
    // The field refuses these characters, but Enter still runs its course and reports the held 6.
    QTest::keyClicks(edit, QStringLiteral("12"));
    PressEnter();
    EXPECT_EQ(log, (Log_t{"KeyDown Enter", "Changed 6", "EnterPress"}));
    EXPECT_EQ(Text(), "6.00000");
}

TEST_F(FloatEditTest, HandlersMayAssignWhileAnEventIsRaised)
{
    // The nested assignment runs whole; the outer one goes on from the
    // number it left.
    edit->SetOnOutOfBounds([this](QObject* sender) {
        Log(sender, "OutOfBounds " + Number(edit->Value()));
        edit->SetValue(5);
    });
    // 50 is stored before the handler is asked, so the handler sees it. Its own assignment reports
    // 5, and the outer one then reports the 5 it finds.
    edit->SetValue(50);
    EXPECT_EQ(log, (Log_t{"OutOfBounds 50", "Changed 5", "Changed 5"}));
    EXPECT_EQ(Text(), "5.00000");

    // A handler that rebinds its own event while it runs.
    log.clear();
    edit->SetOnChanged([this](QObject* sender) {
        Log(sender, "first");
        // This replaces the very handler that is running, so the code raising the event has to
        // keep that handler alive until it returns.
        edit->SetOnChanged([this](QObject* s) { Log(s, "second"); });
    });
    edit->SetValue(1);
    edit->SetValue(2);
    EXPECT_EQ(log, (Log_t{"first", "second"}));
}

TEST_F(FloatEditTest, AnErrorInAHandlerEndsTheOperation)
{
    edit->SetOnChanged([](QObject*) { throw EDivByZero(); });
    EXPECT_THROW(edit->SetValue(4), EDivByZero);
    // The number was stored before the report, so it stays although the handler threw.
    EXPECT_EQ(edit->Value(), 4);
    EXPECT_EQ(Text(), "0.00000");  // the rewrite after the report did not run

    Type(QStringLiteral("3"));  // from Qt: the error reaches the display
    PressEnter();
    // No EnterPress follows: the error from Changed ends the key's handling.
    EXPECT_EQ(log, Log_t{"KeyDown Enter"});
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].text, "Division by zero.");
}

class LocaleTest : public FloatEditFixture {
protected:
    // The default locale belongs to the whole process. Without this reset, later tests would
    // format and read numbers with the wrong separator.
    ~LocaleTest() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(LocaleTest, NumbersUseTheLocalesDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    edit->SetValue(2.5);
    EXPECT_EQ(Text(), "2,50000");
    Type(QStringLiteral("1,25"));
    PressEnter();
    EXPECT_EQ(edit->Value(), 1.25);
    // With a comma as separator the point is not accepted, so the field falls back to the 1.25 it
    // holds.
    Type(QStringLiteral("1.5"));
    PressEnter();
    EXPECT_EQ(edit->Value(), 1.25);
    // Entry 0 is the key press; the error comes right after it.
    EXPECT_EQ(log.at(1), "Error '1.5'" + NotANumber);
}

TEST_F(LocaleTest, ASeparatorBeyondEightBitsFallsBackToAPoint)
{
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // These two checks guard the premise: a separator of one character that does not fit in eight
    // bits. Without it the fallback would not be tested.
    ASSERT_EQ(arabic.decimalPoint().size(), 1);
    ASSERT_GT(arabic.decimalPoint().front().unicode(), 0xFF);
    EXPECT_EQ(DecimalSeparatorOf(arabic), '.');
    EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::French, QLocale::France)), ',');
    EXPECT_EQ(DecimalSeparatorOf(QLocale::c()), '.');
    QLocale::setDefault(arabic);
    edit->SetValue(2.5);
    EXPECT_EQ(Text(), "2.50000");
}

}  // namespace
}  // namespace reelwise
