#include "main_window/soundoutput.h"

#include "core/sound/tone.h"
#include "platform/qt/resources.h"
#include "settings/settingsstore.h"

SoundOutput::SoundOutput(platform::AudioDevice& device) : device_(device), tone_(device) {}

void SoundOutput::NtSpk(int16_t note)
{
    if (const auto tone = toneForNote(note))
        device_.beep(static_cast<uint32_t>(tone->hz), static_cast<uint32_t>(tone->ms));
}

void SoundOutput::PlaySpk(int16_t note)
{
    if (const auto tone = toneForNote(note))
        tone_.invoke(PCTone::kDispPlayTone, {static_cast<float>(tone->hz), static_cast<int32_t>(tone->ms)});
}

void SoundOutput::BeginPlaySound(int16_t resourceId)
{
    auto image = platform::loadResource("SOUNDS", resourceId);
    if (!image)
        return; // asking for a missing sound must not replay the one loaded before
    // The device holds its own reference while it plays, so replacing ours is safe.
    SoundData = std::make_shared<const std::vector<uint8_t>>(std::move(*image));
    device_.playMemory(SoundData);
}

void SoundOutput::StopSound()
{
    device_.stop();
}

void SoundOutput::playWaveFile(const QString& path)
{
    // The path's own bytes: a name in any encoding plays.
    device_.playFile(toSettingBytes(path));
}
