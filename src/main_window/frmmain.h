#pragma once

#include "main_window/soundoutput.h"

#include <QWidget>

#include <cstdint>

// The main window: one coloured area that answers the keyboard.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    void Load();

    // Tone and sound procedures, also used by the settings dialog.
    void NtSpk(int16_t note) { sound_.NtSpk(note); }
    void PlaySpk(int16_t note) { sound_.PlaySpk(note); }
    void BeginPlaySound(int16_t resourceId) { sound_.BeginPlaySound(resourceId); }
    // Plays a wave file without waiting; the default sound when it cannot be played.
    void playWaveFile(const QString& path) { sound_.playWaveFile(path); }

private:
    void setBackColor(int32_t color);

    SoundOutput sound_;
};
