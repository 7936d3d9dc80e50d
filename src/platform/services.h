#pragma once

#include "core/dialogs/systemdialogs.h"
#include "core/host/audiodevice.h"
#include "core/host/keyboardnames.h"
#include "core/host/keyinjector.h"
#include "core/host/keylabels.h"
#include "core/host/registry.h"
#include "core/host/shell.h"
#include "core/host/shortcutlock.h"
#include "core/host/versioninfo.h"

#include <memory>

namespace platform {

// The host services the program runs on, chosen in one place. main() installs
// the host's own; tests put recording fakes in their place.
struct Services
{
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<KeyInjector> keys;
    // Null where the desktop tells no layout: the key map shows US captions.
    std::unique_ptr<KeyLabels> keyLabels;
    // Null where the desktop does not tell which device a key came from.
    std::unique_ptr<KeyboardNames> keyboardNames;
    std::unique_ptr<ShortcutLock> shortcutLock;
    std::unique_ptr<VersionInfo> version;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<SystemDialogs> dialogs;
};

Services& services();

// Installs the host's implementations of every service (Linux or Windows).
void installHostServices();

} // namespace platform
