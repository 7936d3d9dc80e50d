#pragma once

#include "core/host/keylabels.h"

#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;

namespace platform {

// The layout the compositor gives the program's keyboard: a keyboard object
// of its own on the seat, on a queue of its own, that gets every new keymap.
class WaylandKeyLabels : public KeyLabels
{
public:
    WaylandKeyLabels();
    ~WaylandKeyLabels() override;

    KeyboardLayout currentLayout() override;
    bool layoutChanged() override;

private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void onSeatName(void* data, wl_seat* seat, const char* name);
    static void onKeymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size);
    static void onModifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed, uint32_t latched,
                            uint32_t locked, uint32_t group);
    void shutDown();

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    uint32_t group_ = 0;
    bool changed_ = false;
};

} // namespace platform
