// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <vector>

#include "controls/RadioGroup.h"
#include "runtime/Exception.h"
#include "testsupport/ErrorRecorder.h"

namespace reelwise {
namespace {

// A shown, active window with a field and a group of three items; every
// OnClick is logged with the index it found selected.
class RadioGroupTest : public ::testing::Test {
protected:
    RadioGroupTest()
    {
        window.resize(200, 200);
        before->setGeometry(10, 10, 100, 20);
        group->setGeometry(10, 40, 97, 113);
        group->SetOnClick([this](QObject* sender) {
            EXPECT_EQ(sender, group);
            clicks.push_back(group->ItemIndex());
        });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void Click(int item) { QTest::mouseClick(group->Button(item), Qt::LeftButton); }

    std::vector<bool> Checked() const
    {
        std::vector<bool> checked;
        for (int i = 0; i < group->Count(); ++i)
            checked.push_back(group->Button(i)->isChecked());
        return checked;
    }

    ErrorRecorder errors;
    std::vector<int> clicks;
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TRadioGroup* group =
        new TRadioGroup(QStringLiteral(" Tape speed "),
                        {QStringLiteral("9.525 cm/s"), QStringLiteral("19.05 cm/s"), QStringLiteral("38.10 cm/s")}, &window);
};

TEST_F(RadioGroupTest, WritesFromCodeRaiseOnClickOnlyWhenTheSelectionMoves)
{
    EXPECT_EQ(group->ItemIndex(), -1);  // nothing selected until told
    const struct {
        int write;
        int held;
        bool click;
    } cases[] = {
        {1, 1, true},  {1, 1, false},   // the same item again
        {2, 2, true},  {7, 2, false},   // above the last holds to the last, already selected
        {-1, -1, false},                // no item selected: nothing raised
        {-5, -1, false}, {9, 2, true},  // below -1 holds to -1; above from none selects the last
        {0, 0, true},
    };
    for (const auto& c : cases) {
        clicks.clear();
        group->SetItemIndex(c.write);
        EXPECT_EQ(group->ItemIndex(), c.held) << c.write;
        EXPECT_EQ(clicks, c.click ? std::vector<int>{c.held} : std::vector<int>{}) << c.write;
        for (int i = 0; i < group->Count(); ++i)
            EXPECT_EQ(group->Button(i)->isChecked(), i == c.held) << c.write << " item " << i;
    }
}

TEST_F(RadioGroupTest, UserClicksSelectAnotherItemAndNothingForTheSelectedOne)
{
    group->SetItemIndex(1);
    clicks.clear();
    Click(1);
    EXPECT_EQ(clicks, std::vector<int>{});
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));  // still checked after the click
    Click(2);
    Click(0);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
}

TEST_F(RadioGroupTest, TabLandsOnTheSelectedItemAndArrowsMoveTheSelection)
{
    group->SetItemIndex(1);
    clicks.clear();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), group->Button(1));
    QTest::keyClick(group->Button(1), Qt::Key_Down);
    QTest::keyClick(group->Button(2), Qt::Key_Down);  // round the end
    QTest::keyClick(group->Button(0), Qt::Key_Up);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(QApplication::focusWidget(), group->Button(2));
    QTest::keyClick(group->Button(2), Qt::Key_Tab);  // one stop: Tab leaves the group
    EXPECT_EQ(QApplication::focusWidget(), before);

    group->SetItemIndex(-1);  // with none selected, the first item is the stop
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), group->Button(0));
    QTest::keyClick(group->Button(0), Qt::Key_Space);
    EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(RadioGroupTest, ItemsFillTheHeightBelowTheCaptionInEqualRows)
{
    const QRect inside = group->contentsRect();
    const int row = inside.height() / group->Count();
    for (int i = 0; i < group->Count(); ++i) {
        const QRect place = group->Button(i)->geometry();
        EXPECT_NEAR(place.center().y(), inside.top() + i * row + row / 2, 1) << i;  // centred in its row
        EXPECT_EQ(place.left(), group->Button(0)->geometry().left()) << i;     // one column
        EXPECT_TRUE(inside.contains(place)) << i;
    }
    group->resize(97, 200);  // a resize arranges them anew
    EXPECT_GT(group->Button(2)->geometry().top(), 130);
}

TEST_F(RadioGroupTest, HandlerErrorsReachTheDisplayFromTheUserAndTheCallerFromCode)
{
    group->SetOnClick([](QObject*) { throw EDivByZero(); });
    Click(1);
    EXPECT_EQ(group->ItemIndex(), 1);  // selected before the handler ran
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].text, "Division by zero.");
    EXPECT_THROW(group->SetItemIndex(2), EDivByZero);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(errors.boxes.size(), 1u);
}

// A screen reader is told that the items are radio buttons (one of them
// chosen), not check boxes, and which one is checked: after writes from
// code, none selected, and a user's click.
TEST_F(RadioGroupTest, AScreenReaderHearsRadioButtonsAndTheCheckedOne)
{
    const auto expectSelected = [this](int selected) {
        for (int i = 0; i < group->Count(); ++i) {
            SCOPED_TRACE(testing::Message() << "selected " << selected << ", item " << i);
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(group->Button(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->role(), QAccessible::RadioButton);
            EXPECT_EQ(item->text(QAccessible::Name), group->Button(i)->text());
            EXPECT_TRUE(item->state().checkable);
            EXPECT_EQ(item->state().checked, i == selected);
        }
    };
    for (const int selected : {1, 2, -1, 0}) {
        group->SetItemIndex(selected);
        expectSelected(selected);
    }
    Click(2);
    expectSelected(2);
}

}  // namespace
}  // namespace reelwise
