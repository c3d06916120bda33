// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <charconv>
#include <string>
#include <vector>

#include "controls/FloatEdit.h"
#include "testsupport/ErrorRecorder.h"

namespace reelwise {

// A window with a number field between two plain fields, shown and active,
// with the number field's events written to a log in the order raised
// (OnOutOfBounds and OnValidateValue stay unbound: binding them changes what
// the field does). Error boxes are recorded, not opened.
class FloatEditFixture : public ::testing::Test {
protected:
    FloatEditFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        edit->SetOnChanged([this](QObject* sender) { Log(sender, "Changed " + Number(edit->Value())); });
        edit->SetOnError([this](QObject* sender, const std::string& message, bool& handled) {
            Log(sender, "Error " + message + (handled ? " handled" : ""));
        });
        edit->SetOnEnterPress([this](QObject* sender) { Log(sender, "EnterPress"); });
        edit->SetOnExit([this](QObject* sender) { Log(sender, "Exit"); });
        edit->SetOnEnter([this](QObject* sender) { Log(sender, "Enter"); });
        edit->SetOnKeyDown([this](QObject* sender, uint16_t& key, TShiftState) {
            if (key == VK_RETURN)
                Log(sender, "KeyDown Enter");
        });
    }

    // The shortest text that reads back as the same double.
    static std::string Number(double value)
    {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }

    void Log(QObject* sender, const std::string& entry)
    {
        EXPECT_EQ(sender, edit) << entry;
        log.push_back(entry);
    }

    // Replaces the field's text by typing, as a user would, and forgets the
    // keys in the log.
    void Type(const QString& text)
    {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        log.clear();
    }

    void PressEnter(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(edit, key, modifiers);
    }

    std::string Text() const { return edit->text().toStdString(); }

    using Log_t = std::vector<std::string>;
    // Declared before the window, so that they outlive its controls.
    ErrorRecorder errors;
    Log_t log;
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    TFloatEdit* edit = new TFloatEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
};

}  // namespace reelwise
