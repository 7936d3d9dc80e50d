#pragma once

#include "platform/audio/pulselibrary.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// Sound written straight to a PulseAudio server (or PipeWire's pipewire-pulse).
// Each tone, and each sound's first seconds, go to the server whole the moment
// they start, and it plays them from its own memory: a busy machine can hold
// up this program's threads as long as it likes without breaking a tone up,
// as it would if the server held only a few milliseconds of ours at a time.
// Tones and sounds have a stream each, which the server mixes.
class PulseOutput
{
public:
    enum class Channel
    {
        Tone,
        Sound
    };
    // Fills out with up to count samples of the channel (48 kHz mono, 16-bit); how
    // many, fewer once the channel has nothing more to play. Called with the
    // output's own lock held: it must not call back into the output.
    using Render = std::function<size_t(Channel, int16_t* out, size_t count)>;

    // Connects to the default server; null, and why, when none answers in time.
    static std::unique_ptr<PulseOutput> connect(Render render, std::string& reason);
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Writes what the channel has to play now: a tone after the tones still
    // playing, a sound in place of the one still playing.
    void start(Channel channel);
    // Drops everything both streams still hold.
    void silence();
    // The server ended or the connection broke.
    bool gone() const { return gone_; }
    // Asks the server a question, unless one is still open, and returns how many
    // it has answered: a count that stands still is a server that is frozen.
    uint64_t answers();

private:
    struct Stream
    {
        PulseOutput* owner;
        Channel channel;
        pa_stream* stream = nullptr;
    };

    PulseOutput(const PulseLibrary& pa, Render render);
    bool begin(std::string& reason);
    bool openStream(Stream& s, const char* name);
    // Waits until done() holds or the server failed; false on failure or time out.
    template <class Done> bool waitUntil(Done done);
    void changed(); // a state changed: wakes waitUntil
    // Writes what the channel has, up to some seconds, after the given number of silent frames.
    void write(Stream& s, size_t silence);
    // The server has left a question open for longer than a sound may start late.
    bool late() const;
    // Drops what the stream still holds.
    void flush(Stream& s);
    std::string error() const;

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, size_t bytes, void* s);
    static void onTiming(pa_stream* stream, int success, void* self);

    const PulseLibrary& pa_;
    Render render_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool running_ = false;
    std::chrono::steady_clock::time_point ready_{}; // when the streams were made
    Stream tones_{this, Channel::Tone};
    Stream sounds_{this, Channel::Sound};
    std::atomic<bool> gone_{false};
    std::atomic<uint64_t> answered_{0};
    // Under the main loop's lock: whether a question is open, and since when.
    bool asking_ = false;
    std::chrono::steady_clock::time_point askedAt_{};

    std::mutex changeMutex_;
    std::condition_variable change_;
    uint64_t changes_ = 0;
};

} // namespace platform
