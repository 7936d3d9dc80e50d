#pragma once

#include <cstdint>
#include <optional>

// On keyboard layouts with AltGr, Windows makes up a Left Ctrl press with the
// Right Alt press (the extended Alt) and a Left Ctrl release with its release:
// each made-up message comes right beside the Right Alt's, in the same
// direction and with the same time. Nobody pressed that Ctrl, so a keyboard
// tester drops it. A real Left Ctrl, held before, pressed after or released
// apart from AltGr, has a time of its own and is kept; so is the release of a
// real Ctrl held across AltGr (Windows' made-up release of it is dropped).
class AltGrPairing
{
public:
    enum class Key
    {
        LeftCtrl,
        RightAlt,
        Other
    };

    struct Message
    {
        Key key = Key::Other;
        bool press = true;
        uint32_t time = 0; // the message's time, in milliseconds
    };

    // Whether the message, taken from the queue now, is AltGr's made-up Left
    // Ctrl. next: the key message after it in the queue, where one is there
    // (needed for a Left Ctrl only). Every key message goes through here, in
    // order.
    bool madeUp(const Message& message, const std::optional<Message>& next);

private:
    static bool pairs(const Message& ctrl, const Message& alt)
    {
        return alt.key == Key::RightAlt && alt.press == ctrl.press && alt.time == ctrl.time;
    }

    std::optional<Message> previous_;
    // A made-up press was dropped and its release is still to come.
    bool madeUpDown_ = false;
};
