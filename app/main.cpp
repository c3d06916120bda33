// The program: one window, run until the user closes it.

#include <QApplication>
#include <QIcon>
#include <QScopeGuard>
#include <QSessionManager>

#include <atomic>
#include <cstdlib>

#include "window/Form1.h"
#include "app/ProgramSettings.h"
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

// How this copy was built: the Debian package and the Windows installer
// build an installed copy.
#ifdef REELWISE_INSTALLED_COPY
constexpr reelwise::CopyKind ThisCopy = reelwise::CopyKind::Installed;
#else
constexpr reelwise::CopyKind ThisCopy = reelwise::CopyKind::Portable;
#endif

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

// Registered once the window is shown: an exit runs at-exit functions and
// static destructors in the reverse order of their registration, so every
// static that Qt made up to then (its platform, fonts, the X connection)
// is destroyed after this guard, which ends the process first. What it
// cannot cover: statics that Qt first makes later, while the loop runs, are
// destroyed before the guard runs; and the X server going away before the
// window is shown ends the program with Qt's own exit.
void GuardTheExit()
{
    static const bool registered = std::atexit(EndAtOnceIfStillRunning) == 0;
    applicationRunning = registered;
}

}  // namespace

// Whatever happens the program ends with code 0: an error that escapes the
// window's construction or the message loop is shown, and the program ends
// without saving the settings.
int main(int argc, char** argv)
{
    using namespace reelwise;
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(REELWISE_VERSION));
    // Before the window, so that a signal while the start-up's error box
    // waits is a close request like any other.
    TerminationSignals termination;
    try {
        QApplication::setWindowIcon(ApplicationIcon());
        TForm1 form(ProgramSettingsPlace(QCoreApplication::applicationFilePath(), ThisCopy));
        termination.SetClose([&form] { form.close(); });
        const auto windowGone = qScopeGuard([&termination] { termination.SetClose({}); });
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { form.SaveForSessionEnd(); });
        form.show();
        GuardTheExit();
        QApplication::exec();
    } catch (...) {
        ErrorDisplay::ShowCurrentException();
    }
    applicationRunning = false;
    return 0;
}
