#pragma once

#include "main_window/pctone.h"
#include "platform/audiodevice.h"

#include <QString>

#include <cstdint>

// The main window's tone and sound procedures.
class SoundOutput
{
public:
    explicit SoundOutput(platform::AudioDevice& device);

    // A note value as a tone through the system beep; returns when it has ended.
    void NtSpk(int16_t note);
    // The same through the tone control.
    void PlaySpk(int16_t note);
    // Plays an embedded sound without waiting; an unknown id plays nothing.
    void BeginPlaySound(int16_t resourceId);
    void StopSound();
    // Plays a wave file without waiting; the default sound when it cannot be played.
    void playWaveFile(const QString& path);

    // Starts opening the audio device in the background.
    void openDevice() { device_.open(); }

    PCTone& PCTone1() { return tone_; }

private:
    platform::AudioDevice& device_;
    PCTone tone_;
    platform::WaveImage SoundData; // the image loaded last
};
