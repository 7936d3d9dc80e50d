#include "platform/x11display.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform {

_XDisplay* x11Display()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
        return x11->display();
    return nullptr;
}

void useDetectableAutoRepeat()
{
    if (Display* display = x11Display()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

} // namespace platform
