#include "platform/x11/x11display.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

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

// One connection, the toolkit's: requests go through Xlib on it, and events
// arrive through the toolkit as xcb events. Xlib therefore never sees an event,
// so nothing it keeps from them (the keyboard map above all) is ever up to
// date: what the server knows is asked from the server when it is needed.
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

namespace {
// 15-bit colour, the least the toolkit paints in: below it a palette of 256
// colours or fewer stands in for true colour.
constexpr int kLeastColorDepth = 15;
} // namespace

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
    const int depth = DefaultDepth(display, DefaultScreen(display));
    XCloseDisplay(display);
    if (depth < kLeastColorDepth)
        return "the display " + name.toStdString() + " has a colour depth of " + std::to_string(depth) +
               " bits, too few to show its colours (it needs " + std::to_string(kLeastColorDepth) + " or more)";
    return {};
}

// The window's native background keeps the colour, so a part that is exposed
// later shows it too, and a window not yet on screen shows it from the moment
// it is mapped. Does nothing off X11.
void fillNativeWindow(QWindow* window, QRgb color)
{
    Display* display = x11Display();
    if (!display || !window || !window->handle())
        return;
    const auto id = static_cast<Window>(window->winId());
    // A window with an alpha channel takes the alpha in the pixel's top byte.
    XSetWindowBackground(display, id, window->format().hasAlpha() ? color : (color & 0xffffffu));
    if (window->isExposed())
        XClearWindow(display, id);
    XFlush(display);
}

std::string keysymName(uint32_t keysym)
{
    const char* name = keysym != 0 ? XKeysymToString(keysym) : nullptr;
    return name ? name : "";
}

// On X11 and Wayland the event's native virtual key is the key symbol.
std::string nativeKeyName(const QKeyEvent& event)
{
    return keysymName(event.nativeVirtualKey());
}

int nativeVirtualKey(const QKeyEvent&)
{
    return 0;
}

} // namespace platform
