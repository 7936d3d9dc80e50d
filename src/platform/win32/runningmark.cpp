#include "platform/runningmark.h"

#include <windows.h>

namespace platform {

void markRunning()
{
    // "Local\" is this user session's own namespace; resources/windows/lumitap.nsi opens the same name.
    // The handle is never closed: the system releases the mutex when the process ends, however it ends.
    CreateMutexW(nullptr, FALSE, L"Local\\Lumitap.Running");
}

} // namespace platform
