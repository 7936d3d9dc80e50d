#include "settings/settingsstore.h"

#include "core/conffile.h"
#include "core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <optional>
#include <string>

namespace {

constexpr const char* kOrganisation = "Lumitap";
// Far beyond any settings file (a full one has a few hundred bytes), far below
// what would hold up the program to read.
constexpr size_t kMaxFileBytes = 1024 * 1024;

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

QString settingsPathFor(const QString& application)
{
    return QSettings(confFormat(), QSettings::UserScope, kOrganisation, application).fileName();
}

QString explainWriteFailure(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("%1 is a folder.").arg(path);
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 is not a folder.").arg(folder.filePath());
    if (file.exists() && !file.isWritable())
        return QStringLiteral("%1 is read-only.").arg(path);
    if (folder.exists() && !folder.isWritable())
        return QStringLiteral("The folder %1 is read-only.").arg(folder.filePath());
    return QStringLiteral("%1 could not be written (is the disk full?).").arg(path);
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
    const auto bytes = readRegularFile(QFile::encodeName(settingsPathFor(application)).toStdString(), kMaxFileBytes);
    if (!bytes)
        return defaultText;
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
    // One sync merges every value into the file under QSettings' lock file and
    // replaces the file through one rename.
    QSettings s(confFormat(), QSettings::UserScope, kOrganisation, application);
    s.setFallbacksEnabled(false);
    for (const auto& [key, value] : values)
        s.setValue(section + "/" + key, value);
    s.sync();
    if (s.status() == QSettings::NoError) {
        g_failureReported = false;
        return true;
    }
    const QString reason = explainWriteFailure(s.fileName());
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
