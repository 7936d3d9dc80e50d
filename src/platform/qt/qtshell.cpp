#include "platform/qt/qtshell.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

namespace platform {
namespace {

// Paths are UTF-8: the bytes of file names on Linux (as Qt takes them), and
// on Windows the program's own form of its UTF-16 names, never the ANSI code page.
QString decodePath(const std::string& path)
{
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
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
