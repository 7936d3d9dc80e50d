#pragma once

#include "core/host/audiodevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Sound through the system's own services. Sounds go to PlaySound, from
// memory or by path, without waiting. Tones are the program's own square wave
// on the wave output (waveOut), not Beep: Beep is silent under Wine and, on
// the Windows versions where it goes through the sound card, often late; the
// square tone is heard at once on both and holds the caller for exactly its
// length, as Beep would. The wave output is opened on a thread of its own, so
// the window never waits on it longer than a tone lasts: a tone asked for
// before it is open waits for it within the time it holds the caller anyway,
// and sounds whole once it is open; only a tone that has ended before the
// output opened is silent. An output that failed to open, or went away (a
// headset unplugged, a remote session ended), is opened again in the same way
// at the next tone.
class Win32AudioDevice : public AudioDevice
{
public:
    static constexpr int kRate = 48000;

    Win32AudioDevice();
    ~Win32AudioDevice() override;
    Win32AudioDevice(const Win32AudioDevice&) = delete;
    Win32AudioDevice& operator=(const Win32AudioDevice&) = delete;

    void open() override;
    void beep(uint32_t hz, uint32_t ms) override;
    void playMemory(WaveImage image) override;
    void playFile(const std::string& path) override;
    void stop() override;

private:
    struct Block; // a tone handed to the wave output, kept until it has played
    void startOpening();
    bool write(std::unique_ptr<Block> block);
    void closeOutput();
    void reclaimPlayedBlocks();
    void playSound(const void* sound, unsigned flags, WaveImage image);

    std::thread opener_;
    std::atomic<void*> output_{nullptr}; // the wave output, once open
    std::mutex openMutex_;
    std::condition_variable openDone_;
    bool openFinished_ = false; // whether the opener has ended, the output open or not
    std::vector<std::unique_ptr<Block>> blocks_;
    // The image PlaySound reads from, and the one before it: each is kept until
    // the call to PlaySound after the one that replaced it, so that no version
    // of the system can still be reading it when it goes.
    WaveImage playing_;
    WaveImage replaced_;
};

} // namespace platform
