#pragma once

#include "core/host/shell.h"

namespace platform {

// Starts programs with QProcess (never through a command interpreter), tests
// files with QFileInfo and shows QMessageBox.
class QtShell : public Shell
{
public:
    bool startProgram(const std::string& fullPath) override;
    bool fileExists(const std::string& path) override;
    void messageBox(const std::string& text, const std::string& title) override;
};

} // namespace platform
