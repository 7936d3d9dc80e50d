/*
 * Starts the program by reading the command line before any application object exists, so help,
 * version and refused arguments are answered on the console and the process exits without a
 * display. Only a plain run goes on: it checks for a desktop, builds the Qt application, and
 * routes failed settings writes to standard error and a deferred warning box. It then hands the
 * main window its optional key logger, its dialogs and the chatter limit, places it, and runs the
 * event loop.
 */
#include "about/frmabout.h"
#include "main_window/commandline.h"
#include "main_window/frmmain.h"
#include "main_window/keylogger.h"
#include "platform/nativewindow.h"
#include "platform/qt/quitsignals.h"
#include "platform/runningmark.h"
#include "platform/services.h"
#include "platform/standardstreams.h"
#include "settings/frmsettings.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    platform::markRunning();
    platform::openClosedStandardStreams();
    const CommandLine options = parseCommandLine(argumentsOf(argc, argv));
    // A console is needed whenever text goes to a standard stream: help, version, a refusal, or
    // the key log of a normal run.
    if (options.action != CommandLine::Action::Run || options.log)
        platform::showOnParentConsole();
    switch (options.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::fputs(options.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s\n", options.text.toLocal8Bit().constData());
        return kUsageError;
    case CommandLine::Action::Run:
        break;
    }
    std::unique_ptr<KeyLogger> keyLogger;
    if (options.log) {
        platform::ignoreBrokenPipes();
        // Built before the display check, so the logger holds the format and chatter limit parsed
        // above while the rest of start-up runs.
        keyLogger = std::make_unique<KeyLogger>(*options.log, options.chatterMs);
    }

    // Checked before QApplication is built, so a missing desktop ends in one readable line; its
    // status 1 keeps it apart from a refused command line (kUsageError).
    if (const std::string reason = platform::missingDisplayReason(); !reason.empty()) {
        std::fprintf(stderr, "Lumitap needs a graphical desktop to show its window, but %s.\n", reason.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumitap"));
    QApplication::setOrganizationName(QStringLiteral("Lumitap"));
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMITAP_APP_ID));

    setSettingsWriteFailureHandler([](const QString& reason) {
        std::fprintf(stderr, "Lumitap: the settings could not be saved. %s\n", qPrintable(reason));
        // Shown after the handler that wrote has finished.
        QMetaObject::invokeMethod(
            qApp,
            [reason] {
                QMessageBox::warning(nullptr, QStringLiteral("Lumitap"),
                                     QStringLiteral("The settings could not be saved.\n\n%1").arg(reason));
            },
            Qt::QueuedConnection);
    });

    platform::installHostServices();

    frmMain window;
    std::unique_ptr<platform::QuitSignals> quitSignals;
    if (keyLogger) {
        window.setKeyLogger(keyLogger.get());
        // Ended from the terminal, the program still writes its summary.
        quitSignals = std::make_unique<platform::QuitSignals>([&window] { window.mnuContextExit_Click(); });
    }
    window.setSettingsDialog([&window](QWidget*) {
        frmSettings settings(&window, window.sounds());
        settings.exec();
    });
    window.setAboutDialog([](QWidget* owner) {
        frmAbout about(owner);
        about.exec();
    });
    // Set before Load, so the map uses the command line's limit from the first key on.
    window.keyMap().setChatterMs(options.chatterMs);
    window.Load();
    // With the map, at the top: the map opens below it, whole, where no screen has room beside it.
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight,
                                           Qt::AlignHCenter | (options.map ? Qt::AlignTop : Qt::AlignVCenter),
                                           window.size(), window.screen()->availableGeometry()));
    // The map first: desktops give the keys to the window shown last, and they belong to the main window.
    if (options.map)
        window.mnuContextKeyMap_Click();
    window.show();
    return QApplication::exec();
}
