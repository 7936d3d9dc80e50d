#pragma once

#include "core/host/audiodevice.h"

#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

// Sound on Linux. Where a PulseAudio server (or PipeWire's pipewire-pulse)
// answers, and the user chose no other SDL driver, each tone and sound goes to
// it whole as it starts (PulseOutput); otherwise SDL2's audio subsystem takes
// it in small buffers from a callback (ALSA, PipeWire's own driver, or
// whatever SDL_AUDIODRIVER names). The output is opened on a thread of its own
// when open() is first called (or the first sound asks for it), and stays open
// so that the first sound is as prompt as any later one. That thread also
// reads and decodes every sound, and opens the output again when the one in
// use goes away (a sound server restarted), so the caller never waits on the
// device or on a file: a tone holds it for exactly its length, a sound not at
// all. Without SDL2 or any usable output everything runs on in silence.
class LinuxAudioDevice : public AudioDevice
{
public:
    // Samples per callback of SDL's driver: 20 ms, which is also all a sound
    // server fed by SDL holds of ours, so this is how long SDL's thread may be
    // held up before the server runs dry, heard as a crackle inside the tone.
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

    LinuxAudioDevice();
    ~LinuxAudioDevice() override;
    LinuxAudioDevice(const LinuxAudioDevice&) = delete;
    LinuxAudioDevice& operator=(const LinuxAudioDevice&) = delete;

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
