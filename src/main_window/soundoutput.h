#pragma once

#include "core/host/audiodevice.h"
#include "main_window/pctone.h"
#include "settings/settingssounds.h"

#include <QString>

#include <cstdint>

// The main window's tone and sound procedures.
class SoundOutput : public SettingsSounds
{
public:
    explicit SoundOutput(platform::AudioDevice& device);

    // A note value as a tone through the system beep; returns when it has ended.
    void NtSpk(int16_t note) override;
    // The same through the tone control.
    void PlaySpk(int16_t note) override;
    // Plays an embedded sound without waiting; an unknown id plays nothing.
    void BeginPlaySound(int16_t resourceId) override;
    void StopSound();
    // Plays a wave file without waiting; the default sound when it cannot be played.
    void playWaveFile(const QString& path) override;

    // Starts opening the audio device in the background.
    void openDevice() { device_.open(); }

    PCTone& PCTone1() { return tone_; }

private:
    platform::AudioDevice& device_;
    PCTone tone_;
    platform::WaveImage SoundData; // the image loaded last
};
