// The host's window-system services and folders on Windows.
#include "platform/nativewindow.h"
#include "platform/settingsfolder.h"

#include <QDir>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWindow>

#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

namespace platform {

std::string missingDisplayReason()
{
    return {}; // Windows always has its desktop
}

void fillNativeWindow(QWindow* window, QRgb color)
{
    if (!window || !window->handle() || !window->isExposed())
        return;
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(RGB(qRed(color), qGreen(color), qBlue(color)));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
    GdiFlush();
}

std::string nativeKeyName(const QKeyEvent&)
{
    return {}; // Qt's own name of the key serves
}

int nativeVirtualKey(const QKeyEvent& event)
{
    return static_cast<int>(event.nativeVirtualKey());
}

bool detectableAutoRepeat()
{
    return false;
}

QString userSettingsFolder()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    // Without a profile folder the settings still go somewhere the user may write.
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder;
}

} // namespace platform
