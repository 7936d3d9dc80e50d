/*
 * Reads a resource compiled into the program through Qt's resource system, at the path
 * ":/type/id", such as ":/SOUNDS/103".
 */
#include "platform/qt/resources.h"

#include <QFile>

namespace platform {

std::optional<std::vector<uint8_t>> loadResource(const std::string& type, int id)
{
    QFile file(QStringLiteral(":/%1/%2").arg(QString::fromStdString(type)).arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace platform
