#pragma once

#include "platform/nativewindow.h"

#include <cstdint>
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
// Whether the server agreed to that: detectableAutoRepeat() in nativewindow.h.

// The name X gives a key symbol ("a", "Shift_L", "Pause"), also for the
// symbols a Wayland compositor sends; empty for one it does not know.
std::string keysymName(uint32_t keysym);

} // namespace platform
