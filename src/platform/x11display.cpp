#include "platform/x11display.h"

#include <QGuiApplication>
#include <QWindow>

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

namespace {
bool g_detectableAutoRepeat = false;
}

void useDetectableAutoRepeat()
{
    if (Display* display = x11Display()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
        g_detectableAutoRepeat = supported;
    }
}

bool detectableAutoRepeat()
{
    return g_detectableAutoRepeat;
}

std::string missingDisplayReason()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {}; // another platform was chosen; Qt reports its own failures
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return "no display is set (DISPLAY is empty)";
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return "the display " + name.toStdString() + " cannot be reached";
    XCloseDisplay(display);
    return {};
}

void fillNativeWindow(QWindow* window, QRgb color)
{
    Display* display = x11Display();
    if (!display || !window || !window->handle())
        return;
    // A window with an alpha channel takes the alpha in the pixel's top byte.
    const unsigned long pixel = window->format().hasAlpha() ? color : (color & 0xffffffu);
    XSetWindowBackground(display, window->winId(), pixel);
    if (window->isExposed())
        XClearWindow(display, window->winId());
    XFlush(display);
}

} // namespace platform
