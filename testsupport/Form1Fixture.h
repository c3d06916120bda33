// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "window/Form1.h"
#include "controls/FloatEdit.h"
#include "testsupport/ErrorRecorder.h"
#include "testsupport/TempFolder.h"

namespace reelwise {

// The window on a settings file in a fresh folder, shown and active, with
// its error boxes recorded.
class Form1Fixture : public ::testing::Test {
protected:
    void Open(const std::string& settings = {})
    {
        if (!settings.empty())
            folder.Write("reelwise.ini", "[General]\r\n" + settings);
        form = std::make_unique<TForm1>(folder.Path("reelwise.ini"));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Events, metrage, raw time and the time display, as the window shows them.
    std::vector<std::string> Shown() const
    {
        return {form->feEvents->text().toStdString(), form->feMetrage->text().toStdString(),
                form->feRawTime->text().toStdString(), form->EdTime->text().toStdString()};
    }

    const Counter& State() const { return form->CounterState(); }

    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    static void TypeAndEnter(TFloatEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const ErrorBox& box : errors.boxes)
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    // Declared before the window, so that they outlive it.
    ErrorRecorder errors;
    TempFolder folder;
    std::unique_ptr<TForm1> form;
};

}  // namespace reelwise
