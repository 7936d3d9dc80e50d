/*
 * Tests LinuxRegistry and QtShell against the real file system. LinuxRegistry offers one read-only
 * key whose PATH value is the full path of an executable program found on PATH. The fixture points
 * PATH at two temporary folders, first_ ahead of second_, so each test decides which programs
 * exist, and it restores PATH afterwards. The QtShell tests check that a program is started as one
 * file, with no command interpreter splitting its name, and which kinds of path count as existing
 * files.
 */
#include "core/about/sysinfo.h"
#include "platform/qt/linuxregistry.h"
#include "platform/qt/qtshell.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <array>

using namespace platform;

namespace {

const std::string kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// A failing ASSERT_TRUE leaves only this helper, not the test, and the test's later checks then
// find the file missing.
void writeFile(const QString& path, const QByteArray& text, bool executable)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The owner's execute bit is what makes the file count as a program in the tests below.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Runs each test with a PATH of two folders of its own.
class LinuxRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPath_ = qgetenv("PATH");
        // Only these two folders are searched, so programs installed on the machine cannot change
        // the results.
        qputenv("PATH", (first_.path() + ":" + second_.path()).toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    std::string lookUp()
    {
        // The sentinel shows whether GetKeyValue writes to value on a miss; the tests expect it to
        // be emptied, giving "<absent: >".
        std::string value = "untouched";
        const bool found = GetKeyValue(registry_, HKEY_LOCAL_MACHINE, kMsinfoKey, "PATH", value);
        return found ? value : "<absent: " + value + ">";
    }

    QTemporaryDir first_;
    QTemporaryDir second_;
    LinuxRegistry registry_;

private:
    QByteArray savedPath_;
};

TEST_F(LinuxRegistryTest, PathValueIsTheFullPathOfAnInstalledProgram)
{
    // Neither folder holds a program yet.
    EXPECT_EQ(lookUp(), "<absent: >");

    writeFile(second_.filePath("kinfocenter"), "#!/bin/sh\n", false);
    EXPECT_EQ(lookUp(), "<absent: >") << "a file that cannot be run is no program";

    writeFile(second_.filePath("kinfocenter"), "#!/bin/sh\n", true);
    EXPECT_EQ(lookUp(), second_.filePath("kinfocenter").toStdString());

    writeFile(second_.filePath("hardinfo"), "#!/bin/sh\n", true);
    // With both programs in second_, the one the test calls the profiler wins, whichever file was
    // written first.
    EXPECT_EQ(lookUp(), second_.filePath("hardinfo").toStdString()) << "the profiler comes first";

    writeFile(first_.filePath("kinfocenter"), "#!/bin/sh\n", true);
    // A program found earlier on PATH still loses to a program ranked higher.
    EXPECT_EQ(lookUp(), second_.filePath("hardinfo").toStdString()) << "the order of programs beats the PATH order";
}

TEST_F(LinuxRegistryTest, KeyIsReadOnlyAndNothingElseExists)
{
    writeFile(first_.filePath("hardinfo2"), "#!/bin/sh\n", true);
    const struct
    {
        const char* sentence;
        RegistryHandle root;
        std::string key;
        uint32_t access;
        RegistryResult result;
    } table[] = {
        {"read access opens the key", HKEY_LOCAL_MACHINE, kMsinfoKey, KEY_READ, ERROR_SUCCESS},
        {"the key name ignores letter case", HKEY_LOCAL_MACHINE, "software\\microsoft\\shared tools\\msinfo",
         KEY_QUERY_VALUE, ERROR_SUCCESS},
        {"write access is refused", HKEY_LOCAL_MACHINE, kMsinfoKey, 0x2003F, ERROR_ACCESS_DENIED},
        {"the folder key does not exist", HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", KEY_READ,
         ERROR_FILE_NOT_FOUND},
        {"other roots have nothing", 0x80000001, kMsinfoKey, KEY_READ, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : table) {
        // 0xDEAD shows whether the handle was written: it should be nonzero after a successful
        // open and 0 after a refused one.
        RegistryHandle key = 0xDEAD;
        EXPECT_EQ(registry_.openKey(row.root, row.key, 0, row.access, key), row.result) << row.sentence;
        if (row.result == ERROR_SUCCESS) {
            EXPECT_NE(key, 0u) << row.sentence;
            EXPECT_EQ(registry_.closeKey(key), ERROR_SUCCESS) << row.sentence;
            EXPECT_EQ(registry_.closeKey(key), ERROR_INVALID_HANDLE) << row.sentence << ": closed twice";
        } else {
            EXPECT_EQ(key, 0u) << row.sentence;
        }
    }
}

TEST_F(LinuxRegistryTest, QueryReportsTheSizeItNeeds)
{
    writeFile(first_.filePath("hardinfo2"), "#!/bin/sh\n", true);
    const QByteArray path = QFile::encodeName(first_.filePath("hardinfo2"));
    RegistryHandle key = 0;
    ASSERT_EQ(registry_.openKey(HKEY_LOCAL_MACHINE, kMsinfoKey, 0, KEY_READ, key), ERROR_SUCCESS);

    std::array<uint8_t, 4> small{};
    uint32_t type = 0;
    uint32_t size = small.size();
    // The 4-byte buffer is too small; the needed size is the path's bytes plus the terminating
    // zero.
    EXPECT_EQ(registry_.queryValue(key, "PATH", type, small.data(), size), ERROR_MORE_DATA);
    EXPECT_EQ(size, uint32_t(path.size() + 1));

    std::array<uint8_t, 1024> buffer{};
    size = buffer.size();
    // Value names ignore letter case, so "Path" finds PATH.
    EXPECT_EQ(registry_.queryValue(key, "Path", type, buffer.data(), size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), size), path + '\0');

    EXPECT_EQ(registry_.queryValue(key, "Other", type, buffer.data(), size), ERROR_FILE_NOT_FOUND);
    registry_.closeKey(key);
    // After closeKey the same handle is refused for queries.
    EXPECT_EQ(registry_.queryValue(key, "PATH", type, buffer.data(), size), ERROR_INVALID_HANDLE);
}

bool waitForFile(const QString& path)
{
    // Polls every 20 ms for up to 10 s, because the started program writes its marker on its own.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return QFileInfo::exists(path);
}

TEST(QtShellTest, StartsTheProgramItselfWithoutACommandInterpreter)
{
    QTemporaryDir dir;
    // A name a command interpreter would split and run in parts.
    const QString program = dir.filePath("sys info; touch injected");
    // The script creates "started" in its own folder, so that file shows the whole name ran as one
    // program.
    writeFile(program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n", true);

    QtShell shell;
    ASSERT_TRUE(shell.startProgram(QFile::encodeName(program).toStdString()));
    EXPECT_TRUE(waitForFile(dir.filePath("started")));
    // An "injected" file here or in the working directory would show that the name was split at
    // the semicolon.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("injected")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("injected")));
}

TEST(QtShellTest, WhatCannotRunIsNotStarted)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain"), "not a program\n", false);
    QtShell shell;
    // An empty path, a folder, a missing file and a file without execute permission must all fail
    // to start.
    for (const QString& path : {QString(), dir.path(), dir.filePath("missing"), dir.filePath("plain")})
        EXPECT_FALSE(shell.startProgram(QFile::encodeName(path).toStdString())) << path.toStdString();
}

TEST(QtShellTest, OnlyRegularFilesExistHiddenOrNot)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("MSINFO32.EXE"), "", false);
    writeFile(dir.filePath(".hidden"), "", false);
    QDir(dir.path()).mkdir("folder");
    QFile::link(dir.filePath("MSINFO32.EXE"), dir.filePath("link"));
    // A link to a regular file counts as existing, while a folder and the device /dev/null do not.
    const struct
    {
        QString path;
        bool exists;
    } table[] = {
        {dir.filePath("MSINFO32.EXE"), true},
        {dir.filePath(".hidden"), true},
        {dir.filePath("link"), true},
        {dir.filePath("folder"), false},
        {dir.filePath("missing"), false},
        {QString(), false},
        {"/dev/null", false},
    };
    QtShell shell;
    for (const auto& row : table)
        EXPECT_EQ(shell.fileExists(QFile::encodeName(row.path).toStdString()), row.exists) << row.path.toStdString();
}

} // namespace
