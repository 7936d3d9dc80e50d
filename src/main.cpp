#include "about/frmabout.h"
#include "main_window/frmmain.h"
#include "platform/services.h"
#include "platform/x11/x11display.h"
#include "settings/frmsettings.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <cstdio>

int main(int argc, char* argv[])
{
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
    window.setSettingsDialog([&window](QWidget*) {
        frmSettings settings(&window, window.sounds());
        settings.exec();
    });
    window.setAboutDialog([](QWidget* owner) {
        frmAbout about(owner);
        about.exec();
    });
    window.Load();
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), window.screen()->availableGeometry()));
    window.show();
    return QApplication::exec();
}
