#include "platform/win32/win32shell.h"

#include <QString>

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace platform {

bool Win32Shell::startProgram(const std::string& fullPath)
{
    if (fullPath.empty())
        return false;
    // UTF-8, as the registry gives it (Win32Registry), to UTF-16 for the system.
    const std::wstring file =
        QString::fromUtf8(fullPath.data(), static_cast<qsizetype>(fullPath.size())).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace platform
