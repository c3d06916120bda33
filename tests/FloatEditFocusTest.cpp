// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "testsupport/FloatEditFixture.h"

namespace reelwise {
namespace {

class FloatEditFocusTest : public FloatEditFixture {
protected:
    // Moves the focus from the first field into the number field by Tab.
    void TabIn()
    {
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
    }
};

TEST_F(FloatEditFocusTest, EnteringSelectsAllBeforeTheOwnerHears)
{
    QString selectedOnEnter;
    edit->SetOnEnter([&](QObject*) {
        selectedOnEnter = edit->selectedText();
        log.push_back("Enter");
    });
    edit->SetValue(3);
    edit->deselect();
    log.clear();
    TabIn();
    EXPECT_EQ(log, Log_t{"Enter"});
    EXPECT_EQ(selectedOnEnter, QStringLiteral("3.00000"));
}

TEST_F(FloatEditFocusTest, LeavingForAnotherControlTakesTheTextFirst)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Tab", [this] { QTest::keyClick(edit, Qt::Key_Tab); }},
        {"Shift+Tab", [this] { QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"click", [this] { QTest::mouseClick(other, Qt::LeftButton); }},
        {"from code", [this] { other->setFocus(Qt::OtherFocusReason); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        double valueOnExit = 0;
        edit->SetOnExit([&](QObject* sender) {
            valueOnExit = edit->Value();
            Log(sender, "Exit");
        });
        first->setFocus(Qt::OtherFocusReason);
        TabIn();
        Type(QStringLiteral("7"));
        leave();
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(log, (Log_t{"Changed 7", "Exit"}));
        EXPECT_EQ(valueOnExit, 7);
        EXPECT_EQ(Text(), "7.00000");
        edit->SetValue(0);
    }
}

TEST_F(FloatEditFocusTest, AnotherWindowOrAPopupIsNoLeaving)
{
    TabIn();
    Type(QStringLiteral("7"));

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(edit->hasFocus());

    QMenu menu(edit);
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(edit->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    QApplication::processEvents();

    EXPECT_EQ(log, Log_t{});
    EXPECT_EQ(Text(), "7");  // still typed, not yet taken
    EXPECT_EQ(edit->Value(), 0);
}

// While the window is inactive, a click on another of its controls moves
// Qt's focus there without a focus event for the field, before or after
// the window is active again: that is leaving all the same, and the typed
// text is taken before the click's own handling.
TEST_F(FloatEditFocusTest, LeavingWhileTheWindowIsInactiveTakesTheTextFirst)
{
    QPushButton* button = new QPushButton(QStringLiteral(">"), &window);
    button->show();
    QObject::connect(button, &QPushButton::pressed, [this] { log.push_back("Pressed"); });
    edit->SetOnExit([this](QObject* sender) { Log(sender, "Exit"); });
    const struct {
        const char* way;
        std::function<void()> leave;
        Log_t expected;
    } cases[] = {
        // The focus moved by a mouse reason while inactive, then activation.
        {"focus, then activation",
         [&] {
             other->setFocus(Qt::MouseFocusReason);
             window.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
         },
         {"Changed 7", "Exit"}},
        // The press reaches the button while the window is still inactive.
        {"press before activation",
         [&] {
             QTest::mousePress(button, Qt::LeftButton);
             QTest::mouseRelease(button, Qt::LeftButton);
         },
         {"Changed 7", "Exit", "Pressed"}},
    };
    QWidget elsewhere;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
        first->setFocus(Qt::OtherFocusReason);
        edit->SetValue(0);
        TabIn();
        Type(QStringLiteral("7"));
        log.clear();
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 30000));
        ASSERT_EQ(log, Log_t{});  // another window: no leaving
        c.leave();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(edit->Value(), 7);
    }
}

TEST_F(FloatEditFocusTest, AnErrorBoxIsNoLeaving)
{
    // A real modal box takes the focus away and gives it back: that must
    // not count as leaving the field, or the box would raise the error again.
    int boxes = 0;
    ErrorDisplay::Install([&](const ErrorBox& box) {
        ++boxes;
        EXPECT_EQ(box.text, "Floating point overflow.");
        QMessageBox message(QMessageBox::Critical, QString(), QString::fromStdString(box.text), QMessageBox::Ok,
                            &window);
        // Dismissed once it is up and has the focus, as a person would.
        QTimer::singleShot(0, &message, [&message] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&message, 30000));
            message.accept();
        });
        message.exec();
    });
    // Neither a report nor the owner's EnterPress or Exit follows the error.
    const std::pair<Qt::Key, Log_t> cases[] = {{Qt::Key_Return, {"KeyDown Enter"}}, {Qt::Key_Tab, {}}};
    for (const auto& [key, events] : cases) {
        SCOPED_TRACE(key);
        boxes = 0;
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        edit->SetValue(2);
        TabIn();
        Type(QStringLiteral("1e400"));
        QTest::keyClick(edit, key);
        QApplication::processEvents();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(log, events);
        EXPECT_EQ(edit->Value(), 2);
        EXPECT_EQ(Text(), "1e400");
        Type(QStringLiteral("2"));  // or the next leaving fails the same way
    }
}

TEST_F(FloatEditFocusTest, AReadOnlyFieldReappliesItsNumberOnLeaving)
{
    edit->SetValue(6);
    edit->setReadOnly(true);
    TabIn();
    log.clear();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(log, (Log_t{"Changed 6", "Exit"}));
}

}  // namespace
}  // namespace reelwise
