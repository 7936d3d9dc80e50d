#include "platform/audio/wavefile.h"

#include "platform/audio/sdllibrary.h"

namespace platform {

namespace {

std::optional<SampleFormat> sampleFormat(SDL_AudioFormat format)
{
    switch (format) {
    case AUDIO_U8:
        return SampleFormat::U8;
    case AUDIO_S16LSB:
        return SampleFormat::S16;
    case AUDIO_S32LSB:
        return SampleFormat::S32;
    case AUDIO_F32LSB:
        return SampleFormat::F32;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<DecodedWave> decodeWaveFile(std::span<const uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    // SDL reserves all that a "data" chunk claims before reading it: a file of
    // a few bytes claiming gigabytes would ask for gigabytes. A chunk cut short
    // is a broken file anyway.
    const auto form = walkRiffWave(bytes);
    const RiffChunk* data = form ? form->find("data") : nullptr;
    if (!data || data->truncated)
        return std::nullopt;
    const SdlLibrary* sdl = loadSdl();
    if (!sdl)
        return std::nullopt;
    SDL_RWops* in = sdl->SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in)
        return std::nullopt;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!sdl->SDL_LoadWAV_RW(in, 1, &spec, &buffer, &length))
        return std::nullopt;
    std::shared_ptr<const uint8_t> owned(buffer, [sdl](const uint8_t* p) { sdl->SDL_FreeWAV(const_cast<Uint8*>(p)); });
    const auto sample = sampleFormat(spec.format);
    // Beyond these the converter to the device format would itself ask for huge buffers.
    if (!sample || spec.channels < 1 || spec.channels > kMaxWaveChannels || spec.freq <= 0 || spec.freq > kMaxWaveRate)
        return std::nullopt;
    DecodedWave w{{*sample, spec.channels, spec.freq}, {}, owned};
    const size_t frame = static_cast<size_t>(w.format.frameBytes());
    w.samples = std::span<const uint8_t>(buffer, length / frame * frame);
    if (w.samples.empty())
        return std::nullopt;
    return w;
}

} // namespace platform
