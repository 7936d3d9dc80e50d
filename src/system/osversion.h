#pragma once

#include <cstdint>

// The platform code for a platform id of the version record: 1 and 2 for the
// two old desktop families, 3 for anything else.
int16_t platformCodeFor(uint32_t platformId);

// The platform code of the system the program runs on.
int16_t GetPlatform();
