#pragma once

#include <cstdint>

// Values shared by the whole program.

// The platform code: 0 until the main window has loaded, then what GetPlatform
// answered (1 and 2 are the two old desktop families, 3 any other system). 1
// sends tones through the tone control, every other value through the beep.
inline int16_t Platform = 0;

// Cleared by the main window before it opens the settings dialog, set by the
// dialog's OK, read by the main window once the dialog has closed.
inline bool SettingsSaved = false;

// The two tone procedures: through the system beep, and through the tone control.
class TonePlayer
{
public:
    virtual ~TonePlayer() = default;
    virtual void NtSpk(int16_t note) = 0;
    virtual void PlaySpk(int16_t note) = 0;
};

// Sounds a note value through the tone procedure the platform code chooses.
void playNote(TonePlayer& player, int16_t note);
