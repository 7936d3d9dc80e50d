#pragma once

// Xlib types stay out of headers: their macros clash with Qt.
struct _XDisplay;

namespace platform {

// The X display the application runs on, or null when it runs on another
// platform plugin (offscreen, Wayland).
_XDisplay* x11Display();

} // namespace platform
