#pragma once

#include <cstdint>

// Keeps the system shortcuts with the program (0) or gives them back (any
// other value). Locking twice or releasing a lock that is off is harmless.
void SetWinKeyLock(int16_t Unlocked);
