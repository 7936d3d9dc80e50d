#include "platform/win32/win32audiodevice.h"

#include "core/sound/squaretone.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>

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

std::wstring widePath(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))).toStdWString();
}

} // namespace

Win32AudioDevice::Win32AudioDevice() = default;

Win32AudioDevice::~Win32AudioDevice()
{
    if (opener_.joinable())
        opener_.join();
    PlaySoundW(nullptr, nullptr, 0);
    if (HWAVEOUT out = asOutput(output_.load())) {
        waveOutReset(out);
        for (const auto& block : blocks_)
            waveOutUnprepareHeader(out, &block->header, sizeof(WAVEHDR));
        waveOutClose(out);
    }
}

void Win32AudioDevice::open()
{
    std::call_once(opening_, [this] {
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
    });
}

void Win32AudioDevice::beep(uint32_t hz, uint32_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    open();
    {
        // A busy system may still be opening the output: the caller is held until the end anyway.
        std::unique_lock<std::mutex> lock(openMutex_);
        openDone_.wait_until(lock, end, [this] { return openFinished_; });
    }
    if (HWAVEOUT out = asOutput(output_.load())) {
        reclaimPlayedBlocks();
        SquareTone tone(hz, ms, kRate);
        std::vector<int32_t> mix(tone.length());
        tone.mixInto(mix.data(), mix.size());
        auto block = std::make_unique<Block>();
        block->samples.assign(mix.begin(), mix.end());
        block->header.lpData = reinterpret_cast<LPSTR>(block->samples.data());
        block->header.dwBufferLength = static_cast<DWORD>(block->samples.size() * sizeof(int16_t));
        // Tones follow each other in the device's queue: one never cuts off the end of the last.
        if (!block->samples.empty() && waveOutPrepareHeader(out, &block->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
            if (waveOutWrite(out, &block->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
                blocks_.push_back(std::move(block));
            else
                waveOutUnprepareHeader(out, &block->header, sizeof(WAVEHDR));
        }
    }
    std::this_thread::sleep_until(end);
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

void Win32AudioDevice::playMemory(WaveImage image)
{
    if (!image || image->empty())
        return;
    PlaySoundW(reinterpret_cast<LPCWSTR>(image->data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
    // Only now that the system plays the new image may the old one go.
    playing_ = std::move(image);
}

void Win32AudioDevice::playFile(const std::string& path)
{
    // No SND_NODEFAULT: a file that cannot be played sounds the system's default sound.
    PlaySoundW(widePath(path).c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    playing_.reset();
}

void Win32AudioDevice::stop()
{
    PlaySoundW(nullptr, nullptr, 0);
    playing_.reset();
}

} // namespace platform
