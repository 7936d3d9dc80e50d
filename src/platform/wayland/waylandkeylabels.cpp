/*
 * Follows the keyboard layout the compositor sends. The constructor binds the first wl_seat on a
 * private event queue and asks for a keyboard once the seat reports one. Keymaps and group changes
 * then arrive through static callbacks that reach the object via their data pointer. Callbacks run
 * only when that queue is dispatched: three round trips in the constructor, then one non-blocking
 * dispatch in every layoutChanged(). changed_ is set by a new keymap or a new group and cleared
 * only by currentLayout(). Wayland objects are released in shutDown(), while the xkb keymap and
 * context are released in the destructor.
 */
#include "platform/wayland/waylandkeylabels.h"

#include "platform/wayland/waylandqueue.h"

#include "platform/xkb/xkbcaptions.h"

#include <QGuiApplication>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

WaylandKeyLabels::WaylandKeyLabels()
{
    display_ = toolkitWaylandDisplay();
    // Without a Wayland display every pointer stays null: layoutChanged() reports false and
    // currentLayout() gets a null keymap.
    if (!display_)
        return;
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    queue_ = wl_display_create_queue(display_);
    // libwayland keeps a pointer to the listener, so it has static storage and outlives the
    // registry.
    static const wl_registry_listener listener = {&onGlobal, &onGlobalRemove};
    registry_ = registryOnQueue(display_, queue_, &listener, this);
    // The seat, then its capabilities, then the keymap.
    for (int i = 0; i < 3; ++i)
        wl_display_roundtrip_queue(display_, queue_);
    // The connection to the compositor ends with the application object: what was made on it goes first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { shutDown(); });
}

WaylandKeyLabels::~WaylandKeyLabels()
{
    // With the application object already gone, shutDown() has run from aboutToQuit, or the
    // connection has ended, so the proxies are not touched again.
    if (qGuiApp)
        shutDown();
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (context_)
        xkb_context_unref(context_);
}

void WaylandKeyLabels::shutDown()
{
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (queue_)
        wl_event_queue_destroy(queue_);
    // Nulled so that a second call, from the destructor after aboutToQuit, finds nothing left to
    // destroy.
    keyboard_ = nullptr;
    seat_ = nullptr;
    registry_ = nullptr;
    queue_ = nullptr;
}

void WaylandKeyLabels::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                uint32_t version)
{
    auto* self = static_cast<WaylandKeyLabels*>(data);
    // Only the first seat is bound. Any later seat the compositor announces is ignored.
    if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    // Binds at the lower of the offered version and 4, e.g. offered 9 gives 4, offered 3 gives 3.
    self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 4u)));
    static const wl_seat_listener listener = {&onCapabilities, &onSeatName};
    wl_seat_add_listener(self->seat_, &listener, self);
}

void WaylandKeyLabels::onGlobalRemove(void*, wl_registry*, uint32_t) {}

void WaylandKeyLabels::onCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* self = static_cast<WaylandKeyLabels*>(data);
    // Asked for only once the seat has a keyboard: asking before is an error that ends the connection.
    if (self->keyboard_ || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
        return;
    // The keyboard_ check keeps a later capabilities event from creating a second keyboard.
    self->keyboard_ = wl_seat_get_keyboard(seat);
    // Slots follow wl_keyboard_listener's order: keymap, enter, leave, key, modifiers,
    // repeat_info. Only the keymap and modifiers slots do anything.
    static const wl_keyboard_listener listener = {
        &onKeymap,
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        &onModifiers,
        [](void*, wl_keyboard*, int32_t, int32_t) {},
    };
    wl_keyboard_add_listener(self->keyboard_, &listener, self);
}

void WaylandKeyLabels::onSeatName(void*, wl_seat*, const char*) {}

void WaylandKeyLabels::onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    auto* self = static_cast<WaylandKeyLabels*>(data);
    // A format other than XKB v1 is treated like a failed mapping and never parsed.
    void* text =
        format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // The event hands the descriptor over, so it is closed on every path, mapped or not.
    close(fd);
    if (text == MAP_FAILED)
        return;
    // The text ends in a null byte within size.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(self->context_, static_cast<const char*>(text),
                                                    strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap)
        return;
    // Reached only once the new keymap has compiled, so a failed one leaves the previous keymap in
    // use.
    if (self->keymap_)
        xkb_keymap_unref(self->keymap_);
    self->keymap_ = keymap;
    self->changed_ = true;
}

void WaylandKeyLabels::onModifiers(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t group)
{
    auto* self = static_cast<WaylandKeyLabels*>(data);
    // Group 0 then 1 sets changed_. A repeated 1 leaves changed_ as it was, since the flag is only
    // ever raised here.
    self->changed_ |= group != self->group_;
    self->group_ = group;
}

KeyboardLayout WaylandKeyLabels::currentLayout()
{
    layoutChanged();
    // Pending events are dispatched first, so the flag is cleared only after the newest keymap and
    // group are in place.
    changed_ = false;
    return layoutOfKeymap(keymap_, group_);
}

bool WaylandKeyLabels::layoutChanged()
{
    // Dispatches only events already read into this queue: it never blocks and never waits on the
    // compositor.
    if (display_ && queue_)
        wl_display_dispatch_queue_pending(display_, queue_);
    return changed_;
}

} // namespace platform
