#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

// Every run gets its own settings folder, so no test touches the user's file.
// Run with LUMITAP_PRINT_SETTING=<key> and an XDG_CONFIG_HOME it prints that
// setting and exits: the "other process" of the store tests.
int main(int argc, char** argv)
{
    if (const QByteArray key = qgetenv("LUMITAP_PRINT_SETTING"); !key.isEmpty()) {
        QCoreApplication app(argc, argv);
        std::fputs(ReadSetting("Lumitap", "Settings", QString::fromUtf8(key), "<absent>").toUtf8().constData(), stdout);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
