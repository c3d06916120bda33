// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <new>
#include <string>

#include "controls/ErrorDisplay.h"
#include "runtime/ErrorText.h"
#include "runtime/Exception.h"
#include "testsupport/ErrorRecorder.h"

namespace reelwise {
namespace {

// These tests check how errors thrown inside a handler turn into message boxes. Guard runs each
// handler while a recorder collects the boxes, so no dialog opens. The Install test swaps
// presenters in and out and counts which one Show reaches. The last test leaves the real box in
// place and answers it from its own event loop. Expected captions come from the running
// executable's path, so they hold whatever the test binary is called.
std::string Title()
{
    return ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
}

TEST(ErrorDisplay, GuardShowsWhatAHandlerThrowsAndGoesOn)
{
    struct Case {
        const char* what;
        std::function<void()> handler;
        // Empty when no box at all may appear, which differs from one box with an empty text.
        std::vector<ErrorBox> boxes;
    };
    // The standard leaves the text of bad_alloc to the library, so that row builds its expectation
    // from what() and adds the full stop. A thrown int carries no message, hence a box with a
    // caption and no text.
    const Case cases[] = {
        {"the program's error", [] { throw EDivByZero(); }, {{Title(), "Division by zero."}}},
        {"a message with its own stop", [] { throw Exception("Stopped."); }, {{Title(), "Stopped."}}},
        {"the library's error", [] { throw std::bad_alloc(); }, {{Title(), std::string(std::bad_alloc().what()) + "."}}},
        {"an error of no known kind", [] { throw 42; }, {{Title(), ""}}},
        {"the silent error", [] { throw EAbort(); }, {}},
        {"no error", [] {}, {}},
    };
    for (const Case& c : cases) {
        const ErrorRecorder recorder;
        ErrorDisplay::Guard(c.handler);
        EXPECT_EQ(recorder.boxes, c.boxes) << c.what;
    }
}

TEST(ErrorDisplay, InstallReturnsThePresenterItReplaces)
{
    int first = 0;
    int second = 0;
    // Both presenters capture local counters by reference, so the original must be back before the
    // test returns.
    const auto original = ErrorDisplay::Install([&](const ErrorBox&) { ++first; });
    const auto replaced = ErrorDisplay::Install([&](const ErrorBox&) { ++second; });
    ErrorDisplay::Show({"c", "t"});
    // The first Show reached the second presenter. With the first one back, the next Show reaches
    // that, so each counter ends at 1.
    ErrorDisplay::Install(replaced);
    ErrorDisplay::Show({"c", "t"});
    ErrorDisplay::Install(original);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(ErrorDisplay, ShowsAModalErrorBoxWithOneOkButton)
{
    // No presenter installed: the real box. It is read and dismissed from
    // the event loop that its exec() runs.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Queued before Show, because Show blocks until the box is closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, not the test, but it does keep the null box
        // from being used below.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // A style may mark a shortcut in the label, as in "&OK", so the mark is removed before
        // comparing.
        for (QAbstractButton* button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    ErrorDisplay::Show({"Error", "Cannot create file /tmp/\xC3\xA9/r.ini."});
    EXPECT_EQ(title, QStringLiteral("Error"));
    // The two bytes C3 A9 are one UTF-8 character. Read as Latin-1 they would show as two.
    EXPECT_EQ(text, QString::fromUtf8("Cannot create file /tmp/\xC3\xA9/r.ini."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

}  // namespace
}  // namespace reelwise
