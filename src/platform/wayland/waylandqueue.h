#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_registry_listener;

namespace platform {

// The toolkit's connection to the compositor, or null when the program does not run on Wayland.
wl_display* toolkitWaylandDisplay();

// The compositor's registry with listener on it, answering on queue, never on the toolkit's: what is
// bound from it answers there too.
wl_registry* registryOnQueue(wl_display* display, wl_event_queue* queue, const wl_registry_listener* listener,
                             void* data);

} // namespace platform
