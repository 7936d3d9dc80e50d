#include "platform/qt/qtshell.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

namespace platform {
namespace {

QString decodePath(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

} // namespace

bool QtShell::startProgram(const std::string& fullPath)
{
    // The path is the program itself, passed as the whole argument vector.
    return !fullPath.empty() && QProcess::startDetached(decodePath(fullPath), {});
}

bool QtShell::fileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(decodePath(path)).isFile();
}

void QtShell::messageBox(const std::string& text, const std::string& title)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace platform
