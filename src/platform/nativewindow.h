#pragma once

#include <QRgb>

#include <string>

class QKeyEvent;
class QWindow;

// What the windows need of the host's window system beyond the services: one
// form per host, chosen at build time (x11/x11display.cpp, win32/win32window.cpp).
namespace platform {

// Why no window can be shown, or empty text when a display can be reached and
// show the colours. Checked before the application starts: Qt aborts when it
// finds no display, and paints nothing (and crashes in places) on a display of
// 256 colours or fewer.
std::string missingDisplayReason();

// Fills a shown window with one colour on the screen at once, so the colour
// is there before anything that may hold the thread (a tone). Does nothing for
// a window that has no native window yet.
void fillNativeWindow(QWindow* window, QRgb color);

// The host's own name of the event's key ("a", "Shift_L"), or empty text.
std::string nativeKeyName(const QKeyEvent& event);

// The virtual-key code the host itself gave the key, where its key events
// carry one (Windows); 0 elsewhere, where the code is worked out from Qt's key.
int nativeVirtualKey(const QKeyEvent& event);

// Whether a held key repeats as presses alone while the toolkit's auto-repeat
// flag is only its guess (X11 with detectable auto-repeat, where the guess
// would take a bounce within one millisecond for a repeat). Windows sets the
// flag from the key's own previous state: there it is never a guess.
bool detectableAutoRepeat();

} // namespace platform
