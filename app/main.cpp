// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The program: one window, run until the user closes it.

#include <QApplication>
#include <QIcon>
#include <QScopeGuard>
#include <QSessionManager>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "window/Form1.h"
#include "app/ProgramSettings.h"
#include "app/StartFailure.h"
#include "app/TerminationSignals.h"
#include "controls/ErrorDisplay.h"
#include "files/Console.h"
#include "runtime/AnswerStatus.h"
#include "sensor/PortRates.h"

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

// The roller sensor named on the command line, for this run.
struct SensorWanted {
    std::string port;
    int baud = reelwise::DefaultSensorBaud;
};

// A usage error before the window: status 2, as reelwise-cli's.
int UsageError(const std::string& message)
{
    std::cerr << "reelwise: " << message << "\nRun with --help for more information.\n" << std::flush;
    return 2;
}

// The two questions a person asks of a program before its window, answered
// without a display, with status 0 once the answer is written; and the
// sensor to count with. Every other argument is Qt's.
std::optional<int> ReadArguments(int argc, char** argv, std::optional<SensorWanted>& sensor)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--version") {
            std::cout << "reelwise " << REELWISE_VERSION << "\n";
            return reelwise::AnswerStatus(std::cout, std::cerr, "reelwise");
        }
        if (argument == "--help") {
            std::cout << "Usage: reelwise [--help] [--version] [--sensor PORT [--baud N]]\n"
                         "The real-time counter of a reel-to-reel tape recorder, in one window.\n"
                         "The count and the parameters are kept in reelwise.ini: see reelwise(1).\n"
                         "\n"
                         "  --help         Print this help\n"
                         "  --version      Print the version\n"
                         "  --sensor PORT  Count along with a roller sensor on a serial port:\n"
                         "                 /dev/ttyACM0, COM3 (the window's menu chooses one too)\n"
                         "  --baud N       The sensor port's baud rate (115200)\n";
            return reelwise::AnswerStatus(std::cout, std::cerr, "reelwise");
        }
        if (argument == "--sensor" || argument == "--baud") {
            if (i + 1 >= argc)
                return UsageError(argument + " needs a value");
            const std::string value = argv[++i];
            if (!sensor)
                sensor.emplace();
            if (argument == "--sensor") {
                sensor->port = value;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            const long long baud = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || errno != 0 || !reelwise::PortTakesBaud(baud))
                return UsageError("--baud: '" + value + "' is none of the rates a port takes here: " +
                                  reelwise::PortBauds());
            sensor->baud = static_cast<int>(baud);
        }
    }
    if (sensor && sensor->port.empty())
        return UsageError("--baud without --sensor PORT");
    return std::nullopt;
}

// While the application connects to its display: Qt ends a program that
// cannot with its reasons, a fatal message and an abort (a core dump); here
// that is Qt's reason, said plainly, and status 1. Qt's messages of a
// connection that works are passed on once it stands. Qt may send them from
// threads of its own.
QtMessageHandler qtHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;

void OnMessageWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, message});
        return;
    }
    // What Qt said on the way (the display it could not reach), then why it ends.
    for (const HeldMessage& held : heldMessages)
        qtHandler(held.type, context, held.text);
    reelwise::ReportStartFailure(message.toStdString());
    std::_Exit(1);
}

void PassOnHeldMessages()
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& held : heldMessages)
        qtHandler(held.type, QMessageLogContext(), held.text);
    heldMessages.clear();
}

}  // namespace

// Whatever happens in the window the program ends with code 0: an error
// that escapes the window's construction or the message loop is shown, and
// the program ends without saving the settings. Before the window: 0 for
// --help and --version, 1 when there is no display.
int main(int argc, char** argv)
{
    using namespace reelwise;
    PrepareStandardStreams();  // Windows: CR LF lines, a console's text as UTF-16
    std::optional<SensorWanted> sensor;
    if (const std::optional<int> answered = ReadArguments(argc, argv, sensor))
        return *answered;
    qtHandler = qInstallMessageHandler(OnMessageWhileConnecting);
    QApplication application(argc, argv);
    PassOnHeldMessages();
    QApplication::setApplicationVersion(QStringLiteral(REELWISE_VERSION));
    // Before the window, so that a signal while the start-up's error box
    // waits is a close request like any other.
    TerminationSignals termination;
    try {
        QApplication::setWindowIcon(ApplicationIcon());
        TForm1 form(ProgramSettingsPlace(QCoreApplication::applicationFilePath(), ThisCopy));
        if (sensor)
            form.UseSensor(sensor->port, sensor->baud);
        termination.SetClose([&form] { form.close(); }, [&form] { return form.Closing(); });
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
