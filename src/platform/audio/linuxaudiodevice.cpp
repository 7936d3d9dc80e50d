#include "platform/audio/linuxaudiodevice.h"

#include "core/regularfile.h"
#include "core/sound/defaultsound.h"
#include "core/sound/riffimage.h"
#include "core/sound/soundtiming.h"
#include "core/sound/squaretone.h"
#include "platform/audio/deviceformat.h"
#include "platform/audio/pulseoutput.h"
#include "platform/audio/sdllibrary.h"
#include "platform/audio/wavefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How often the audio thread looks whether the device is still there.
constexpr auto kWatchInterval = 100ms;
// How long the program's end waits for the audio thread to close the device:
// a frozen sound server would hold it for ever.
constexpr auto kCloseWait = 2s;
// A sound server may drop the first milliseconds of a new stream: the first
// tone waits until this many buffers have gone out.
constexpr uint64_t kWarmupBuffers = 3;
// Source frames handed to the converter at a time. SDL 2.26 drops output when
// it resamples larger pieces (a put of 1024 frames at 8000 Hz loses a third).
constexpr size_t kFeedFrames = 256;

// ALSA's library writes several lines to standard error for every failed
// attempt to open its default device, and SDL tries it whenever no sound
// server answers. Once the first attempt has said so, the attempts that follow
// (until a driver works) keep quiet; the library is loaded by SDL as needed,
// and this is the same one.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    // Kept loaded: the handler stays in force for every later open.
    if (auto* setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&ignoreAlsaError);
}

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

    // Adds up to count device samples to mix; how many, fewer once the sound has ended.
    size_t mixInto(int32_t* mix, size_t count)
    {
        int16_t chunk[LinuxAudioDevice::kBufferFrames];
        size_t mixed = 0;
        while (mixed < count) {
            const size_t frames = std::min(count - mixed, std::size(chunk));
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
                break;
            const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
            for (size_t i = 0; i < samples; ++i)
                mix[i + mixed] += chunk[i];
            mixed += samples;
        }
        return mixed;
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

// Copies a mix to the device's samples, clipped to their range.
void store(const int32_t* mix, int16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(mix[i], INT16_MIN, INT16_MAX));
}

std::unique_ptr<Sound> defaultSound()
{
    static const auto samples = std::make_shared<const std::vector<int16_t>>(makeDefaultSound(kDeviceRate));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(samples->data()),
                                         samples->size() * sizeof(int16_t));
    return Sound::make({SampleFormat::S16, kDeviceChannels, kDeviceRate}, bytes, samples);
}

// What the size limit is called in messages.
std::string sizeLimitText()
{
    return std::to_string(LinuxAudioDevice::kMaxFileBytes / (1024 * 1024)) + " MiB";
}

// A file as it was when it was read: while all of this stays the same, so
// does what it decodes to.
struct FileIdentity
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<FileIdentity> of(const std::string& path, struct stat& st)
    {
        if (path.empty() || ::stat(path.c_str(), &st) != 0)
            return std::nullopt;
        return FileIdentity{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    bool operator==(const FileIdentity& o) const
    {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               same(modified, o.modified) && same(changed, o.changed);
    }
};

} // namespace

// Everything the audio thread, the device's own thread and the caller share,
// guarded by one mutex that no one holds across an SDL call that can block, nor
// across a call into PulseOutput (whose thread takes this mutex while it holds
// its own lock). The audio thread holds a reference, so that a device it still
// works on when the program ends never outlives what it calls back into.
struct LinuxAudioDevice::Engine
{
    enum class State
    {
        Opening, // the first time, not yet known whether a device exists
        Open,
        Away,  // there is none now; the audio thread tries again
        Closed // the program is ending
    };

    // A sound-card sound for the audio thread to read or decode.
    struct Request
    {
        std::variant<WaveImage, std::string> what;
        AudioClock::time_point asked;
        uint64_t generation;
    };

    // The audio thread's work: it alone opens, watches and closes the device
    // and reads and decodes sounds, so nothing that can block runs on the caller's thread.
    void run();
    bool openDevice(const SdlLibrary& library, std::string& reason);
    void closeDevice(const SdlLibrary& library);
    // Looks whether the device went away or stopped taking samples; false once it went away.
    bool watch(const SdlLibrary& library);
    void serve(const Request& request);
    std::unique_ptr<Sound> soundOfFile(const std::string& path);
    // Stops the audio thread, waiting a short while for it to close the device.
    void close();

    // Under the mutex: the new state, unless the program is ending.
    void become(State next)
    {
        if (state != State::Closed)
            state = next;
    }

    // On the device's own thread: the tone and the sound mixed.
    void fill(int16_t* out, size_t count);
    // On the sound server's thread: one of them.
    size_t render(PulseOutput::Channel channel, int16_t* out, size_t count);

    std::mutex mutex;
    std::condition_variable wake;     // the audio thread has work
    std::condition_variable finished; // the audio thread has ended
    State state = State::Opening;
    bool done = false;
    std::optional<Request> request;
    uint64_t generation = 0; // of the last play or stop: an older request is void
    ToneQueue tones;
    SquareTone tone;
    uint64_t buffersFilled = 0;
    std::unique_ptr<Sound> sound;
    AudioClock::time_point soundReady{};
    bool soundStarted = false;
    bool soundEnded = false;
    std::shared_ptr<PulseOutput> pulse; // set and reset on the audio thread only
    std::thread thread;

    // The audio thread's own.
    SDL_AudioDeviceID device = 0;
    // Which way sound goes: straight to a sound server where the user left the
    // choice open or chose PulseAudio, through SDL otherwise, and after the first
    // success the same way again.
    enum class Route
    {
        Either,
        Pulse,
        Sdl
    } route = Route::Either;
    bool keepDriver = false; // the user left SDL's driver open, and none has worked yet
    bool alsaQuiet = false;
    StallWatch stall;
    struct DecodedFile
    {
        FileIdentity identity;
        std::shared_ptr<const DecodedWave> wave; // null: refused
    };
    std::optional<DecodedFile> lastFile;
    std::string lastRefusal; // the file and the reason last said
};

void LinuxAudioDevice::Engine::run()
{
    pthread_setname_np(pthread_self(), "lumitap-audio");
    std::string reason;
    const SdlLibrary* library = loadSdl(&reason);
    if (library) {
        library->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        library->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Lumitap");
        const char* chosen = library->SDL_GetHint(SDL_HINT_AUDIODRIVER);
        keepDriver = !chosen || !*chosen; // as for SDL, empty is no choice
        if (!keepDriver && std::strcmp(chosen, "pulseaudio") != 0)
            route = Route::Sdl;
        if (!openDevice(*library, reason))
            std::fprintf(stderr, "Lumitap: no audio device (%s); running without sound.\n", reason.c_str());
    } else {
        std::fprintf(stderr, "Lumitap: no audio device (SDL2 cannot be loaded: %s); running without sound.\n",
                     reason.c_str());
        std::lock_guard lock(mutex);
        become(State::Away);
    }

    unsigned attempt = 0;
    auto nextTry = AudioClock::now();
    std::unique_lock lock(mutex);
    while (state != State::Closed) {
        wake.wait_for(lock, kWatchInterval, [&] { return state == State::Closed || request; });
        if (state == State::Closed)
            break;
        std::optional<Request> next = std::move(request);
        request.reset();
        lock.unlock();

        if (next)
            serve(*next);
        if (library && (device || pulse) && !watch(*library)) {
            std::fprintf(stderr, "Lumitap: the audio device went away; opening it again in the background.\n");
            closeDevice(*library);
            attempt = 0;
            nextTry = AudioClock::now();
        }
        // A device that could not be opened, or went away, is looked for again: the sound comes back by itself.
        if (library && !device && !pulse && AudioClock::now() >= nextTry) {
            if (keepDriver && route != Route::Pulse && !std::exchange(alsaQuiet, true))
                quietenAlsa();
            if (openDevice(*library, reason)) {
                std::fprintf(stderr, "Lumitap: audio device open again; sound is back.\n");
            } else {
                nextTry = AudioClock::now() + reopenDelay(++attempt);
            }
        }
        lock.lock();
    }
    lock.unlock();
    if (library) {
        if (device || pulse)
            closeDevice(*library);
        // SDL keeps per-thread state (its error text) that only its own threads release.
        library->SDL_TLSCleanup();
    }
    lock.lock();
    done = true;
    finished.notify_all();
}

bool LinuxAudioDevice::Engine::openDevice(const SdlLibrary& library, std::string& reason)
{
    if (route != Route::Sdl) {
        auto render = [this](PulseOutput::Channel c, int16_t* out, size_t count) {
            return this->render(c, out, count);
        };
        if (std::shared_ptr<PulseOutput> output = PulseOutput::connect(render, reason)) {
            {
                std::lock_guard lock(mutex);
                become(State::Open);
                pulse = output;
            }
            route = Route::Pulse;
            stall.reset();
            output->start(PulseOutput::Channel::Tone); // any asked for while it opened
            return true;
        }
        if (route == Route::Pulse) {
            std::lock_guard lock(mutex);
            become(State::Away);
            return false;
        }
    }

    SDL_AudioDeviceID opened = 0;
    if (library.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = kDeviceRate;
        want.format = AUDIO_S16SYS;
        want.channels = kDeviceChannels;
        want.samples = kBufferFrames;
        want.callback = [](void* engine, Uint8* out, int len) {
            static_cast<Engine*>(engine)->fill(reinterpret_cast<int16_t*>(out),
                                               static_cast<size_t>(len) / sizeof(int16_t));
        };
        want.userdata = this;
        // No changes allowed: SDL converts this format to whatever the output wants.
        opened = library.SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!opened) {
            reason = library.SDL_GetError();
            library.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        reason = library.SDL_GetError();
    }

    std::unique_lock lock(mutex);
    become(opened ? State::Open : State::Away);
    buffersFilled = 0;
    lock.unlock();
    device = opened;
    stall.reset();
    if (!opened)
        return false;
    route = Route::Sdl;
    // Unless the user chose one, SDL tries every driver it has, the ALSA library's
    // among them, which writes lines of errors for each try while the sound server
    // is away: the reopening sticks to the one that worked.
    if (std::exchange(keepDriver, false))
        library.SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, library.SDL_GetCurrentAudioDriver(), SDL_HINT_OVERRIDE);
    library.SDL_PauseAudioDevice(opened, 0);
    return true;
}

void LinuxAudioDevice::Engine::closeDevice(const SdlLibrary& library)
{
    std::shared_ptr<PulseOutput> closing;
    std::unique_ptr<Sound> old;
    {
        std::lock_guard lock(mutex);
        become(State::Away);
        // What was asked for the device that went away is not kept for the next one.
        tones.clear();
        tone = SquareTone();
        old = std::move(sound);
        if (pulse) {
            closing = std::move(pulse); // released outside the lock: its thread may be waiting for it
            return;
        }
    }
    library.SDL_CloseAudioDevice(device); // waits for the device's thread to end
    library.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
}

bool LinuxAudioDevice::Engine::watch(const SdlLibrary& library)
{
    uint64_t buffers = 0;
    if (pulse) {
        if (pulse->gone())
            return false;
        // The server's answers stand for filled buffers: they stop coming when it freezes.
        buffers = pulse->answers();
    } else {
        // SDL marks a device whose server or hardware went away as stopped.
        if (library.SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED)
            return false;
        {
            std::lock_guard lock(mutex);
            buffers = buffersFilled;
        }
        // A new stream may wait a second before it takes its second buffer; only a running device can stall.
        if (buffers < kWarmupBuffers)
            return true;
    }
    switch (stall.observe(buffers, AudioClock::now())) {
    case StallWatch::Change::Stalled:
        std::fprintf(stderr, "Lumitap: the audio device takes no more sound (is the sound server frozen?); "
                             "sound comes back when it does.\n");
        break;
    case StallWatch::Change::Resumed:
        std::fprintf(stderr, "Lumitap: the audio device takes sound again.\n");
        break;
    case StallWatch::Change::None:
        break;
    }
    return true;
}

void LinuxAudioDevice::Engine::serve(const Request& job)
{
    // Held up too long (by a device that was slow to open): the moment for this sound has passed.
    if (!startsInTime(job.asked, AudioClock::now()))
        return;
    {
        std::lock_guard lock(mutex);
        if (state != State::Open || job.generation != generation)
            return;
    }
    std::unique_ptr<Sound> next;
    if (const auto* image = std::get_if<WaveImage>(&job.what)) {
        // The sound setting names an embedded sound now: a large decoded file is not kept for nothing.
        lastFile.reset();
        if (*image) {
            if (const auto pcm = readPcmWave(**image))
                next = Sound::make(pcm->format, pcm->samples, *image);
        }
    } else {
        next = soundOfFile(std::get<std::string>(job.what));
    }
    {
        std::lock_guard lock(mutex);
        // Asked for again or stopped meanwhile: this one is not heard.
        if (job.generation != generation)
            return; // next is released outside the lock
        // An image that cannot be played still cuts off the sound before it.
        sound.swap(next);
        soundReady = AudioClock::now();
        soundStarted = false;
        soundEnded = false;
    }
    if (pulse)
        pulse->start(PulseOutput::Channel::Sound);
}

std::unique_ptr<Sound> LinuxAudioDevice::Engine::soundOfFile(const std::string& path)
{
    struct stat st
    {
    };
    const auto identity = FileIdentity::of(path, st);
    const int statError = errno;
    if (!identity || !lastFile || !(lastFile->identity == *identity)) {
        std::shared_ptr<const DecodedWave> wave;
        std::string why;
        if (!identity) {
            why = std::string("cannot be opened (") + std::strerror(statError) + ")";
        } else if (!S_ISREG(st.st_mode)) {
            why = "is not a regular file";
        } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
            why = "is larger than " + sizeLimitText() + ", the limit for sound files";
        } else if (const auto bytes = readRegularFile(path, kMaxFileBytes); !bytes) {
            why = "cannot be read";
        } else if (auto decoded = decodeWaveFile(*bytes)) {
            wave = std::make_shared<const DecodedWave>(std::move(*decoded));
        } else {
            why = "is not a wave file that can be played";
        }
        // Said once, not again for every press while the setting stays the same.
        std::string refusal = why.empty() ? std::string() : path + '\n' + why;
        if (!refusal.empty() && refusal != lastRefusal)
            std::fprintf(
                stderr, "Lumitap: %s; playing the default sound.\n",
                (path.empty() ? std::string("the sound setting names no file") : "the sound file " + path + ' ' + why)
                    .c_str());
        lastRefusal = std::move(refusal);
        if (identity)
            lastFile = DecodedFile{*identity, wave};
        else
            lastFile.reset();
    }
    if (!lastFile || !lastFile->wave)
        return defaultSound();
    return Sound::make(lastFile->wave->format, lastFile->wave->samples, lastFile->wave);
}

void LinuxAudioDevice::Engine::close()
{
    std::unique_lock lock(mutex);
    state = State::Closed;
    request.reset();
    wake.notify_all();
    if (!thread.joinable())
        return;
    if (finished.wait_for(lock, kCloseWait, [&] { return done; })) {
        lock.unlock();
        thread.join();
    } else {
        thread.detach(); // it holds the engine, and closes the device once the server answers
    }
}

void LinuxAudioDevice::Engine::fill(int16_t* out, size_t count)
{
    int32_t mix[kBufferFrames];
    const auto now = AudioClock::now();
    std::lock_guard lock(mutex);
    if (state != State::Open) {
        std::fill_n(out, count, int16_t{0});
        return;
    }
    ++buffersFilled;
    // A sound server may drop the first milliseconds of a new stream.
    if (buffersFilled > kWarmupBuffers && tone.done()) {
        if (const auto next = tones.next(now))
            tone = SquareTone(next->hz, next->ms, kDeviceRate);
    }
    if (sound && !soundStarted && !soundEnded) {
        soundStarted = startsInTime(soundReady, now);
        soundEnded = !soundStarted;
    }
    while (count > 0) {
        const size_t n = std::min(count, std::size(mix));
        std::fill_n(mix, n, 0);
        tone.mixInto(mix, n);
        // An ended sound is kept until it is replaced, so nothing is released on this thread.
        if (sound && !soundEnded && sound->mixInto(mix, n) < n)
            soundEnded = true;
        store(mix, out, n);
        out += n;
        count -= n;
    }
}

size_t LinuxAudioDevice::Engine::render(PulseOutput::Channel channel, int16_t* out, size_t count)
{
    int32_t mix[kBufferFrames];
    const auto now = AudioClock::now();
    std::lock_guard lock(mutex);
    if (state != State::Open)
        return 0;
    size_t rendered = 0;
    while (rendered < count) {
        const size_t n = std::min(count - rendered, std::size(mix));
        std::fill_n(mix, n, 0);
        size_t got = 0;
        if (channel == PulseOutput::Channel::Tone) {
            if (tone.done()) {
                const auto next = tones.next(now);
                if (!next)
                    break;
                tone = SquareTone(next->hz, next->ms, kDeviceRate);
            }
            got = tone.mixInto(mix, n);
        } else {
            if (!sound || soundEnded)
                break;
            if (!soundStarted)
                soundStarted = startsInTime(soundReady, now);
            got = soundStarted ? sound->mixInto(mix, n) : 0;
            soundEnded = got < n;
        }
        store(mix, out + rendered, got);
        rendered += got;
        if (got == 0)
            break;
    }
    return rendered;
}

LinuxAudioDevice::LinuxAudioDevice() : engine_(std::make_shared<Engine>()) {}

void LinuxAudioDevice::open()
{
    std::call_once(opening_, [this] {
        try {
            // The thread holds the engine too: a device it still works on when the program ends outlives this object.
            engine_->thread = std::thread([engine = engine_] { engine->run(); });
        } catch (const std::system_error& e) {
            std::fprintf(stderr, "Lumitap: no audio device (%s); running without sound.\n", e.what());
            std::lock_guard lock(engine_->mutex);
            engine_->state = Engine::State::Away;
        }
    });
}

LinuxAudioDevice::~LinuxAudioDevice()
{
    engine_->close();
}

void LinuxAudioDevice::beep(uint32_t hz, uint32_t ms)
{
    if (hz == 0 || ms == 0)
        return;
    open();
    const auto asked = AudioClock::now();
    std::shared_ptr<PulseOutput> pulse;
    {
        Engine& e = *engine_;
        std::lock_guard lock(e.mutex);
        if (e.state == Engine::State::Open || e.state == Engine::State::Opening)
            e.tones.push({hz, ms, asked});
        pulse = e.pulse;
    }
    if (pulse)
        pulse->start(PulseOutput::Channel::Tone);
    // The tone lasts its length by the clock, whatever the device does with it: opening, stalled or gone.
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(ms));
}

void LinuxAudioDevice::ask(std::variant<WaveImage, std::string> what)
{
    open();
    Engine& e = *engine_;
    std::lock_guard lock(e.mutex);
    if (e.state == Engine::State::Away || e.state == Engine::State::Closed)
        return; // nothing to hear it: not worth reading or decoding
    e.request = Engine::Request{std::move(what), AudioClock::now(), ++e.generation};
    e.wake.notify_one();
}

void LinuxAudioDevice::playMemory(WaveImage image)
{
    ask(std::move(image));
}

void LinuxAudioDevice::playFile(const std::string& path)
{
    ask(path);
}

void LinuxAudioDevice::stop()
{
    std::unique_ptr<Sound> old; // released after the lock
    std::optional<Engine::Request> asked;
    std::shared_ptr<PulseOutput> pulse;
    {
        Engine& e = *engine_;
        std::lock_guard lock(e.mutex);
        ++e.generation;
        asked = std::move(e.request);
        e.request.reset();
        old = std::move(e.sound);
        e.tone = SquareTone();
        e.tones.clear();
        pulse = e.pulse;
    }
    if (pulse)
        pulse->silence();
}

} // namespace platform
