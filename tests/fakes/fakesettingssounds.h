/*
 * Test double for SettingsSounds: each play call appends a word and its argument to played, so
 * NtSpk(5) becomes "NtSpk 5" and a wave path becomes "file " followed by the path.
 */
#pragma once

#include "settings/settingssounds.h"

#include <string>
#include <vector>

// Records what the settings dialog plays, in order, as short words.
class FakeSettingsSounds : public SettingsSounds
{
public:
    std::vector<std::string> played;

    void NtSpk(int16_t note) override { played.push_back("NtSpk " + std::to_string(note)); }
    void PlaySpk(int16_t note) override { played.push_back("PlaySpk " + std::to_string(note)); }
    void BeginPlaySound(int16_t id) override { played.push_back("sound " + std::to_string(id)); }
    void playWaveFile(const QString& path) override { played.push_back("file " + path.toStdString()); }
};
