// A keyboard for KWin, which offers no virtual keyboards: keys go in through its
// fake input protocol, by their input event codes, in KWin's own layout. Reads
// the lines of keysteps.h. KWin lets any client use the protocol only when run
// with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
#include "fake-input-client-protocol.h"
#include "keysteps.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// The first version with keys.
constexpr uint32_t keysVersion = 4;

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* input = static_cast<org_kde_kwin_fake_input**>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= keysVersion)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, keysVersion));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

} // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwinkeys: no Wayland display\n");
        return 2;
    }
    org_kde_kwin_fake_input* input = nullptr;
    static const wl_registry_listener listener = {&onGlobal, &onGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &input);
    wl_display_roundtrip(display);
    if (!input) {
        std::fprintf(stderr, "kwinkeys: the compositor offers no fake input with keys\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(input, "Lumitap tests", "keys for the end-to-end tests");
    const keysteps::SendKey sendKey = [input](uint32_t code, bool pressed) {
        org_kde_kwin_fake_input_keyboard_key(input, code,
                                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    };
    const int status = keysteps::serve(display, sendKey, [](const std::string&, std::istringstream&) { return false; });
    org_kde_kwin_fake_input_destroy(input);
    wl_display_disconnect(display);
    return status;
}
