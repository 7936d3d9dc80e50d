/*
 * Tests the settings store, which keeps settings as an INI-style text file under XDG_CONFIG_HOME;
 * the binary's main sets that folder to a new one on each run. Each test starts from a missing
 * file in an existing folder and puts text, folders or other objects at that path by hand. It then
 * checks what the read, write and batch-write calls return, what ends up on disk and what the
 * write-failure handler is told. Failures come from folders, FIFOs, devices, links and foreign
 * locks placed where the file or its lock should be. One test starts a second process that reads a
 * value through the same path.
 */
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder left at the file's path by an earlier test is removed by rmpath, which also
        // drops parent folders that become empty, so mkpath then makes the settings folder again.
        QFile::remove(settingsFilePath());
        QDir().rmpath(settingsFilePath());
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    }
    // Clears the failure handler, whose lambdas capture lists local to a single test.
    void TearDown() override { setSettingsWriteFailureHandler(nullptr); }

    static void writeFile(const QByteArray& text)
    {
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static QByteArray fileText()
    {
        QFile f(settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SettingsStoreTest, FileLivesUnderTheConfigHome)
{
    EXPECT_EQ(settingsFilePath(), QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) + "/Lumitap/Lumitap.conf");
}

TEST_F(SettingsStoreTest, AbsentKeyGivesTheCallersDefault)
{
    // ReadSetting falls back to the caller's default; readSettingText uses each key's own default.
    EXPECT_EQ(ReadSetting("Lumitap", "Settings", "Sound", "103"), "103");
    EXPECT_EQ(readSettingText(SettingKey::HighColor), "65280");
    EXPECT_EQ(readSettingText(SettingKey::PCSpeaker), "True");
}

TEST_F(SettingsStoreTest, AnyTextRoundTripsExactly)
{
    const QStringList values = {
        "/home/me/My Sounds/a b.wav",
        "/home/me/a,b.wav",
        "a, b ,c",
        "say \"hi\"",
        "\"quoted\"",
        "semi;colon",
        "C:\\Sounds\\Ding.wav",
        "Grüße/звук/音.wav",
        "  padded  ",
        "tab\there",
        "two\nlines",
        "",
        "=",
        "#hash",
        "[x]",
        "back\\",
        "\\x41",
    };
    // The values hold what INI files commonly change: commas, quotes, semicolons, backslashes,
    // padding, tabs, newlines, an empty value and leading =, # and [; each must come back
    // unchanged.
    for (const QString& v : values) {
        ASSERT_TRUE(WriteSetting("Lumitap", "Settings", "Sound", v)) << v.toStdString();
        EXPECT_EQ(ReadSetting("Lumitap", "Settings", "Sound", "103"), v) << v.toStdString();
    }
}

TEST_F(SettingsStoreTest, FileHoldsPlainTextUnderTheSettingsGroup)
{
    ASSERT_TRUE(writeSetting(SettingKey::Sound, "/home/me/a,b.wav"));
    ASSERT_TRUE(writeSetting(SettingKey::NormalColor, "65535"));
    // Keys are written sorted and unquoted under a [Settings] header.
    EXPECT_EQ(fileText(), "[Settings]\nNormalColor=65535\nSound=/home/me/a,b.wav\n");
}

TEST_F(SettingsStoreTest, HandTypedValuesReadAsTyped)
{
    // Carriage returns, spaces around = and after a value, a comment line and double quotes are
    // all dropped when reading.
    writeFile("[Settings]\r\nSound = /home/me/a,b.wav \r\nNormalColor=65535\n; a comment\nHighColor=\"16711680\"\n");
    EXPECT_EQ(readSettingText(SettingKey::Sound), "/home/me/a,b.wav");
    EXPECT_EQ(readIntegerOrDefault(SettingKey::NormalColor), 65535);
    EXPECT_EQ(readIntegerOrDefault(SettingKey::HighColor), 16711680);
}

TEST_F(SettingsStoreTest, BrokenFilesGiveDefaults)
{
    // Binary garbage kept whole by its explicit length of 27, a key outside any group, numbers out
    // of range with a truth value that is neither, and a key given twice.
    const QByteArray junk[] = {
        QByteArray("\0\xff\xfe garbage \x01\x02=\n[Settings\n=x\n", 27),
        "NormalColor=65535\n", // no group
        "[Settings]\nNormalColor=1e999999\nTabDuration=99999999999999\nPCSpeaker=maybe\n",
        "[Settings]\nNormalColor=0\nNormalColor=65535\n", // duplicates: one of them wins
    };
    for (const QByteArray& text : junk) {
        writeFile(text);
        const int32_t normal = readIntegerOrDefault(SettingKey::NormalColor);
        // 255 is what NormalColor gives when the file cannot supply it; duplicates may resolve to
        // either of their values.
        EXPECT_TRUE(normal == 255 || normal == 0 || normal == 65535);
        // In every case TabDuration falls back to 1 and PCSpeaker to true.
        EXPECT_EQ(readIntegerOrDefault(SettingKey::TabDuration), 1);
        EXPECT_TRUE(readTruthOrDefault(SettingKey::PCSpeaker));
    }
}

// Reads are answered from the file as last read while it stays the same file
// with the same size and times; every other change must show.
TEST_F(SettingsStoreTest, EveryReadSeesTheFileAsItIsNow)
{
    const QString path = settingsFilePath();
    const auto highColor = [] { return readSettingText(SettingKey::HighColor); };
    const auto pause = [] { QThread::msleep(20); }; // the file's times step in clock ticks

    EXPECT_EQ(highColor(), "65280");
    writeFile("[Settings]\nHighColor=111\n");
    EXPECT_EQ(highColor(), "111");
    pause();
    writeFile("[Settings]\nHighColor=222\n"); // in place, same size
    // Same size as before, so only the later modification time, after the pause, shows the change.
    EXPECT_EQ(highColor(), "222");
    {
        QSaveFile replacement(path); // a new file renamed into place, as another instance saves
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        replacement.write("[Settings]\nHighColor=333\n");
        // commit renames the new file over the old one, so the path now names another inode.
        ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(highColor(), "333");
    ASSERT_TRUE(writeSetting(SettingKey::HighColor, "444"));
    EXPECT_EQ(highColor(), "444");
    ASSERT_TRUE(QFile::remove(path));
    // A removed file reads as the default, and so does a folder standing in its place.
    EXPECT_EQ(highColor(), "65280");
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(highColor(), "65280");
    ASSERT_TRUE(QDir().rmdir(path));
}

TEST_F(SettingsStoreTest, SecondProcessSeesAWriteAtOnce)
{
    ASSERT_TRUE(writeSetting(SettingKey::Sound, "/tmp/x y,z.wav"));
    // Runs this binary again; its main sees LUMITAP_PRINT_SETTING and prints the value instead of
    // running tests. The copied environment carries the XDG_CONFIG_HOME main set, so both
    // processes use one file.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMITAP_PRINT_SETTING", "Sound");
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(other.readAllStandardOutput()), "/tmp/x y,z.wav");
}

TEST_F(SettingsStoreTest, EveryFailedWriteIsReportedAndChangesNothing)
{
    // The settings path is a folder: nothing can be written there.
    QFile::remove(settingsFilePath());
    // A folder at the file's path makes every write fail.
    ASSERT_TRUE(QDir().mkpath(settingsFilePath()));
    QStringList told;
    setSettingsWriteFailureHandler([&](const QString& message) { told << message; });
    QString error;
    // The failure is returned in error and also passed to the handler, which both calls reach with
    // the same message.
    EXPECT_FALSE(WriteSetting("Lumitap", "Settings", "Sound", "104", &error));
    EXPECT_FALSE(writeSetting(SettingKey::Frequency, "40"));
    EXPECT_TRUE(error.contains("is a folder")) << error.toStdString();
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1], told[0]);
    // Sound keeps its default of 103.
    EXPECT_EQ(readSettingText(SettingKey::Sound), "103");
    QDir().rmdir(settingsFilePath());
}

// The file on disk is the only truth: a save that failed is not written by a later one.
TEST_F(SettingsStoreTest, AFailedSaveNeverComesBackLater)
{
    writeFile("[Settings]\nHighColor=255\n");
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    // With the settings folder replaced by a plain file, the batch cannot be written.
    ASSERT_TRUE(QDir().rename(folder, folder + ".moved"));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(writeSettings({{SettingKey::Sound, "104"}, {SettingKey::TabDuration, "3"}}));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".moved", folder));
    writeFile("[Settings]\nHighColor=16711680\nNormalColor=0\n"); // edited by hand meanwhile
    ASSERT_TRUE(writeSetting(SettingKey::PCSpeaker, "False"));
    // Only PCSpeaker is added to the hand-edited text; the failed Sound and TabDuration never
    // appear.
    EXPECT_EQ(fileText(), "[Settings]\nHighColor=16711680\nNormalColor=0\nPCSpeaker=False\n");
}

// What stands at the lock file's place and cannot be a lock this program took
// is someone else's: the save says so at once, and leaves file and lock alone.
TEST_F(SettingsStoreTest, ALockItCannotTakeIsNamedAndLeftAlone)
{
    const QString lockPath = settingsFilePath() + ".lock";
    const QByteArray native = QFile::encodeName(lockPath);
    const auto lockFile = [&](const QByteArray& text) {
        // The inner lambda copies text because it runs after lockFile has returned; lockPath is a
        // local of the test and outlives it.
        return [&, text] {
            QFile f(lockPath);
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
    };
    // Taken only in the last case, and unlocked after every case.
    QLockFile held(lockPath); // another instance of this computer, busy saving
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        QString named;
    };
    // The foreign lock uses QLockFile's three lines of process id, application name and host; 1 <<
    // 20 is one MiB of 'x'; the held lock's error names this process's id.
    const Case cases[] = {
        {"a folder", [&] { return QDir().mkdir(lockPath); }, "is a folder, not a lock file"},
        {"a FIFO", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, "is a FIFO, not a lock file"},
        {"junk", lockFile(QByteArray("\x01\xffjunk", 6)), "holds no lock that Lumitap can read"},
        {"a lock from another computer", lockFile("4242\nlumitap\nfar-away-host\n"),
         "made by lumitap on another computer, far-away-host"},
        {"megabytes", lockFile(QByteArray(1 << 20, 'x')), "far more than any lock file"},
        {"a lock held here", [&] { return held.tryLock(0); },
         QStringLiteral("(process %1), which holds").arg(QCoreApplication::applicationPid())},
    };
    writeFile("[Settings]\nHighColor=255\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        QString error;
        EXPECT_FALSE(WriteSetting("Lumitap", "Settings", "HighColor", "0", &error));
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
        // The settings file keeps its old text and the lock is left in place.
        EXPECT_EQ(fileText(), "[Settings]\nHighColor=255\n");
        EXPECT_TRUE(QFileInfo::exists(lockPath));
        // Removes whatever the case made, file or folder, before the next one.
        held.unlock();
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
    }
}

// A program of this computer that ended while it saved left its lock: the next save takes it over.
TEST_F(SettingsStoreTest, ALockLeftByAnEndedProgramIsTakenOver)
{
    // A child that exits at once; once waitpid has reaped it, its pid belongs to an ended program.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    {
        QFile lock(settingsFilePath() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // A lock in QLockFile's format naming that ended process on this host.
        lock.write(QByteArray::number(ended) + "\nlumitap\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    ASSERT_TRUE(writeSetting(SettingKey::HighColor, "0"));
    EXPECT_EQ(readSettingText(SettingKey::HighColor), "0");
    // The lock is taken over and gone after the save.
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath() + ".lock"));
}

// Editors on other systems start a file with a byte order mark; bytes that
// are not UTF-8 (a Latin-1 file name) are kept as they are, in every key.
TEST_F(SettingsStoreTest, AByteOrderMarkIsReadPastAndBytesAreKept)
{
    // The file starts with a UTF-8 byte order mark and holds the bytes 0xFA and 0xE9 in Sound and
    // in a second group.
    writeFile("\xEF\xBB\xBF[Settings]\nHighColor=255\nSound=/m\xFAsica/\xE9t\xE9.wav\n[Other]\nName=caf\xE9\n");
    EXPECT_EQ(readSettingText(SettingKey::HighColor), "255");
    // toSettingBytes turns the text read back into the file's original bytes.
    EXPECT_EQ(toSettingBytes(readSettingText(SettingKey::Sound)), "/m\xFAsica/\xE9t\xE9.wav");
    ASSERT_TRUE(writeSetting(SettingKey::NormalColor, "65535"));
    // The save keeps the [Other] group, written before [Settings] with a blank line between them,
    // and drops the byte order mark.
    EXPECT_EQ(fileText(), "[Other]\nName=caf\xE9\n\n[Settings]\nHighColor=255\nNormalColor=65535\n"
                          "Sound=/m\xFAsica/\xE9t\xE9.wav\n");
    // Written back as read: the dialog's OK stores the sound it loaded.
    ASSERT_TRUE(writeSetting(SettingKey::Sound, readSettingText(SettingKey::Sound)));
    EXPECT_TRUE(fileText().contains("Sound=/m\xFAsica/\xE9t\xE9.wav\n"));
}

// The XDG rules: a relative XDG_CONFIG_HOME is ignored.
TEST_F(SettingsStoreTest, ARelativeConfigHomeIsIgnored)
{
    // The real value is restored before the check so that a failure cannot leave the relative one
    // for later tests.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const QString path = settingsFilePath();
    qputenv("XDG_CONFIG_HOME", saved);
    // It falls back to .config in the home folder.
    EXPECT_EQ(path, QDir::homePath() + "/.config/Lumitap/Lumitap.conf");
}

TEST_F(SettingsStoreTest, ABatchStoresEveryValueOrNoneOfThem)
{
    ASSERT_TRUE(writeSetting(SettingKey::Frequency, "57"));
    ASSERT_TRUE(writeSettings(
        {{SettingKey::PCSpeaker, "False"}, {SettingKey::SoundCard, "True"}, {SettingKey::Sound, "/tmp/a.wav"}}));
    // The batch is merged with the earlier Frequency, and all keys come out sorted.
    EXPECT_EQ(fileText(), "[Settings]\nFrequency=57\nPCSpeaker=False\nSound=/tmp/a.wav\nSoundCard=True\n");

    // The folder becomes a file: the next batch cannot be written, is reported once and leaves the old values.
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    const QString moved = folder + ".moved";
    ASSERT_TRUE(QDir().rename(folder, moved));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Closed so that it can be removed after the failing batch.
    blocker.close();
    QStringList told;
    setSettingsWriteFailureHandler([&](const QString& message) { told << message; });
    EXPECT_FALSE(writeSettings({{SettingKey::PCSpeaker, "True"}, {SettingKey::SoundCard, "False"}}));
    // The whole batch is reported once.
    EXPECT_EQ(told.size(), 1);
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
    EXPECT_EQ(readSettingText(SettingKey::PCSpeaker), "False");
    EXPECT_EQ(readSettingText(SettingKey::SoundCard), "True");
}

// What stands at the settings path instead of a regular file: it is never
// read blocking, never written, and a save names it.
TEST_F(SettingsStoreTest, AnythingButARegularFileIsLeftAloneAndNamed)
{
    const QString path = settingsFilePath();
    const QByteArray native = QFile::encodeName(path);
    const QString aside = QFileInfo(path).absolutePath() + "/target";
    const QByteArray asideNative = QFile::encodeName(aside);
    struct Case
    {
        const char* what;
        std::function<bool()> make; // false: cannot be made here
        const char* named;
    };
    // Each case puts one kind of non-regular entry at the path, or a link from the path to one
    // made beside it.
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, "is a FIFO, not a regular file"},
        {"a link to a FIFO", [&] { return ::mkfifo(asideNative.constData(), 0600) == 0 && QFile::link(aside, path); },
         "(a link to"},
        {"a device like /dev/zero, made here",
         [&] { return ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
         "is a device, not a regular file"},
        {"a link to such a device",
         [&] {
             return ::mknod(asideNative.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0 && QFile::link(aside, path);
         },
         "is a device"},
        {"a folder", [&] { return QDir().mkdir(path); }, "is a folder"},
        {"a file far larger than any settings file",
         [&] {
             QFile f(path);
             // resize stretches the file to 200 MiB after its short valid text.
             return f.open(QIODevice::WriteOnly) && f.write("[Settings]\nHighColor=255\n") > 0 &&
                    f.resize(200 * 1024 * 1024);
         },
         "far more than any settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            // Making device nodes needs root.
            EXPECT_EQ(std::string(c.what).find("device") != std::string::npos, true) << "could not make it";
        } else {
            struct stat before
            {
            };
            // lstat records the entry at the path itself, the link when there is one.
            ASSERT_EQ(::lstat(native.constData(), &before), 0);
            // stat follows a link to its target; for a plain entry both records describe the same
            // thing.
            struct stat targetBefore
            {
            };
            ::stat(native.constData(), &targetBefore);
            // The read must return the default; with a FIFO it would hang here if it waited for a
            // writer.
            EXPECT_EQ(readSettingText(SettingKey::HighColor), "65280");
            QString error;
            EXPECT_FALSE(WriteSetting("Lumitap", "Settings", "HighColor", "255", &error));
            EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
            struct stat after
            {
            };
            ASSERT_EQ(::lstat(native.constData(), &after), 0);
            // Neither the entry nor what it points to may be replaced or grown by the failed save.
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            struct stat targetAfter
            {
            };
            ::stat(native.constData(), &targetAfter);
            EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
            EXPECT_EQ(targetAfter.st_ino, targetBefore.st_ino);
            EXPECT_EQ(targetAfter.st_size, targetBefore.st_size);
        }
        // Removes the entry, whether file or folder, and the target made beside it.
        QFile::remove(path);
        QDir().rmdir(path);
        QFile::remove(aside);
    }
}

// Dotfile managers keep the settings file elsewhere and link to it.
TEST_F(SettingsStoreTest, ALinkToARegularFileIsFollowedAndKept)
{
    const QString path = settingsFilePath();
    const QString target = QFileInfo(path).absolutePath() + "/dotfiles.conf";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nHighColor=255\n");
    }
    // QFile::link(target, path) makes path a symbolic link to target.
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(readSettingText(SettingKey::HighColor), "255");
    ASSERT_TRUE(writeSetting(SettingKey::NormalColor, "65535"));
    // The save writes through the link into the target instead of putting a file in the link's
    // place.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[Settings]\nHighColor=255\nNormalColor=65535\n");
    QFile::remove(path);
    QFile::remove(target);
}

TEST_F(SettingsStoreTest, EveryLineEndReadsAlikeAndASaveWritesPlainLines)
{
    // Each ending is tried in turn; the save rewrites the file with \n and sorted keys, so the
    // expected text is the same each time.
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        writeFile("[Settings]" + end + "NormalColor=16711680" + end + "HighColor=255" + end);
        EXPECT_EQ(readIntegerOrDefault(SettingKey::NormalColor), 16711680);
        EXPECT_EQ(readIntegerOrDefault(SettingKey::HighColor), 255);
        ASSERT_TRUE(writeSetting(SettingKey::TabDuration, "2"));
        EXPECT_EQ(fileText(), "[Settings]\nHighColor=255\nNormalColor=16711680\nTabDuration=2\n");
    }
}

} // namespace
