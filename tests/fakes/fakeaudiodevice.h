/*
 * Test double for the audio device: each sound request is appended to calls as a Call in call
 * order, and the query methods filter that one log by kind. open() is only counted. clear()
 * empties the log but keeps the open count, so a test can check one step's requests on their own.
 */
#pragma once

#include "core/host/audiodevice.h"

#include <cstdint>
#include <string>
#include <vector>

// Records every request made of the audio device, in order, and plays nothing.
class FakeAudioDevice : public platform::AudioDevice
{
public:
    enum class Kind
    {
        Beep,
        PlayMemory,
        PlayFile,
        Stop
    };

    struct Call
    {
        Kind kind;
        uint32_t hz = 0;
        uint32_t ms = 0;
        platform::WaveImage image; // PlayMemory: the very image handed over
        std::string path;          // PlayFile
    };

    struct Note
    {
        uint32_t hz;
        uint32_t ms;
        bool operator==(const Note&) const = default;
    };

    void open() override { ++opens; }
    // Fields a kind does not use stay zero or empty, so a Beep carries only hz and ms.
    void beep(uint32_t hz, uint32_t ms) override { calls.push_back({Kind::Beep, hz, ms, {}, {}}); }
    void playMemory(platform::WaveImage image) override
    {
        // The image is kept in the log as handed over, and images() lists such images in call
        // order.
        calls.push_back({Kind::PlayMemory, 0, 0, std::move(image), {}});
    }
    void playFile(const std::string& path) override { calls.push_back({Kind::PlayFile, 0, 0, {}, path}); }
    void stop() override { calls.push_back({Kind::Stop, 0, 0, {}, {}}); }

    std::vector<Note> notes() const
    {
        std::vector<Note> out;
        for (const Call& c : calls)
            if (c.kind == Kind::Beep)
                out.push_back({c.hz, c.ms});
        return out;
    }
    std::vector<platform::WaveImage> images() const
    {
        std::vector<platform::WaveImage> out;
        for (const Call& c : calls)
            if (c.kind == Kind::PlayMemory)
                out.push_back(c.image);
        return out;
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.kind == Kind::PlayFile)
                out.push_back(c.path);
        return out;
    }
    int stops() const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == Kind::Stop;
        return n;
    }
    // Every kind in call order, which lets a test check the sequence across different kinds of
    // request.
    std::vector<Kind> kinds() const
    {
        std::vector<Kind> out;
        for (const Call& c : calls)
            out.push_back(c.kind);
        return out;
    }
    // Leaves opens as it is.
    void clear() { calls.clear(); }

    std::vector<Call> calls;
    int opens = 0; // calls of open(), which are not requests for sound
};
