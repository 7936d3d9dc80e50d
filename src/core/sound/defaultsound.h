#pragma once

#include <cstdint>
#include <vector>

// The sound heard when a wave file cannot be played: a short falling two-note
// chime (988 Hz for 130 ms, then 784 Hz for 190 ms), as mono 16-bit samples.
std::vector<int16_t> makeDefaultSound(int rate);
