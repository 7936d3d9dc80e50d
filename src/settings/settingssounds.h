#pragma once

#include "core/programwide.h"

#include <QString>

#include <cstdint>

// The sounds the settings dialog's Test button plays, provided by the main window.
class SettingsSounds : public TonePlayer
{
public:
    // Plays an embedded sound without waiting; an unknown id plays nothing.
    virtual void BeginPlaySound(int16_t resourceId) = 0;
    // Plays a wave file without waiting; the default sound when it cannot be played.
    virtual void playWaveFile(const QString& path) = 0;
};
