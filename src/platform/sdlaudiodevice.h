#pragma once

#include "platform/audiodevice.h"

#include <memory>

namespace platform {

// Audio through SDL2's audio subsystem (PulseAudio, PipeWire or ALSA). The
// device is opened on a thread of its own as soon as this object exists, so
// start-up does not wait for it, and it stays open so that the first sound is
// as prompt as any later one. A tone channel and a sound channel are mixed.
// Without any usable device everything runs on in silence.
class SdlAudioDevice : public AudioDevice
{
public:
    // Samples per callback: 5 ms. A sound waits for the next callback and then
    // behind one buffer in the sound server, so a press is heard within about
    // 8 ms on average; 10 ms buffers made that 15 ms.
    static constexpr int kBufferFrames = 240;
    // Wave files larger than this are not played (the default sound is heard).
    static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Without a device this returns at once.
    void beep(uint32_t hz, uint32_t ms) override;
    void playMemory(WaveImage image) override;
    void playFile(const std::string& path) override;
    void stop() override;

private:
    struct Engine;
    std::shared_ptr<Engine> engine_;
};

} // namespace platform
