#pragma once

#include "core/host/keyinjector.h"

#include <QAbstractNativeEventFilter>

#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

// Injects keys through the XTest extension; does nothing without an X display.
// The injected events come back to this program as well: they are dropped
// before any window sees them, so they never start a new press and release.
class X11KeyInjector : public KeyInjector, private QAbstractNativeEventFilter
{
public:
    ~X11KeyInjector() override;

    void injectKey(uint8_t virtualKey, bool up) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    struct Injected
    {
        uint8_t keycode;
        bool up;
        uint16_t sequence; // of the request that made the event
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Injected> injected_;
    bool filtering_ = false;
};

} // namespace platform
