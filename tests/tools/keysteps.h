// What the Wayland key tools share: lines read from standard input, each
// answered with "ok" (or "error") once the compositor has handled it. A line of
// steps presses (+) and releases (-) keys by their input event codes, as a
// physical keyboard sends them, with waits in ms between:
//   30+ 40 30- 5 30+ 40 30-
// "30~" releases a key and presses it again at once (a bounce). A test that
// holds a key says press and release on lines of their own, so that no wait
// here, stretched by a busy machine, holds a key into auto-repeat.
// A line whose first word is not a step goes to the tool's own commands.
#pragma once

#include <wayland-client.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace keysteps {

using SendKey = std::function<void(uint32_t code, bool pressed)>;
// Handles a command line by its first word and the rest; false when it fails or is unknown.
using Command = std::function<bool(const std::string& word, std::istringstream& rest)>;

inline bool isStep(const std::string& word)
{
    return !word.empty() && std::isdigit(static_cast<unsigned char>(word.front()));
}

inline bool sendSteps(wl_display* display, const SendKey& sendKey, std::istringstream& steps)
{
    std::string step;
    while (steps >> step) {
        if (!isStep(step))
            return false;
        const char last = step.back();
        const long value = std::strtol(step.c_str(), nullptr, 10);
        if (last == '+' || last == '-' || last == '~') {
            if (last == '~')
                sendKey(static_cast<uint32_t>(value), false);
            sendKey(static_cast<uint32_t>(value), last != '-');
            // Out before the wait, so the gaps are the gaps the compositor sees.
            wl_display_flush(display);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(value));
        }
    }
    return true;
}

// Says "ready", then serves standard input until it ends; the tool's exit status.
inline int serve(wl_display* display, const SendKey& sendKey, const Command& command)
{
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        bool done = false;
        if (first.empty() || isStep(first)) {
            std::istringstream steps(line);
            done = sendSteps(display, sendKey, steps);
        } else {
            done = command(first, words);
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::printf(done ? "ok\n" : "error\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace keysteps
