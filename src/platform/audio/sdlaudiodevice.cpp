#include "platform/audio/sdlaudiodevice.h"

#include "core/defaultsound.h"
#include "core/regularfile.h"
#include "core/riffimage.h"
#include "core/squaretone.h"
#include "platform/audio/deviceformat.h"
#include "platform/audio/sdllibrary.h"
#include "platform/audio/wavefile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <span>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using namespace std::chrono_literals;

// A tone waits this long for a device that is still opening, and gives up on
// a device that has taken no samples for kStallWait. A slow device that keeps
// taking samples is waited for: the tone is never cut short.
constexpr auto kOpenWait = 2s;
constexpr auto kStallWait = 500ms;
// A sound server may drop the first milliseconds of a new stream: the first
// tone waits until this many buffers have gone out.
constexpr uint64_t kWarmupBuffers = 3;
// Source frames handed to the converter at a time. SDL 2.26 drops output when
// it resamples larger pieces (a put of 1024 frames at 8000 Hz loses a third).
constexpr size_t kFeedFrames = 256;

SDL_AudioFormat sdlFormat(SampleFormat f)
{
    switch (f) {
    case SampleFormat::U8:
        return AUDIO_U8;
    case SampleFormat::S16:
        return AUDIO_S16LSB;
    case SampleFormat::S32:
        return AUDIO_S32LSB;
    case SampleFormat::F32:
        return AUDIO_F32LSB;
    }
    return AUDIO_S16LSB;
}

// One sound as it plays: the samples not yet converted, the owner that keeps
// them valid while they are read, and the converter to the device format.
class Sound
{
public:
    static std::unique_ptr<Sound> make(const PcmFormat& format, std::span<const uint8_t> samples,
                                       std::shared_ptr<const void> owner)
    {
        const SdlLibrary* sdl = loadSdl();
        if (!sdl)
            return nullptr;
        SDL_AudioStream* stream = sdl->SDL_NewAudioStream(sdlFormat(format.sample), static_cast<Uint8>(format.channels),
                                                          format.rate, AUDIO_S16SYS, kDeviceChannels, kDeviceRate);
        if (!stream)
            return nullptr;
        return std::unique_ptr<Sound>(new Sound(*sdl, stream, samples, format.frameBytes(), std::move(owner)));
    }
    ~Sound() { sdl_.SDL_FreeAudioStream(stream_); }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Adds up to count device samples to mix; false once the sound has ended.
    bool mixInto(int32_t* mix, size_t count)
    {
        int16_t chunk[SdlAudioDevice::kBufferFrames];
        while (count > 0) {
            const size_t frames = std::min(count, std::size(chunk));
            const int want = static_cast<int>(frames * sizeof(int16_t));
            while (sdl_.SDL_AudioStreamAvailable(stream_) < want && !left_.empty()) {
                const size_t n = std::min(left_.size(), kFeedFrames * frameBytes_);
                if (sdl_.SDL_AudioStreamPut(stream_, left_.data(), static_cast<int>(n)) != 0)
                    left_ = {};
                else
                    left_ = left_.subspan(n);
            }
            if (left_.empty() && !flushed_) {
                sdl_.SDL_AudioStreamFlush(stream_);
                flushed_ = true;
            }
            const int got = sdl_.SDL_AudioStreamGet(stream_, chunk, want);
            if (got <= 0)
                return false;
            const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
            for (size_t i = 0; i < samples; ++i)
                mix[i] += chunk[i];
            mix += samples;
            count -= samples;
        }
        return true;
    }

private:
    Sound(const SdlLibrary& sdl, SDL_AudioStream* stream, std::span<const uint8_t> samples, int frameBytes,
          std::shared_ptr<const void> owner)
        : sdl_(sdl), stream_(stream), left_(samples), frameBytes_(static_cast<size_t>(frameBytes)),
          owner_(std::move(owner))
    {
    }

    const SdlLibrary& sdl_;
    SDL_AudioStream* stream_;
    std::span<const uint8_t> left_;
    size_t frameBytes_;
    bool flushed_ = false;
    std::shared_ptr<const void> owner_;
};

std::unique_ptr<Sound> defaultSound()
{
    static const auto samples = std::make_shared<const std::vector<int16_t>>(makeDefaultSound(kDeviceRate));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(samples->data()),
                                         samples->size() * sizeof(int16_t));
    return Sound::make({SampleFormat::S16, kDeviceChannels, kDeviceRate}, bytes, samples);
}

} // namespace

// Everything the audio thread shares with the caller's thread, guarded by one
// mutex. The opening thread holds a reference too, so that a device still
// opening when the program ends never outlives what it calls back into.
struct SdlAudioDevice::Engine
{
    enum class State
    {
        Opening,
        Open,
        Failed,
        Closed
    };

    void open();
    void close();
    SDL_AudioDeviceID openDevice(const SdlLibrary& library);
    // The opening thread's work.
    void runOpener();
    void fill(int16_t* out, size_t count);
    // Puts sound in place of the one playing and hands the old one back, to be
    // released by the caller outside the lock.
    std::unique_ptr<Sound> replace(std::unique_ptr<Sound> sound);
    // No device could be opened: nothing is worth reading or decoding.
    bool silent();

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Opening;
    SDL_AudioDeviceID device = 0;
    SquareTone tone;
    uint64_t tonesAsked = 0;
    uint64_t tonesPlayed = 0;
    uint64_t buffersFilled = 0;
    std::unique_ptr<Sound> sound;
    bool soundEnded = false;
    std::thread opener;
};

void SdlAudioDevice::Engine::runOpener()
{
    pthread_setname_np(pthread_self(), "lumitap-audio");
    open();
    // SDL keeps per-thread state (its error text) that only its own threads release.
    if (const SdlLibrary* library = loadSdl())
        library->SDL_TLSCleanup();
}

void SdlAudioDevice::Engine::open()
{
    std::string reason;
    const SdlLibrary* library = loadSdl(&reason);
    SDL_AudioDeviceID opened = 0;
    if (library) {
        library->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        library->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Lumitap");
        opened = openDevice(*library);
        if (!opened)
            reason = library->SDL_GetError();
    } else {
        reason = "SDL2 cannot be loaded: " + reason;
    }
    if (!opened)
        std::fprintf(stderr, "Lumitap: no audio device (%s); running without sound.\n", reason.c_str());

    std::unique_lock lock(mutex);
    if (state == State::Closed) { // the program ended while this thread was opening
        lock.unlock();
        if (opened) {
            library->SDL_CloseAudioDevice(opened);
            library->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return;
    }
    state = opened ? State::Open : State::Failed;
    device = opened;
    changed.notify_all();
    lock.unlock();
    if (opened)
        library->SDL_PauseAudioDevice(opened, 0);
}

SDL_AudioDeviceID SdlAudioDevice::Engine::openDevice(const SdlLibrary& library)
{
    if (library.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    want.samples = kBufferFrames;
    want.callback = [](void* engine, Uint8* out, int len) {
        static_cast<Engine*>(engine)->fill(reinterpret_cast<int16_t*>(out), static_cast<size_t>(len) / sizeof(int16_t));
    };
    want.userdata = this;
    // No changes allowed: SDL converts this format to whatever the output wants.
    const SDL_AudioDeviceID opened = library.SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!opened)
        library.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return opened;
}

void SdlAudioDevice::Engine::close()
{
    std::unique_lock lock(mutex);
    if (state == State::Opening) {
        state = State::Closed;
        lock.unlock();
        if (opener.joinable())
            opener.detach(); // it closes what it opens itself
        return;
    }
    state = State::Closed;
    lock.unlock();
    if (opener.joinable())
        opener.join();
    if (device) { // opened, so SDL2 is loaded
        const SdlLibrary& library = *loadSdl();
        library.SDL_CloseAudioDevice(device); // waits for the callback to return
        library.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = 0;
    }
    sound.reset();
}

void SdlAudioDevice::Engine::fill(int16_t* out, size_t count)
{
    int32_t mix[kBufferFrames];
    std::lock_guard lock(mutex);
    while (count > 0) {
        const size_t n = std::min(count, std::size(mix));
        std::fill_n(mix, n, 0);
        tone.mixInto(mix, n);
        // An ended sound is kept until it is replaced, so nothing is released on this thread.
        if (sound && !soundEnded && !sound->mixInto(mix, n))
            soundEnded = true;
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(mix[i], INT16_MIN, INT16_MAX));
        out += n;
        count -= n;
    }
    if (++buffersFilled == kWarmupBuffers)
        changed.notify_all();
    if (tone.done() && tonesPlayed != tonesAsked) {
        tonesPlayed = tonesAsked;
        changed.notify_all();
    }
}

std::unique_ptr<Sound> SdlAudioDevice::Engine::replace(std::unique_ptr<Sound> next)
{
    std::lock_guard lock(mutex);
    sound.swap(next);
    soundEnded = false;
    return next;
}

bool SdlAudioDevice::Engine::silent()
{
    std::lock_guard lock(mutex);
    return state == State::Failed;
}

SdlAudioDevice::SdlAudioDevice() : engine_(std::make_shared<Engine>()) {}

void SdlAudioDevice::open()
{
    std::call_once(opening_, [this] {
        try {
            // The thread holds the engine too: a device still opening when the program ends outlives this object.
            engine_->opener = std::thread([engine = engine_] { engine->runOpener(); });
        } catch (const std::system_error&) {
            engine_->open();
        }
    });
}

SdlAudioDevice::~SdlAudioDevice()
{
    engine_->close();
}

void SdlAudioDevice::beep(uint32_t hz, uint32_t ms)
{
    if (hz == 0 || ms == 0)
        return;
    open();
    Engine& e = *engine_;
    std::unique_lock lock(e.mutex);
    // A device still opening is waited for, so that the first tone after start sounds whole.
    e.changed.wait_for(lock, kOpenWait, [&] {
        return e.state == Engine::State::Open ? e.buffersFilled >= kWarmupBuffers : e.state != Engine::State::Opening;
    });
    if (e.state != Engine::State::Open)
        return;
    e.tone = SquareTone(hz, ms, kDeviceRate);
    const uint64_t asked = ++e.tonesAsked;
    const auto length = std::chrono::milliseconds(ms);
    const auto started = std::chrono::steady_clock::now();
    for (uint64_t filled = e.buffersFilled; e.tonesPlayed < asked; filled = e.buffersFilled) {
        e.changed.wait_for(lock, kStallWait, [&] { return e.tonesPlayed >= asked; });
        if (e.tonesPlayed < asked && e.buffersFilled == filled) {
            e.tone = SquareTone(); // a stalled device: never hold the caller longer
            break;
        }
    }
    lock.unlock();
    // A sound server may take the samples ahead of time; the tone still lasts its length.
    std::this_thread::sleep_until(started + length);
}

void SdlAudioDevice::playMemory(WaveImage image)
{
    open();
    if (engine_->silent())
        return;
    std::unique_ptr<Sound> sound;
    if (image) {
        if (const auto pcm = readPcmWave(*image))
            sound = Sound::make(pcm->format, pcm->samples, image);
    }
    // An image that cannot be played still cuts off the sound before it.
    engine_->replace(std::move(sound));
}

void SdlAudioDevice::playFile(const std::string& path)
{
    open();
    if (engine_->silent())
        return;
    std::unique_ptr<Sound> sound;
    if (const auto bytes = readRegularFile(path, kMaxFileBytes)) {
        if (auto wave = decodeWaveFile(*bytes)) {
            const auto owned = std::make_shared<const DecodedWave>(std::move(*wave));
            sound = Sound::make(owned->format, owned->samples, owned);
        }
    }
    if (!sound)
        sound = defaultSound();
    engine_->replace(std::move(sound));
}

void SdlAudioDevice::stop()
{
    std::unique_ptr<Sound> old = engine_->replace(nullptr); // released after the lock
    std::lock_guard lock(engine_->mutex);
    engine_->tone = SquareTone();
}

} // namespace platform
