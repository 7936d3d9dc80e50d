#pragma once

#include "core/keys/altgrpairing.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <deque>

namespace platform {

// The program's windows get each key as the system delivered it. The toolkit
// stamps a key event with the time it handled the message, which is late by
// as long as a tone held the window's thread; the message carries the time
// of the key itself, the clock of the low-level hook's keys too. Every key
// message is noted with its time as it is taken from the queue, and the key
// event made of it gets that time. AltGr's made-up Left Ctrl (see
// AltGrPairing) is dropped before the toolkit makes an event of it. In place
// for the program's whole run, with or without the shortcut lock.
class Win32KeyMessages : public QObject, public QAbstractNativeEventFilter
{
public:
    Win32KeyMessages();
    ~Win32KeyMessages() override;

    // A key the program hands the toolkit as the system's (the shortcut lock's), in the order of the key
    // messages: its event gets this time.
    void note(bool press, uint32_t scanCode, uint32_t virtualKey, uint32_t time);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Noted
    {
        bool press;
        uint32_t scanCode; // as the toolkit gives it: with the extended bit
        uint32_t virtualKey;
        uint32_t time;
    };

    AltGrPairing pairing_;
    // Key messages taken but not yet seen as key events, oldest first.
    std::deque<Noted> noted_;
    // The last key event stamped and its time: an event passed on to a parent widget comes through again.
    const QEvent* stamped_ = nullptr;
    quint64 stampedTime_ = 0;
    bool installed_ = false;
};

} // namespace platform
