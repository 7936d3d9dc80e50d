/*
 * Reads the core keyboard's current layout through xkbcommon on the toolkit's own xcb connection
 * and turns it into key captions. A cheap text fingerprint, built from a root-window property and
 * the XKB group, lets callers poll for a layout switch without compiling a keymap each time. The
 * constructor finds the core keyboard device once. currentLayout records the fingerprint it was
 * built for, and layoutChanged compares a fresh one against that record, so the two are meant to
 * be used together.
 */
#include "platform/x11/x11keylabels.h"

#include "platform/x11/x11display.h"
#include "platform/xkb/xkbcaptions.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <memory>

namespace platform {

X11KeyLabels::X11KeyLabels()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection_ = x11->connection();
    if (xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        device_ = xkb_x11_get_core_keyboard_device_id(connection_);
}

KeyboardLayout X11KeyLabels::currentLayout()
{
    // With no X connection or no XKB extension, device_ stays -1 from the constructor and every
    // layout comes back empty.
    if (device_ < 0)
        return {};
    // Taken before the keymap is read, so a switch that lands while the keymap is being compiled
    // shows up as a change on the next poll.
    last_ = fingerprint();
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap)
        return {};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
        xkb_x11_state_new_from_device(keymap.get(), connection_, device_), xkb_state_unref);
    xkb_layout_index_t group = 0;
    if (state) {
        // The last index reported active wins; group stays 0 when no state could be read.
        for (xkb_layout_index_t i = 0; i < xkb_keymap_num_layouts(keymap.get()); ++i) {
            if (xkb_state_layout_index_is_active(state.get(), i, XKB_STATE_LAYOUT_EFFECTIVE) > 0)
                group = i;
        }
    }
    return layoutOfKeymap(keymap.get(), group);
}

bool X11KeyLabels::layoutChanged()
{
    return device_ >= 0 && fingerprint() != last_;
}

std::string X11KeyLabels::fingerprint()
{
    Display* display = x11Display();
    if (!display)
        return {};
    // setxkbmap and the desktops' layout switchers name the layouts here.
    static const Atom rulesNames = XInternAtom(display, "_XKB_RULES_NAMES", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    std::string text;
    if (XGetWindowProperty(display, DefaultRootWindow(display), rulesNames, 0, 1024, False, XA_STRING, &type, &format,
                           &items, &after, &value) == Success &&
        value) {
        text.assign(reinterpret_cast<const char*>(value), items);
        XFree(value);
    }
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
        text += static_cast<char>('0' + state.group);
    return text;
}

} // namespace platform
