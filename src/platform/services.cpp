#include "platform/services.h"

#include "platform/audio/sdlaudiodevice.h"
#include "platform/qt/linuxregistry.h"
#include "platform/qt/linuxversioninfo.h"
#include "platform/qt/qtshell.h"
#include "platform/qt/qtsystemdialogs.h"
#include "platform/wayland/waylandkeylabels.h"
#include "platform/wayland/waylandshortcutlock.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11keyinjector.h"
#include "platform/x11/x11keylabels.h"
#include "platform/x11/x11shortcutlock.h"

#include <QGuiApplication>

namespace platform {

namespace {

// An X client in a Wayland session: its keyboard grab stays inside the X server.
bool runsThroughXWayland()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland");
}

} // namespace

Services& services()
{
    static Services s;
    return s;
}

void installHostServices()
{
    Services& s = services();
    s.audio = std::make_unique<SdlAudioDevice>();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Wayland lets no ordinary client inject keys: the Alt and F10 echo does nothing there.
        s.keys.reset();
        s.shortcutLock = std::make_unique<WaylandShortcutLock>();
        s.keyLabels = std::make_unique<WaylandKeyLabels>();
    } else {
        s.keys = std::make_unique<X11KeyInjector>();
        s.shortcutLock = std::make_unique<X11ShortcutLock>(runsThroughXWayland());
        s.keyLabels = std::make_unique<X11KeyLabels>();
    }
    s.version = std::make_unique<LinuxVersionInfo>();
    s.registry = std::make_unique<LinuxRegistry>();
    s.shell = std::make_unique<QtShell>();
    s.dialogs = std::make_unique<QtSystemDialogs>();
    useDetectableAutoRepeat();
}

} // namespace platform
