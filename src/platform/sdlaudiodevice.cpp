#include "platform/sdlaudiodevice.h"

// Placeholder until the SDL2 device lands.
namespace platform {

SdlAudioDevice::SdlAudioDevice() = default;
SdlAudioDevice::~SdlAudioDevice() = default;
void SdlAudioDevice::beep(uint32_t, uint32_t) {}
void SdlAudioDevice::playMemory(WaveImage) {}
void SdlAudioDevice::playFile(const std::string&) {}
void SdlAudioDevice::stop() {}

} // namespace platform
