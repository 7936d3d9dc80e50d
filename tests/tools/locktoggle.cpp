// A window with the program's shortcut lock held on it, as the host services
// choose it, that is hidden and shown again on command: the toolkit gives a
// window a new surface at each show, which the lock has to follow. Reads
// "hide", "show" and "quit" from standard input, one a line, and answers each
// with "done" once the toolkit has carried it out.
#include "platform/services.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::installHostServices();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lock toggle"));
    window.resize(320, 200);
    platform::ShortcutLock* lock = platform::services().shortcutLock.get();
    lock->attach(&window);
    lock->setScreenSaverRunning(true);
    window.show();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            QApplication::quit();
            return;
        }
        if (line == "hide")
            window.hide();
        else if (line == "show")
            window.show();
        std::cout << "done" << std::endl;
    });
    std::cout << "ready" << std::endl;
    return QApplication::exec();
}
