// The program: one window, run until the user closes it.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSessionManager>

#include <atomic>
#include <cstdlib>

#include "window/Form1.h"
#include "settings/Settings.h"
#include "app/TerminationSignals.h"
#include "controls/ErrorDisplay.h"

namespace {

// The reel drawn at the sizes a desktop asks for.
QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48})
        icon.addFile(QStringLiteral(":/icons/reelwise-%1.png").arg(size), QSize(size, size));
    return icon;
}

// True while the application runs. Qt's X11 platform ends the process with
// exit() from its own event thread when the X server goes away, after its
// message on standard error; the main thread still runs then, so the rest
// of an exit (static destructors, the leak check of a sanitizer build) must
// not run beside it.
std::atomic<bool> applicationRunning{false};

void EndAtOnceIfStillRunning()
{
    if (applicationRunning)
        std::_Exit(1);
}

}  // namespace

// Whatever happens the program ends with code 0: an error that escapes the
// window's construction or the message loop is shown, and the program ends
// without saving the settings.
int main(int argc, char** argv)
{
    using namespace reelwise;
    std::atexit(EndAtOnceIfStillRunning);
    QApplication application(argc, argv);
    applicationRunning = true;
    QApplication::setApplicationVersion(QStringLiteral(REELWISE_VERSION));
    try {
        QApplication::setWindowIcon(ApplicationIcon());
        TForm1 form(ChooseSettingsPlace(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
        const TerminationSignals termination([&form] { form.close(); });
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { form.SaveForSessionEnd(); });
        form.show();
        QApplication::exec();
    } catch (...) {
        ErrorDisplay::ShowCurrentException();
    }
    applicationRunning = false;
    return 0;
}
