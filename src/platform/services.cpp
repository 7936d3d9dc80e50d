#include "platform/services.h"

#include "platform/audio/sdlaudiodevice.h"
#include "platform/qt/linuxregistry.h"
#include "platform/qt/linuxversioninfo.h"
#include "platform/qt/qtshell.h"
#include "platform/qt/qtsystemdialogs.h"
#include "platform/x11/x11display.h"
#include "platform/x11/x11keyinjector.h"
#include "platform/x11/x11shortcutlock.h"

namespace platform {

Services& services()
{
    static Services s;
    return s;
}

void installHostServices()
{
    Services& s = services();
    s.audio = std::make_unique<SdlAudioDevice>();
    s.keys = std::make_unique<X11KeyInjector>();
    s.shortcutLock = std::make_unique<X11ShortcutLock>();
    s.version = std::make_unique<LinuxVersionInfo>();
    s.registry = std::make_unique<LinuxRegistry>();
    s.shell = std::make_unique<QtShell>();
    s.dialogs = std::make_unique<QtSystemDialogs>();
    useDetectableAutoRepeat();
}

} // namespace platform
