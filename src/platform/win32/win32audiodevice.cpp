#include "platform/win32/win32audiodevice.h"

#include "core/sound/squaretone.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <utility>

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

namespace platform {

struct Win32AudioDevice::Block
{
    std::vector<int16_t> samples;
    WAVEHDR header{};
};

namespace {

HWAVEOUT asOutput(void* handle)
{
    return static_cast<HWAVEOUT>(handle);
}

// Paths are UTF-8 on Windows (the settings file's bytes); the system takes them as UTF-16, whatever its code page.
std::wstring widePath(const std::string& path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toStdWString();
}

// The system's timer ticks every 15.6 ms unless a program asks for more: a tone's wait would end up to a tick late.
class FineTimer
{
public:
    FineTimer() : fine_(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~FineTimer()
    {
        if (fine_)
            timeEndPeriod(1);
    }
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;

private:
    bool fine_;
};

} // namespace

Win32AudioDevice::Win32AudioDevice() = default;

Win32AudioDevice::~Win32AudioDevice()
{
    if (opener_.joinable())
        opener_.join();
    PlaySoundW(nullptr, nullptr, 0);
    closeOutput();
}

void Win32AudioDevice::open()
{
    if (!opener_.joinable())
        startOpening();
}

// Opens the output on a thread of its own; called again only once the last opener has finished without one.
void Win32AudioDevice::startOpening()
{
    if (opener_.joinable())
        opener_.join();
    {
        const std::lock_guard<std::mutex> lock(openMutex_);
        openFinished_ = false;
    }
    opener_ = std::thread([this] {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = kRate * 2;
        HWAVEOUT out = nullptr;
        if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
            output_.store(out);
        {
            const std::lock_guard<std::mutex> lock(openMutex_);
            openFinished_ = true;
        }
        openDone_.notify_all();
    });
}

void Win32AudioDevice::closeOutput()
{
    if (HWAVEOUT out = asOutput(output_.exchange(nullptr))) {
        waveOutReset(out);
        for (const auto& block : blocks_)
            waveOutUnprepareHeader(out, &block->header, sizeof(WAVEHDR));
        waveOutClose(out);
    }
    blocks_.clear();
}

void Win32AudioDevice::beep(uint32_t hz, uint32_t ms)
{
    const FineTimer fine;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const auto waitForOutput = [this, end] {
        // A busy system may still be opening the output: the caller is held until the end anyway.
        std::unique_lock<std::mutex> lock(openMutex_);
        return openDone_.wait_until(lock, end, [this] { return openFinished_; });
    };
    open();
    // An output that failed to open, or was closed as gone, is tried again.
    if (waitForOutput() && !output_.load())
        startOpening();
    if (waitForOutput() && output_.load()) {
        reclaimPlayedBlocks();
        SquareTone tone(hz, ms, kRate);
        std::vector<int32_t> mix(tone.length());
        tone.mixInto(mix.data(), mix.size());
        const auto block = [&mix] {
            auto made = std::make_unique<Block>();
            made->samples.assign(mix.begin(), mix.end());
            made->header.lpData = reinterpret_cast<LPSTR>(made->samples.data());
            made->header.dwBufferLength = static_cast<DWORD>(made->samples.size() * sizeof(int16_t));
            return made;
        };
        if (!mix.empty() && !write(block())) {
            // The output has gone: a new one, opened within the tone's time, still plays it.
            closeOutput();
            startOpening();
            if (waitForOutput() && output_.load() && !write(block()))
                closeOutput();
        }
    }
    std::this_thread::sleep_until(end);
}

// Queues a tone on the output, where tones follow each other: one never cuts off the end of the last.
bool Win32AudioDevice::write(std::unique_ptr<Block> block)
{
    HWAVEOUT out = asOutput(output_.load());
    if (waveOutPrepareHeader(out, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return false;
    if (waveOutWrite(out, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(out, &block->header, sizeof(WAVEHDR));
        return false;
    }
    blocks_.push_back(std::move(block));
    return true;
}

void Win32AudioDevice::reclaimPlayedBlocks()
{
    HWAVEOUT out = asOutput(output_.load());
    std::erase_if(blocks_, [out](const std::unique_ptr<Block>& block) {
        if ((block->header.dwFlags & WHDR_DONE) == 0)
            return false;
        waveOutUnprepareHeader(out, &block->header, sizeof(WAVEHDR));
        return true;
    });
}

void Win32AudioDevice::playSound(const void* sound, unsigned flags, WaveImage image)
{
    PlaySoundW(static_cast<LPCWSTR>(sound), nullptr, flags);
    // The image before the one just replaced has now been replaced twice: it may go.
    replaced_ = std::exchange(playing_, std::move(image));
}

void Win32AudioDevice::playMemory(WaveImage image)
{
    if (!image || image->empty())
        return;
    const void* sound = image->data();
    playSound(sound, SND_MEMORY | SND_ASYNC | SND_NODEFAULT, std::move(image));
}

void Win32AudioDevice::playFile(const std::string& path)
{
    // No SND_NODEFAULT: a file that cannot be played sounds the system's default sound.
    const std::wstring wide = widePath(path);
    playSound(wide.c_str(), SND_FILENAME | SND_ASYNC, nullptr);
}

void Win32AudioDevice::stop()
{
    playSound(nullptr, 0, nullptr);
}

} // namespace platform
