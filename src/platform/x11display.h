#pragma once

// Xlib types stay out of headers: their macros clash with Qt.
struct _XDisplay;

namespace platform {

// The X display the application runs on, or null when it runs on another
// platform plugin (offscreen, Wayland).
_XDisplay* x11Display();

// A held key then repeats as presses alone: X otherwise sends a release
// before each repeated press, which would end the display of the key.
void useDetectableAutoRepeat();

} // namespace platform
