#pragma once

#include "core/host/shell.h"

#include <set>
#include <string>
#include <vector>

// Records what would have been started, tested and shown. Files exist only
// when added; an empty path never starts, like on the host.
class FakeShell : public platform::Shell
{
public:
    bool startProgram(const std::string& fullPath) override
    {
        startAttempts.push_back(fullPath);
        return startSucceeds && !fullPath.empty();
    }
    bool fileExists(const std::string& path) override
    {
        existenceTests.push_back(path);
        return files.contains(path);
    }
    void messageBox(const std::string& text, const std::string& title) override { messages.push_back({text, title}); }

    struct Message
    {
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };

    bool startSucceeds = true;
    std::set<std::string> files;
    std::vector<std::string> startAttempts;
    std::vector<std::string> existenceTests;
    std::vector<Message> messages;
};
