#include "settings/settingsstore.h"

#include "settings/conffile.h"
#include "settings/readings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <sys/stat.h>

#include <mutex>

namespace {

constexpr const char* kOrganisation = "Lumitap";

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

// The values of one settings file as last read. A read costs one stat while the
// file stays as it is; it is read again once it is another file (every write
// renames a new one into place) or has another size or times. QSettings
// decides the same way when to read a file again, but costs ten times as much
// per read, which a key press waits for.
class FileValues
{
public:
    QString value(const QString& path, const QString& key, const QString& defaultText)
    {
        const std::lock_guard lock(mutex_);
        refresh(path);
        return values_.value(key, defaultText);
    }

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{}, changed{};
        bool operator==(const Identity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
                   modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
                   changed.tv_nsec == o.changed.tv_nsec;
        }
    };

    void refresh(const QString& path)
    {
        struct stat st
        {
        };
        Identity now; // no file, or no regular file: no values
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            now = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        if (path == path_ && now == identity_)
            return;
        values_.clear();
        QFile file(path);
        if (now.size >= 0 && file.open(QIODevice::ReadOnly)) {
            QSettings::SettingsMap map;
            readConf(file, map);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                values_.insert(it.key(), it.value().toString());
        }
        path_ = path; // never empty, so the first read always reads
        identity_ = now;
    }

    std::mutex mutex_;
    QString path_;
    Identity identity_;
    QHash<QString, QString> values_;
};

QString settingsPathFor(const QString& application)
{
    // QSettings settles the folder of the user's settings at its first use too.
    static QHash<QString, QString> paths;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    auto it = paths.find(application);
    if (it == paths.end())
        it = paths.insert(application,
                          QSettings(confFormat(), QSettings::UserScope, kOrganisation, application).fileName());
    return *it;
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
    static FileValues file;
    return file.value(settingsPathFor(application), section + "/" + key, defaultText);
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

QString readSetting(SettingKey key)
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
    if (const auto value = integerReading(readSetting(key).toStdString()))
        return *value;
    return integerReading(settingDefault(key)).value_or(0);
}

bool readTruthOrDefault(SettingKey key)
{
    if (const auto value = truthReading(readSetting(key).toStdString()))
        return *value;
    return truthReading(settingDefault(key)).value_or(false);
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
