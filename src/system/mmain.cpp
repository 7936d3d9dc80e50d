#include "system/mmain.h"

#include "platform/services.h"

void SetWinKeyLock(int16_t Unlocked)
{
    platform::services().shortcutLock->setScreenSaverRunning(Unlocked == 0);
}
