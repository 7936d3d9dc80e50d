#pragma once

#include <QRgb>

#include <cstdint>
#include <string>

class QWindow;

// Xlib types stay out of headers: their macros clash with Qt.
struct _XDisplay;

namespace platform {

// The X display the application runs on, or null when it runs on another
// platform plugin (offscreen, Wayland).
_XDisplay* x11Display();

// A held key then repeats as presses alone: X otherwise sends a release
// before each repeated press, which would end the display of the key.
void useDetectableAutoRepeat();
// Whether the server agreed to that.
bool detectableAutoRepeat();

// Why no window can be shown, or empty text when a display can be reached and
// show the colours. Checked before the application starts: Qt aborts when it
// finds no display, and paints nothing (and crashes in places) on a display of
// 256 colours or fewer.
std::string missingDisplayReason();
// Fills a shown window with one colour on the X server at once, so the colour
// is on screen before anything that may hold the thread (a tone). The window's native
// background keeps the colour, so a part that is exposed later shows it too,
// and a window not yet on screen shows it from the moment it is mapped.
// Does nothing off X11 or for a window that has no native window yet.
void fillNativeWindow(QWindow* window, QRgb color);

// The name X gives a key symbol ("a", "Shift_L", "Pause"), also for the
// symbols a Wayland compositor sends; empty for one it does not know.
std::string keysymName(uint32_t keysym);

} // namespace platform
