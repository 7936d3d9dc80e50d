#pragma once

#include "core/keys/keylog.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Read before the application exists, so that
// --help and --version work without a display.
struct CommandLine
{
    enum class Action
    {
        Run,
        ShowHelp,
        ShowVersion,
        Refuse
    };
    Action action = Action::Run;
    // The help or version text for standard output, or the one-line error for standard error.
    QString text;
    std::optional<KeyLogFormat> log;
    int chatterMs = kDefaultChatterMs;
    // Opens the key map beside the main window.
    bool map = false;
};

// Exit status for a command line that was refused.
inline constexpr int kUsageError = 2;

// arguments: the program's arguments, its own name first.
CommandLine parseCommandLine(QStringList arguments);
