#pragma once

#include <string>

namespace platform {

// The few desktop-shell services the About box needs.
class Shell
{
public:
    virtual ~Shell() = default;

    // Starts the program at `fullPath` without arguments and without waiting
    // for it; false when it could not be started.
    virtual bool startProgram(const std::string& fullPath) = 0;

    // True when `path` names a regular file (hidden or not).
    virtual bool fileExists(const std::string& path) = 0;

    // A message box with an OK button and no icon; returns when it is closed.
    virtual void messageBox(const std::string& text, const std::string& title) = 0;
};

} // namespace platform
