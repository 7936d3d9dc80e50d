#pragma once

#include "core/host/keyinjector.h"

#include <QAbstractNativeEventFilter>

namespace platform {

// Injects keys through keybd_event. The injected keys come back to this
// program's window as well: they carry a mark of their own in the message's
// extra information and are dropped before any window sees them, so they
// never start a new press and release.
class Win32KeyInjector : public KeyInjector, private QAbstractNativeEventFilter
{
public:
    ~Win32KeyInjector() override;

    void injectKey(uint8_t virtualKey, bool up) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    bool filtering_ = false;
};

} // namespace platform
