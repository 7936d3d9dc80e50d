/*
 * Locks the host's shortcut lock while Unlocked is zero; needs no lock present.
 */
#include "system/mmain.h"

#include "platform/services.h"

void SetWinKeyLock(int16_t Unlocked)
{
    if (platform::ShortcutLock* lock = platform::services().shortcutLock.get())
        lock->setScreenSaverRunning(Unlocked == 0);
}
