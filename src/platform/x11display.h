#pragma once

#include <string>

// Xlib types stay out of headers: their macros clash with Qt.
struct _XDisplay;

namespace platform {

// The X display the application runs on, or null when it runs on another
// platform plugin (offscreen, Wayland).
_XDisplay* x11Display();

// A held key then repeats as presses alone: X otherwise sends a release
// before each repeated press, which would end the display of the key.
void useDetectableAutoRepeat();

// Why no window can be shown, or empty text when a display can be reached.
// Checked before the application starts: Qt aborts when it finds no display.
std::string missingDisplayReason();

} // namespace platform
