#pragma once

#include "platform/audiodevice.h"

namespace platform {

// Audio through SDL2's audio subsystem (PulseAudio, PipeWire or ALSA).
class SdlAudioDevice : public AudioDevice
{
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;

    void beep(uint32_t hz, uint32_t ms) override;
    void playMemory(WaveImage image) override;
    void playFile(const std::string& path) override;
    void stop() override;
};

} // namespace platform
