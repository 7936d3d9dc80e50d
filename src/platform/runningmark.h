#pragma once

namespace platform {

// Marks this user session as having Lumitap running, for as long as the
// process lives: on Windows a named mutex, which the installer and the
// uninstaller look for before they replace or remove the program's files
// (a running program's files cannot be replaced there). Nothing elsewhere.
// Called first thing in main().
void markRunning();

} // namespace platform
