#pragma once

#include <QString>

namespace platform {

// The folder that holds each program's per-user settings in a folder of its
// own: $XDG_CONFIG_HOME (~/.config) on Linux, the user's roaming application
// data folder (%APPDATA%) on Windows. One form per host.
QString userSettingsFolder();

} // namespace platform
