#include "settings/settingsstore.h"

#include "core/settings/conffile.h"
#include "core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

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

bool readConf(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    for (const ConfEntry& e : parseConf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        const QString key = QString::fromStdString(e.group.empty() ? e.key : e.group + "/" + e.key);
        map.insert(key, QString::fromStdString(e.value));
    }
    return true;
}

bool writeConf(QIODevice& device, const QSettings::SettingsMap& map)
{
    std::vector<ConfEntry> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& path = it.key();
        const qsizetype slash = path.lastIndexOf('/');
        ConfEntry e;
        if (slash >= 0)
            e.group = path.left(slash).toStdString();
        e.key = path.mid(slash + 1).toStdString();
        e.value = it.value().toString().toStdString();
        entries.push_back(std::move(e));
    }
    const std::string text = serializeConf(entries);
    return device.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

QSettings::Format confFormat()
{
    static const QSettings::Format format = QSettings::registerFormat("conf", readConf, writeConf);
    return format;
}

// Where QSettings keeps a user's file of this format. Worked out here, because
// a QSettings reads its file as soon as it is made.
QString settingsPathFor(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + kOrganisation + '/' +
           application + QStringLiteral(".conf");
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

// Why the settings file must be left alone, or nothing when it is a regular
// file of a settings file's size or is not there at all. A link is followed.
std::optional<QString> fileProblem(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const QFileInfo link(path);
    const QString name = link.isSymLink() ? QStringLiteral("%1 (a link to %2)").arg(path, link.symLinkTarget()) : path;
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is %2, not a regular file.").arg(name, kindOf(st.st_mode));
    if (st.st_size > kMaxFileBytes)
        return QStringLiteral("%1 holds %2 bytes, far more than any settings file (at most %3 KiB).")
            .arg(name)
            .arg(st.st_size)
            .arg(kMaxFileBytes / 1024);
    return std::nullopt;
}

QString explainWriteFailure(const QString& path)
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
    // Let the file system say it: write as much as the file holds beside it.
    QTemporaryFile probe(folder.filePath() + QStringLiteral("/.Lumitap-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("%1 could not be written: %2.").arg(path, probe.errorString());
    const QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(file.size(), 4096)), '\n');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return QStringLiteral("%1 could not be written: %2.").arg(path, probe.errorString());
    return QStringLiteral("%1 could not be written.").arg(path);
}

// Says once on standard error why the file is not read, until it changes.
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

bool g_failureReported = false;

} // namespace

QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultText)
{
    // Read as the file is now. QSettings keeps what it read and trusts the
    // file's size and modification time to tell a change, which misses a
    // rewrite of the same size within the same tick.
    const QString path = settingsPathFor(application);
    const auto bytes = readRegularFile(QFile::encodeName(path).toStdString(), kMaxFileBytes);
    if (!bytes) {
        if (const auto problem = fileProblem(path))
            reportUnreadable(*problem);
        return defaultText;
    }
    const std::string wantedGroup = section.toStdString(), wantedKey = key.toStdString();
    std::optional<std::string> value;
    // Of keys written twice the last counts, as when QSettings reads the file.
    for (ConfEntry& e : parseConf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        if (e.group == wantedGroup && e.key == wantedKey)
            value = std::move(e.value);
    }
    return value ? QString::fromStdString(*value) : defaultText;
}

bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value,
                  QString* error)
{
    return WriteSettings(application, section, {{key, value}}, error);
}

bool WriteSettings(const QString& application, const QString& section,
                   const std::vector<std::pair<QString, QString>>& values, QString* error)
{
    const QString path = settingsPathFor(application);
    // QSettings would open a FIFO or a device to read it first (and hang), and
    // replace whatever a link points to with a file of its own.
    std::optional<QString> problem = fileProblem(path);
    if (!problem) {
        // One sync merges every value into the file under QSettings' lock file
        // and replaces the file through one rename.
        QSettings s(confFormat(), QSettings::UserScope, kOrganisation, application);
        s.setFallbacksEnabled(false);
        for (const auto& [key, value] : values)
            s.setValue(section + "/" + key, value);
        s.sync();
        if (s.status() == QSettings::NoError) {
            g_failureReported = false;
            return true;
        }
    }
    const QString reason =
        problem ? *problem + QStringLiteral(" Nothing was saved, and it is left as it is.") : explainWriteFailure(path);
    if (error)
        *error = reason;
    if (!g_failureReported && failureHandler()) {
        g_failureReported = true;
        failureHandler()(reason);
    }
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
    return integerOrDefault(key, readSettingText(key).toStdString());
}

bool readTruthOrDefault(SettingKey key)
{
    return truthOrDefault(key, readSettingText(key).toStdString());
}

QString settingsFilePath()
{
    return settingsPathFor(kSettingsApplication);
}

void setSettingsWriteFailureHandler(std::function<void(const QString&)> handler)
{
    failureHandler() = std::move(handler);
    g_failureReported = false;
}
