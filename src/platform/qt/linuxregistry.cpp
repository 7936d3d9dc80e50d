/*
 * Answers registry calls with a single read-only key. openKey accepts only the system-information
 * key under HKEY_LOCAL_MACHINE and hands out a fresh handle number. queryValue answers that key's
 * PATH value by searching the PATH for the listed programs at every query. closeKey retires the
 * handle. Handles are valid only while they sit in openKeys_ between the open and the close.
 */
#include "platform/qt/linuxregistry.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cstring>

namespace platform {
namespace {

// Key and value names compare without regard to letter case.
bool sameName(std::string_view a, std::string_view b)
{
    // Compared as QStrings so case folding covers non-ASCII letters too.
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

QByteArray installedSystemInformationProgram()
{
    // List order decides: the first program found wins, and its absolute path comes back in the
    // local file-name encoding; empty when none is found.
    for (std::string_view name : LinuxRegistry::systemInformationPrograms) {
        const QString found = QStandardPaths::findExecutable(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (!found.isEmpty())
            return QFile::encodeName(QFileInfo(found).absoluteFilePath());
    }
    return {};
}

} // namespace

RegistryResult LinuxRegistry::openKey(RegistryHandle root, const std::string& subKey, uint32_t, uint32_t access,
                                      RegistryHandle& result)
{
    result = 0;
    // result is zeroed first, so every failed open leaves 0 in it.
    if (root != HKEY_LOCAL_MACHINE || !sameName(subKey, systemInformationKey))
        return ERROR_FILE_NOT_FOUND;
    // Any access bit beyond KEY_READ, such as a write right, refuses the open.
    if ((access & ~KEY_READ) != 0)
        return ERROR_ACCESS_DENIED;
    // Handles start at 1 and only count up, so a closed handle is never handed out again.
    result = nextHandle_++;
    openKeys_.insert(result);
    return ERROR_SUCCESS;
}

RegistryResult LinuxRegistry::queryValue(RegistryHandle key, const std::string& valueName, uint32_t& type,
                                         uint8_t* data, uint32_t& size)
{
    if (!openKeys_.contains(key))
        return ERROR_INVALID_HANDLE;
    if (!sameName(valueName, "PATH"))
        return ERROR_FILE_NOT_FOUND;
    const QByteArray path = installedSystemInformationProgram();
    if (path.isEmpty())
        return ERROR_FILE_NOT_FOUND;

    // Stored as text with its terminating zero.
    const auto needed = static_cast<uint32_t>(path.size() + 1);
    type = REG_SZ;
    // A null buffer only asks for the size: for "/usr/bin/hardinfo" (17 bytes), size becomes 18.
    if (data == nullptr) {
        size = needed;
        return ERROR_SUCCESS;
    }
    // A buffer too small is left untouched, and size reports what is needed.
    if (size < needed) {
        size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, path.constData(), needed);
    size = needed;
    return ERROR_SUCCESS;
}

RegistryResult LinuxRegistry::closeKey(RegistryHandle key)
{
    // Closing the same handle twice gives ERROR_INVALID_HANDLE the second time.
    return openKeys_.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace platform
