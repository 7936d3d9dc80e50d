#pragma once

#include "core/host/audiodevice.h"

#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

// Audio through SDL2's audio subsystem (PulseAudio, PipeWire or ALSA). SDL2
// is loaded and the device opened on a thread of its own when open() is first
// called (or the first sound asks for it), and the device stays open so that
// the first sound is as prompt as any later one. That thread also reads and
// decodes every sound, and opens the default device again when the one in use
// goes away (a sound server restarted), so the caller never waits on the
// device or on a file: a tone holds it for exactly its length, a sound not at
// all. A tone channel and a sound channel are mixed. Without SDL2 or any
// usable device everything runs on in silence.
class SdlAudioDevice : public AudioDevice
{
public:
    // Samples per callback: 20 ms, which is also all the sound server holds
    // of ours, so this is how long this thread or the server may be held up
    // before the server runs dry, which is heard as a crackle inside the tone.
    // Measured with two busy processes on a busy two-core machine, against a
    // plain client whose tones all stayed whole: 3 ms buffers left 43 % of the
    // tones whole, 5 ms 73 %, 10 ms 90 to 100 %, 20 ms 95 to 100 %. A sound
    // waits for the next callback and then behind that buffer, so a press is
    // heard about 25 ms later (3 ms buffers: 4 ms); see bench/README.md. A
    // whole number of milliseconds: SDL's disk driver, which the tests record
    // through, keeps time in whole milliseconds per buffer.
    static constexpr int kBufferFrames = 960;
    // Wave files larger than this are not played (the default sound is heard):
    // over six minutes of CD-quality stereo, far beyond any key's sound, and
    // still read and decoded in a fraction of a second.
    static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Without a device this returns at once.
    void open() override;
    void beep(uint32_t hz, uint32_t ms) override;
    void playMemory(WaveImage image) override;
    void playFile(const std::string& path) override;
    void stop() override;

private:
    // Hands a sound to the audio thread, in place of any not yet started.
    void ask(std::variant<WaveImage, std::string> what);

    struct Engine;
    std::shared_ptr<Engine> engine_;
    std::once_flag opening_;
};

} // namespace platform
