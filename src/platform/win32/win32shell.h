#pragma once

#include "platform/qt/qtshell.h"

namespace platform {

// Starts programs through ShellExecuteEx, as the system's shell would, and
// never lets the system show a box of its own when that fails: the caller
// says what went wrong. Files and message boxes as on every other host.
class Win32Shell : public QtShell
{
public:
    bool startProgram(const std::string& fullPath) override;
};

} // namespace platform
