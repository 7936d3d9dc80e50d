#pragma once

#include "core/host/registry.h"
#include "core/host/shell.h"

#include <string>

// Locating and starting the system-information program for the About box.

// Reads the value `SubKeyRef` of the key `KeyName` under `KeyRoot` into
// `KeyVal` as text; true when the value was read. Text values come as they
// are, a number as its decimal text, a value of any other type leaves
// `KeyVal` as it was, and an empty value gives empty text. On failure
// `KeyVal` becomes empty.
bool GetKeyValue(platform::Registry& registry, platform::RegistryHandle KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

// Starts the program the registry names, or the one in the folder it names;
// when neither can be started, says so in a message box.
void StartSysInfo(platform::Registry& registry, platform::Shell& shell);

inline constexpr const char* kSysInfoUnavailable = "System Information Is Unavailable At This Time";
