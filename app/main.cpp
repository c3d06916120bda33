// The program: one window, run until the user closes it.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSessionManager>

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

}  // namespace

// Whatever happens the program ends with code 0: an error that escapes the
// window's construction or the message loop is shown, and the program ends
// without saving the settings.
int main(int argc, char** argv)
{
    using namespace reelwise;
    QApplication application(argc, argv);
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
    return 0;
}
