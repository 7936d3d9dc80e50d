#pragma once

#include "fakes/fakeaudiodevice.h"
#include "fakes/fakekeyinjector.h"
#include "fakes/fakeshortcutlock.h"
#include "fakes/fakeversioninfo.h"
#include "platform/services.h"

#include <memory>

// Puts a fresh recording fake in place of every host service; the fakes stay
// owned by the service table, which outlives the windows that use them.
struct FakeServices
{
    FakeServices()
    {
        platform::Services& s = platform::services();
        s.audio = std::make_unique<FakeAudioDevice>();
        s.keys = std::make_unique<FakeKeyInjector>();
        s.shortcutLock = std::make_unique<FakeShortcutLock>();
        s.version = std::make_unique<FakeVersionInfo>();
        audio = static_cast<FakeAudioDevice*>(s.audio.get());
        keys = static_cast<FakeKeyInjector*>(s.keys.get());
        lock = static_cast<FakeShortcutLock*>(s.shortcutLock.get());
        version = static_cast<FakeVersionInfo*>(s.version.get());
    }

    FakeAudioDevice* audio;
    FakeKeyInjector* keys;
    FakeShortcutLock* lock;
    FakeVersionInfo* version;
};
