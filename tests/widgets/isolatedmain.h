#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// A Qt Test main whose settings live in a temporary folder, offscreen.
#define LUMITAP_ISOLATED_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QTemporaryDir config;                                                                                          \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                                                            \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        QApplication::setApplicationName(QStringLiteral("Lumitap"));                                                   \
        QApplication::setOrganizationName(QStringLiteral("Lumitap"));                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
