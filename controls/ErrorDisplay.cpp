// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "controls/ErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "runtime/ErrorText.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

ErrorDisplay::Presenter& InstalledPresenter()
{
    static ErrorDisplay::Presenter presenter;
    return presenter;
}

void ShowMessageBox(const ErrorBox& box)
{
    QMessageBox message(QMessageBox::Critical, QString::fromStdString(box.caption), QString::fromStdString(box.text),
                        QMessageBox::Ok, QApplication::activeWindow());
    message.exec();
}

std::string RunningApplicationTitle()
{
    if (QCoreApplication::instance() == nullptr)
        return {};
    return ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace

ErrorDisplay::Presenter ErrorDisplay::Install(Presenter presenter)
{
    return std::exchange(InstalledPresenter(), std::move(presenter));
}

void ErrorDisplay::Show(const ErrorBox& box)
{
    // A copy: the presenter may install another while it runs.
    const Presenter presenter = InstalledPresenter();
    if (presenter)
        presenter(box);
    else
        ShowMessageBox(box);
}

void ErrorDisplay::ShowCurrentException() noexcept
{
    std::string message;
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& error) {
        // The program's own errors and the library's (out of memory) alike.
        message = error.what();
    } catch (...) {
    }
    try {
        Show({RunningApplicationTitle(), ErrorBoxText(message)});
    } catch (...) {
        // The display itself failed (out of memory): nothing is left to tell
        // the user with, and the program goes on.
    }
}

}  // namespace reelwise
