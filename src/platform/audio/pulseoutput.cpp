#include "platform/audio/pulseoutput.h"

#include "core/sound/soundtiming.h"
#include "platform/audio/deviceformat.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How long connecting may take before the server counts as absent: a frozen
// one accepts the connection and then never answers.
constexpr auto kConnectWait = 2s;
constexpr uint32_t kFrameBytes = kDeviceChannels * kDeviceSampleBytes;
// What the server keeps ready for the device: it sets how soon a sound written
// to an idle stream is heard (every sound is written whole, so it is not what
// keeps a tone from breaking up).
constexpr uint32_t kTargetBytes = kDeviceRate / 100 * kFrameBytes; // 10 ms
// Written at a time: two seconds, longer than any key's tone or sound, so that
// each is in the server whole before it starts; a longer sound is written on
// in pieces of this size whenever the server has played all but the last few
// milliseconds it holds.
constexpr size_t kAheadFrames = kDeviceRate * 2;
// Silence before a tone or sound that starts: a server whose stream ran dry
// may drop the first millisecond or so written after that, and the first few
// written to a stream it has only just made.
constexpr size_t kLeadFrames = kDeviceRate / 1000 * 3;
constexpr size_t kNewStreamLeadFrames = kDeviceRate / 1000 * 20;
constexpr auto kNewStreamTime = 250ms;
// Silence after the end of a tone or sound: a server that runs dry may drop
// the last few milliseconds written before it does.
constexpr size_t kTailFrames = kDeviceRate / 50;
// Rendered at a time before it is written.
constexpr size_t kChunkFrames = kDeviceRate / 10;

} // namespace

std::unique_ptr<PulseOutput> PulseOutput::connect(Render render, std::string& reason)
{
    const PulseLibrary* pa = loadPulse(&reason);
    if (!pa)
        return nullptr;
    std::unique_ptr<PulseOutput> output(new PulseOutput(*pa, std::move(render)));
    if (!output->begin(reason))
        return nullptr;
    return output;
}

PulseOutput::PulseOutput(const PulseLibrary& pa, Render render) : pa_(pa), render_(std::move(render)) {}

PulseOutput::~PulseOutput()
{
    // The loop's thread ends first, so no callback runs while the rest goes.
    if (running_)
        pa_.pa_threaded_mainloop_stop(loop_);
    for (Stream* s : {&tones_, &sounds_}) {
        if (!s->stream)
            continue;
        pa_.pa_stream_set_state_callback(s->stream, nullptr, nullptr);
        pa_.pa_stream_set_write_callback(s->stream, nullptr, nullptr);
        pa_.pa_stream_disconnect(s->stream);
        pa_.pa_stream_unref(s->stream);
    }
    if (context_) {
        pa_.pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_.pa_context_disconnect(context_);
        pa_.pa_context_unref(context_);
    }
    if (loop_)
        pa_.pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::begin(std::string& reason)
{
    loop_ = pa_.pa_threaded_mainloop_new();
    if (loop_)
        context_ = pa_.pa_context_new(pa_.pa_threaded_mainloop_get_api(loop_), "Lumitap");
    if (!context_) {
        reason = "the PulseAudio client library is out of memory";
        return false;
    }
    pa_.pa_context_set_state_callback(context_, &onContextState, this);
    if (pa_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        reason = error();
        return false;
    }
    if (pa_.pa_threaded_mainloop_start(loop_) < 0) {
        reason = "the PulseAudio client cannot start its thread";
        return false;
    }
    running_ = true;
    const bool connected = waitUntil([&] { return pa_.pa_context_get_state(context_) == PA_CONTEXT_READY; });
    pa_.pa_threaded_mainloop_lock(loop_);
    const bool opened = connected && openStream(tones_, "Key tones") && openStream(sounds_, "Key sounds");
    pa_.pa_threaded_mainloop_unlock(loop_);
    if (opened && waitUntil([&] {
            return pa_.pa_stream_get_state(tones_.stream) == PA_STREAM_READY &&
                   pa_.pa_stream_get_state(sounds_.stream) == PA_STREAM_READY;
        })) {
        ready_ = std::chrono::steady_clock::now();
        return true;
    }
    pa_.pa_threaded_mainloop_lock(loop_);
    reason = gone_ ? error() : "the sound server does not answer";
    pa_.pa_threaded_mainloop_unlock(loop_);
    return false;
}

bool PulseOutput::openStream(Stream& s, const char* name)
{
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kDeviceRate, kDeviceChannels};
    pa_buffer_attr attr{};
    attr.maxlength = UINT32_MAX; // the server's own limit: a few seconds at least
    attr.tlength = kTargetBytes;
    // The server's default; start() asks for playing to begin at once instead.
    attr.prebuf = UINT32_MAX;
    attr.minreq = UINT32_MAX;
    attr.fragsize = UINT32_MAX;
    s.stream = pa_.pa_stream_new(context_, name, &spec, nullptr);
    if (!s.stream)
        return false;
    pa_.pa_stream_set_state_callback(s.stream, &onStreamState, this);
    pa_.pa_stream_set_write_callback(s.stream, &onWrite, &s);
    return pa_.pa_stream_connect_playback(s.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0;
}

template <class Done> bool PulseOutput::waitUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + kConnectWait;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(changeMutex_);
            seen = changes_;
        }
        pa_.pa_threaded_mainloop_lock(loop_);
        const bool ready = done();
        pa_.pa_threaded_mainloop_unlock(loop_);
        if (ready)
            return true;
        std::unique_lock lock(changeMutex_);
        if (gone_ || !change_.wait_until(lock, deadline, [&] { return changes_ != seen; }))
            return false;
    }
}

void PulseOutput::changed()
{
    std::lock_guard lock(changeMutex_);
    ++changes_;
    change_.notify_all();
}

void PulseOutput::onContextState(pa_context* context, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    const pa_context_state_t state = output->pa_.pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        output->gone_ = true;
    output->changed();
}

void PulseOutput::onStreamState(pa_stream* stream, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    if (output->pa_.pa_stream_get_state(stream) == PA_STREAM_FAILED)
        output->gone_ = true;
    output->changed();
}

void PulseOutput::onWrite(pa_stream*, size_t, void* s)
{
    // The server has played nearly all it holds: a sound longer than what was written at its start goes on.
    auto* stream = static_cast<Stream*>(s);
    stream->owner->write(*stream, 0);
}

void PulseOutput::onTiming(pa_stream*, int, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    output->asking_ = false;
    ++output->answered_;
}

bool PulseOutput::late() const
{
    return asking_ && std::chrono::steady_clock::now() - askedAt_ > kLateStartLimit;
}

void PulseOutput::flush(Stream& s)
{
    if (pa_operation* o = pa_.pa_stream_flush(s.stream, nullptr, nullptr))
        pa_.pa_operation_unref(o);
}

void PulseOutput::write(Stream& s, size_t silence)
{
    int16_t chunk[kChunkFrames];
    size_t filled = silence;
    std::fill_n(chunk, filled, int16_t{0});
    for (size_t written = 0; written < kAheadFrames;) {
        const size_t got = render_(s.channel, chunk + filled, std::size(chunk) - filled);
        if (got == 0 && written == 0 && filled == silence)
            return; // nothing to play
        filled += got;
        const bool end = filled < std::size(chunk);
        if (end) {
            const size_t padded = std::min(filled + kTailFrames, std::size(chunk));
            std::fill(chunk + filled, chunk + padded, int16_t{0});
            filled = padded;
        }
        if (pa_.pa_stream_write(s.stream, chunk, filled * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0 || end)
            return;
        written += filled;
        filled = 0;
    }
}

void PulseOutput::start(Channel channel)
{
    Stream& s = channel == Channel::Tone ? tones_ : sounds_;
    pa_.pa_threaded_mainloop_lock(loop_);
    // The server does not answer: what is written now would play late, or after it comes back.
    if (late()) {
        pa_.pa_threaded_mainloop_unlock(loop_);
        return;
    }
    if (channel == Channel::Sound)
        flush(s);
    write(s, std::chrono::steady_clock::now() - ready_ < kNewStreamTime ? kNewStreamLeadFrames : kLeadFrames);
    if (pa_operation* o = pa_.pa_stream_trigger(s.stream, nullptr, nullptr))
        pa_.pa_operation_unref(o);
    pa_.pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::silence()
{
    pa_.pa_threaded_mainloop_lock(loop_);
    flush(tones_);
    flush(sounds_);
    pa_.pa_threaded_mainloop_unlock(loop_);
}

uint64_t PulseOutput::answers()
{
    pa_.pa_threaded_mainloop_lock(loop_);
    if (!asking_) {
        if (pa_operation* o = pa_.pa_stream_update_timing_info(tones_.stream, &onTiming, this)) {
            asking_ = true;
            askedAt_ = std::chrono::steady_clock::now();
            pa_.pa_operation_unref(o);
        }
    }
    pa_.pa_threaded_mainloop_unlock(loop_);
    return answered_;
}

std::string PulseOutput::error() const
{
    return std::string("PulseAudio: ") + pa_.pa_strerror(pa_.pa_context_errno(context_));
}

} // namespace platform
