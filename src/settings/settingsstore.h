#pragma once

#include "core/settings/settingkeys.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The per-user settings store: <folder>/Lumitap/<application>.conf, one group
// per section, in the host's settings folder ($XDG_CONFIG_HOME on Linux,
// %APPDATA% on Windows). Every read asks the file, and every write is on disk,
// replaced atomically under a lock beside it, when it returns. Nothing is kept
// in memory: a save that failed is lost, and said.
//
// Values are bytes in the file; as text, a byte that is not part of valid
// UTF-8 stands as a lone surrogate (see core/settings/bytetext.h), so paths in
// any encoding go through unchanged.
QString fromSettingBytes(std::string_view bytes);
std::string toSettingBytes(const QString& text);

// The text stored under the key, or `defaultText` when the key is absent.
QString ReadSetting(const QString& application, const QString& section, const QString& key, const QString& defaultText);

// Stores the value; false when the file could not be written (`error` then says why).
bool WriteSetting(const QString& application, const QString& section, const QString& key, const QString& value,
                  QString* error = nullptr);

// Stores several values in one write of the file: a reader, or another instance
// saving at the same time, finds all of them or none of them.
bool WriteSettings(const QString& application, const QString& section,
                   const std::vector<std::pair<QString, QString>>& values, QString* error = nullptr);

// The same for the program's own keys, with the default from the key table.
QString readSettingText(SettingKey key);
bool writeSetting(SettingKey key, const QString& value);
bool writeSettings(const std::vector<std::pair<SettingKey, QString>>& values);

// The integer or truth reading of a key; a stored text that does not convert
// reads as the key's default.
int32_t readIntegerOrDefault(SettingKey key);
bool readTruthOrDefault(SettingKey key);

// The full path of the settings file.
QString settingsFilePath();

// Called with the cause each time a write fails. The program shows a message box.
void setSettingsWriteFailureHandler(std::function<void(const QString& message)> handler);
