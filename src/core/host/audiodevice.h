#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using WaveImage = std::shared_ptr<const std::vector<uint8_t>>;

// Sound output. Tones block; sounds play in the background.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    // Starts opening the device in the background, if it has not started yet.
    // Every other call opens it first when this was never called.
    virtual void open() {}

    // A square-wave tone; returns after the tone's length by the clock, whatever
    // the device does, so that it holds the caller exactly as long as it sounds.
    virtual void beep(uint32_t hz, uint32_t ms) = 0;

    // Starts a whole RIFF WAVE image at once, cutting off what still plays. The
    // device keeps its own reference while it reads the image. An image that
    // cannot be played sounds nothing.
    virtual void playMemory(WaveImage image) = 0;

    // Starts a wave file at once, cutting off what still plays; a file that
    // cannot be played sounds the default sound instead.
    virtual void playFile(const std::string& path) = 0;

    // Silences the sound that plays, if any.
    virtual void stop() = 0;
};

} // namespace platform
