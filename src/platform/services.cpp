/*
 * Fills the one process-wide Services object with the host's implementations. On Linux, Qt's
 * platform name picks between the Wayland and X11 forms of key injection, shortcut lock and key
 * labels. The Qt dialogs are then installed for both hosts. A slot that no branch assigns keeps
 * whatever it held before, so keyboardNames is left untouched on Windows, on Wayland and under
 * XWayland.
 */
#include "platform/services.h"

#include "platform/qt/qtsystemdialogs.h"

#ifdef _WIN32
#include "platform/win32/win32audiodevice.h"
#include "platform/win32/win32keyinjector.h"
#include "platform/win32/win32keylabels.h"
#include "platform/win32/win32registry.h"
#include "platform/win32/win32shell.h"
#include "platform/win32/win32shortcutlock.h"
#include "platform/win32/win32versioninfo.h"
#else
#include "platform/audio/linuxaudiodevice.h"
#include "platform/qt/linuxregistry.h"
#include "platform/qt/linuxversioninfo.h"
#include "platform/qt/qtshell.h"
#include "platform/wayland/waylandkeylabels.h"
#include "platform/wayland/waylandshortcutlock.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11keyboardnames.h"
#include "platform/x11/x11keyinjector.h"
#include "platform/x11/x11keylabels.h"
#include "platform/x11/x11shortcutlock.h"

#include <QGuiApplication>
#endif

namespace platform {

namespace {

#ifdef _WIN32

// Windows: mostly the system's own services.
void installWindowsServices(Services& s)
{
    s.audio = std::make_unique<Win32AudioDevice>();
    s.keys = std::make_unique<Win32KeyInjector>();
    s.shortcutLock = std::make_unique<Win32ShortcutLock>();
    s.version = std::make_unique<Win32VersionInfo>();
    s.registry = std::make_unique<Win32Registry>();
    s.shell = std::make_unique<Win32Shell>();
    s.keyLabels = std::make_unique<Win32KeyLabels>();
}

#else

// An X client in a Wayland session: its keyboard grab stays inside the X server.
bool runsThroughXWayland()
{
    // "xcb" is Qt's X11 platform. Either a non-empty WAYLAND_DISPLAY or a session type of
    // "wayland" counts as a Wayland session behind it.
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland");
}

void installLinuxServices(Services& s)
{
    s.audio = std::make_unique<LinuxAudioDevice>();
    // startsWith also matches platform names that only begin with "wayland", such as
    // "wayland-egl".
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Wayland lets no ordinary client inject keys: the Alt and F10 echo does nothing there.
        s.keys.reset();
        s.shortcutLock = std::make_unique<WaylandShortcutLock>();
        s.keyLabels = std::make_unique<WaylandKeyLabels>();
    } else {
        s.keys = std::make_unique<X11KeyInjector>();
        // runsThroughXWayland() reads the environment again at each call. Both calls here see the
        // same answer, because nothing between them changes it.
        s.shortcutLock = std::make_unique<X11ShortcutLock>(runsThroughXWayland());
        s.keyLabels = std::make_unique<X11KeyLabels>();
        // Under XWayland every key comes from XWayland's one virtual keyboard: no name worth giving.
        if (!runsThroughXWayland())
            s.keyboardNames = std::make_unique<X11KeyboardNames>();
    }
    s.version = std::make_unique<LinuxVersionInfo>();
    s.registry = std::make_unique<LinuxRegistry>();
    s.shell = std::make_unique<QtShell>();
    useDetectableAutoRepeat();
}

#endif

} // namespace

Services& services()
{
    // A function-local static is built on the first call, so every caller, main() and tests alike,
    // gets the same instance.
    static Services s;
    return s;
}

void installHostServices()
{
    Services& s = services();
#ifdef _WIN32
    installWindowsServices(s);
#else
    installLinuxServices(s);
#endif
    // Assigned after the host branch, so both hosts get the same Qt dialogs.
    s.dialogs = std::make_unique<QtSystemDialogs>();
}

} // namespace platform
