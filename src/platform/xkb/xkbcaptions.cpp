#include "platform/xkb/xkbcaptions.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>

namespace platform {

namespace {

// X and Wayland key codes are the input event codes + 8.
constexpr xkb_keycode_t kKeycodeOffset = 8;
// Input event codes reach up to here on any keyboard worth drawing.
constexpr PhysicalKey kLastKey = 255;

// Dead keys type nothing alone: their caps show the accent.
const char* deadKeyCaption(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_dead_grave:
        return "`";
    case XKB_KEY_dead_acute:
        return "´";
    case XKB_KEY_dead_circumflex:
        return "^";
    case XKB_KEY_dead_tilde:
        return "~";
    case XKB_KEY_dead_diaeresis:
        return "¨";
    case XKB_KEY_dead_cedilla:
        return "¸";
    case XKB_KEY_dead_abovering:
        return "°";
    case XKB_KEY_dead_caron:
        return "ˇ";
    default:
        return nullptr;
    }
}

std::string captionOf(xkb_keysym_t sym)
{
    if (const char* dead = deadKeyCaption(sym))
        return dead;
    const uint32_t character = xkb_keysym_to_utf32(sym);
    if (character <= 0x20 || character == 0x7f)
        return {};
    // Caps show letters in capitals.
    std::array<char, 16> text{};
    if (xkb_keysym_to_utf8(xkb_keysym_to_upper(sym), text.data(), text.size()) <= 1)
        return {};
    return text.data();
}

} // namespace

KeyboardLayout layoutOfKeymap(xkb_keymap* keymap, xkb_layout_index_t layout)
{
    KeyboardLayout result;
    if (!keymap)
        return result;
    if (layout >= xkb_keymap_num_layouts(keymap))
        layout = 0;
    if (const char* name = xkb_keymap_layout_get_name(keymap, layout))
        result.name = name;
    for (PhysicalKey key = 1; key <= kLastKey; ++key) {
        const xkb_keysym_t* syms = nullptr;
        const xkb_keycode_t code = key + kKeycodeOffset;
        const xkb_layout_index_t keyLayout = layout < xkb_keymap_num_layouts_for_key(keymap, code) ? layout : 0;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, keyLayout, 0, &syms) < 1)
            continue;
        if (std::string caption = captionOf(syms[0]); !caption.empty())
            result.captions.emplace(key, std::move(caption));
    }
    return result;
}

} // namespace platform
