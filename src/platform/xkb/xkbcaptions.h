#pragma once

#include "core/host/keylabels.h"

#include <xkbcommon/xkbcommon.h>

namespace platform {

// The captions of a keymap's layout (group): what each key types on its first level.
KeyboardLayout layoutOfKeymap(xkb_keymap* keymap, xkb_layout_index_t layout);

} // namespace platform
