#include "platform/settingsfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

// The XDG rules say a relative XDG_CONFIG_HOME is to be ignored: it would name
// another folder in every folder the program is started from.
QString userSettingsFolder()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.config");
}

} // namespace platform
