#include "settings/settingsstore.h"

#include "core/regularfile.h"
#include "core/settings/bytetext.h"
#include "core/settings/conffile.h"
#include "platform/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* kOrganisation = "Lumitap";
// A settings file holds nine short values and at most one sound path (4 KiB at
// the most): a few hundred bytes, or about 4 KiB. Sixteen times that still
// reads in well under a millisecond on every key press; anything larger is no
// settings file and is neither read nor overwritten.
constexpr qint64 kMaxFileBytes = 64 * 1024;
// A save waits this long at most for another program's lock: the window
// answers no key meanwhile. Another instance holds it for a millisecond.
constexpr int kLockWaitMs = 250;
// A lock file holds a process id, a program name and a host name.
constexpr qint64 kMaxLockFileBytes = 4096;

QString settingsPathFor(const QString& application)
{
    return platform::userSettingsFolder() + '/' + kOrganisation + '/' + application + QStringLiteral(".conf");
}

QString kindOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return QStringLiteral("a folder");
    case FileKind::Fifo:
        return QStringLiteral("a FIFO");
    case FileKind::Socket:
        return QStringLiteral("a socket");
    case FileKind::Device:
        return QStringLiteral("a device");
    default:
        return QStringLiteral("not a regular file");
    }
}

// Why the settings file must be left alone, or nothing when it is a regular
// file of a settings file's size or is not there at all. A link is followed.
std::optional<QString> fileProblem(const QString& path)
{
    const FileStatus st = fileStatus(toSettingBytes(path));
    if (st.kind == FileKind::Missing)
        return std::nullopt;
    const QFileInfo link(path);
    const QString name = link.isSymLink() ? QStringLiteral("%1 (a link to %2)").arg(path, link.symLinkTarget()) : path;
    if (st.kind != FileKind::Regular)
        return QStringLiteral("%1 is %2, not a regular file.").arg(name, kindOf(st.kind));
    if (st.size > static_cast<uint64_t>(kMaxFileBytes))
        return QStringLiteral("%1 holds %2 bytes, far more than any settings file (at most %3 KiB).")
            .arg(name)
            .arg(st.size)
            .arg(kMaxFileBytes / 1024);
    return std::nullopt;
}

// Why the file could not be written: a folder or file that is read-only, or
// what the file system said (cause), or what it says to a probe beside it.
QString explainWriteFailure(const QString& path, const QString& cause)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // The nearest folder that is there: a missing one has to be made in it.
    QFileInfo existing = folder;
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    if (!existing.isDir())
        return QStringLiteral("%1 is not a folder.").arg(existing.filePath());
    if (file.exists() && !file.isWritable())
        return QStringLiteral("%1 is read-only.").arg(path);
    if (!existing.isWritable()) {
        if (existing == folder)
            return QStringLiteral("The folder %1 is read-only.").arg(folder.filePath());
        return QStringLiteral("The folder %1 is read-only, so %2 cannot be made.")
            .arg(existing.filePath(), folder.filePath());
    }
    if (!cause.isEmpty())
        return QStringLiteral("%1 could not be written: %2.").arg(path, cause);
    // Let the file system say it: write as much as the file holds beside it.
    QTemporaryFile probe(folder.filePath() + QStringLiteral("/.Lumitap-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("%1 could not be written: %2.").arg(path, probe.errorString());
    const QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(file.size(), 4096)), '\n');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return QStringLiteral("%1 could not be written: %2.").arg(path, probe.errorString());
    return QStringLiteral("%1 could not be written.").arg(path);
}

constexpr const char* kRemoveIt = " If no other program saves these settings, remove it.";

// Who holds the lock file that could not be taken, as far as it says.
QString lockHolder(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return QStringLiteral("The lock file %1 holds no lock that Lumitap can read.").arg(lock.fileName()) + kRemoveIt;
    if (program.isEmpty())
        program = QStringLiteral("another program");
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return QStringLiteral("The lock file %1 was made by %2 on another computer, %3, which may be saving them.")
                   .arg(lock.fileName(), program, host) +
               kRemoveIt;
    return QStringLiteral("They are being saved by %1 (process %2), which holds %3. Try again in a moment.")
        .arg(program)
        .arg(pid)
        .arg(lock.fileName());
}

// Takes the lock beside the settings file within a short wait; otherwise says
// why not. A lock it cannot read, or one from another computer, is someone
// else's: it is named, never taken over, and never waited for long. One left
// by a program of this computer that has ended is taken over.
std::optional<QString> takeLock(QLockFile& lock, const QString& path)
{
    const QString lockPath = lock.fileName();
    // Reading what is no lock file could block (a FIFO) or take long (a large file).
    if (QFileInfo(lockPath).isSymLink())
        return QStringLiteral("The lock file %1 is a link, not a lock file.").arg(lockPath) + kRemoveIt;
    if (const FileStatus st = fileStatus(toSettingBytes(lockPath)); st.kind != FileKind::Missing) {
        if (st.kind != FileKind::Regular)
            return QStringLiteral("The lock file %1 is %2, not a lock file.").arg(lockPath, kindOf(st.kind)) +
                   kRemoveIt;
        if (st.size > static_cast<uint64_t>(kMaxLockFileBytes))
            return QStringLiteral("The lock file %1 holds %2 bytes, far more than any lock file.")
                       .arg(lockPath)
                       .arg(st.size) +
                   kRemoveIt;
    }
    lock.setStaleLockTime(0); // no lock is stale for its age alone: only for its ended program
    if (lock.tryLock(kLockWaitMs))
        return std::nullopt;
    if (lock.error() == QLockFile::LockFailedError)
        return lockHolder(lock);
    return explainWriteFailure(path, {});
}

// Says on standard error why the file is not read, once until it changes.
void reportUnreadable(const QString& problem)
{
    static QString told;
    if (problem == told)
        return;
    told = problem;
    std::fprintf(stderr, "Lumitap: %s The default settings apply, and the file is left as it is.\n",
                 qPrintable(problem));
}

std::function<void(const QString&)>& failureHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// Stores the values in the file, whole; the cause when it could not. Nothing
// of a failed save stays behind: the file on disk is all there is.
std::optional<QString> save(const QString& path, const std::vector<ConfEntry>& values)
{
    // What is no settings file is never read to merge, nor replaced.
    if (const auto problem = fileProblem(path))
        return *problem + QStringLiteral(" Nothing was saved, and it is left as it is.");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return explainWriteFailure(path, {});
    QLockFile lock(path + QStringLiteral(".lock"));
    if (auto busy = takeLock(lock, path))
        return busy;
    // Read under the lock: what another instance saved a moment ago is kept.
    std::string text;
    if (QFileInfo(path).exists()) {
        const auto bytes = readRegularFile(toSettingBytes(path), kMaxFileBytes);
        if (!bytes) {
            if (const auto problem = fileProblem(path))
                return *problem + QStringLiteral(" Nothing was saved, and it is left as it is.");
            return QStringLiteral("%1 could not be read, so nothing was saved.").arg(path);
        }
        text.assign(bytes->begin(), bytes->end());
    }
    const std::string updated = updateConf(text, values);
    // Written beside the file and renamed over it: a reader, another instance
    // or a crash finds the old file or the new one, never a part of either.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(updated.data(), static_cast<qint64>(updated.size())) != static_cast<qint64>(updated.size()) ||
        !file.commit())
        return explainWriteFailure(path, file.errorString());
    return std::nullopt;
}

} // namespace

QString fromSettingBytes(std::string_view bytes)
{
    const std::u16string text = textOfBytes(bytes);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string toSettingBytes(const QString& text)
{
    return bytesOfText(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultText)
{
    // Read as the file is now: nothing is kept from an earlier read.
    const QString path = settingsPathFor(application);
    const auto bytes = readRegularFile(toSettingBytes(path), kMaxFileBytes);
    if (!bytes) {
        if (const auto problem = fileProblem(path))
            reportUnreadable(*problem);
        return defaultText;
    }
    const std::string wantedGroup = toSettingBytes(section), wantedKey = toSettingBytes(key);
    std::optional<std::string> value;
    // Of keys written twice the last counts.
    for (ConfEntry& e : parseConf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        if (e.group == wantedGroup && e.key == wantedKey)
            value = std::move(e.value);
    }
    return value ? fromSettingBytes(*value) : defaultText;
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value,
                  QString* error)
{
    return WriteSettings(application, section, {{key, value}}, error);
}

bool WriteSettings(const QString& application, const QString& section,
                   const std::vector<std::pair<QString, QString>>& values, QString* error)
{
    std::vector<ConfEntry> entries;
    for (const auto& [key, value] : values)
        entries.push_back({toSettingBytes(section), toSettingBytes(key), toSettingBytes(value)});
    const std::optional<QString> reason = save(settingsPathFor(application), entries);
    if (!reason)
        return true;
    if (error)
        *error = *reason;
    if (failureHandler())
        failureHandler()(*reason);
    return false;
}

QString readSettingText(SettingKey key)
{
    return ReadSetting(kSettingsApplication, kSettingsSection, QString::fromUtf8(settingName(key)),
                       QString::fromUtf8(settingDefault(key)));
}

bool writeSetting(SettingKey key, const QString& value)
{
    return writeSettings({{key, value}});
}

bool writeSettings(const std::vector<std::pair<SettingKey, QString>>& values)
{
    std::vector<std::pair<QString, QString>> named;
    for (const auto& [key, value] : values)
        named.emplace_back(QString::fromUtf8(settingName(key)), value);
    return WriteSettings(kSettingsApplication, kSettingsSection, named);
}

int32_t readIntegerOrDefault(SettingKey key)
{
    return integerOrDefault(key, toSettingBytes(readSettingText(key)));
}

bool readTruthOrDefault(SettingKey key)
{
    return truthOrDefault(key, toSettingBytes(readSettingText(key)));
}

QString settingsFilePath()
{
    return settingsPathFor(kSettingsApplication);
}

void setSettingsWriteFailureHandler(std::function<void(const QString&)> handler)
{
    failureHandler() = std::move(handler);
}
