// A keyboard for a Wayland compositor with a real layout: keys by their input
// event codes, as a physical keyboard sends them (wtype makes up a keymap of
// its own, with made-up codes). Reads the lines of keysteps.h, and also
//   layout fr                    compiles that xkb layout (pc105) and uses it
// Starts with the layout named on its command line.
#include "keysteps.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Filled in by onGlobal during the first roundtrip; main needs both a seat and a manager before it
// can create the keyboard.
struct Globals
{
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    // Only the first seat is kept, while a later manager global replaces an earlier one; both are
    // bound at version 1.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// Compiles the layout with the evdev rules and pc105 model, writes the keymap's text into an
// anonymous memory file and hands that file to the compositor. False when xkb cannot compile the
// layout or the write comes up short; in either case no keymap request is sent.
bool useLayout(zwp_virtual_keyboard_v1* keyboard, const std::string& layout)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", layout.c_str(), "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return false;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The count includes the terminating NUL, so a keymap of 40000 characters is sent as 40001
    // bytes.
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("wlkeys-keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    // The request was queued before this point, so the descriptor is closed here whether or not it
    // was sent.
    if (fd >= 0)
        close(fd);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return written;
}

// Key event time in milliseconds from the steady clock, cut to 32 bits, so it wraps around.
uint32_t now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char* argv[])
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wlkeys: no Wayland display\n");
        return 2;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {&onGlobal, &onGlobalRemove};
    wl_registry_add_listener(registry, &listener, &globals);
    // Waits until the compositor has announced its globals, so both pointers are set if they are
    // offered.
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "wlkeys: the compositor offers no virtual keyboards\n");
        return 2;
    }
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    // "us" when no layout is named on the command line.
    if (!useLayout(keyboard, argc > 1 ? argv[1] : "us")) {
        std::fprintf(stderr, "wlkeys: no keymap for that layout\n");
        return 2;
    }
    const keysteps::SendKey sendKey = [keyboard](uint32_t code, bool pressed) {
        zwp_virtual_keyboard_v1_key(keyboard, now(), code,
                                    pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    };
    // Handles "layout NAME"; any other word, a missing name or a layout that fails to compile
    // answers "error".
    const int status = keysteps::serve(display, sendKey, [keyboard](const std::string& word, std::istringstream& rest) {
        std::string layout;
        return word == "layout" && rest >> layout && useLayout(keyboard, layout);
    });
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_disconnect(display);
    return status;
}
