#include "platform/x11display.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The toolkit's X11 interface while it runs on X itself (the offscreen
// platform offers one too, for its own purposes).
QNativeInterface::QX11Application* x11Application()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

} // namespace

_XDisplay* x11Display()
{
    auto* x11 = x11Application();
    return x11 ? x11->display() : nullptr;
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
    auto* x11 = x11Application();
    if (!x11 || !x11->connection() || !window || !window->handle())
        return;
    // Straight on the toolkit's own connection: going through Xlib first makes
    // Xlib take the connection over from the toolkit, which costs as much again.
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    // A window with an alpha channel takes the alpha in the pixel's top byte.
    const uint32_t pixel = window->format().hasAlpha() ? color : (color & 0xffffffu);
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
    if (window->isExposed())
        xcb_clear_area(connection, 0, id, 0, 0, 0, 0);
    xcb_flush(connection);
}

} // namespace platform
