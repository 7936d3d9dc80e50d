#pragma once

#include "core/lock/inhibitorrules.h"
#include "core/lock/lockproblem.h"
#include "platform/qt/windowshortcutlock.h"

#include <QTimer>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct zwp_keyboard_shortcuts_inhibitor_v1;

namespace platform {

// Asks the Wayland compositor to pass its own shortcuts to the attached
// window while the lock is on and the window is active and shown, through a
// keyboard shortcuts inhibitor on the window's surface; lets it go
// otherwise, so the user is never trapped. Says once on standard error when
// the compositor offers no such thing or declines.
class WaylandShortcutLock : public WindowShortcutLock
{
    Q_OBJECT
public:
    WaylandShortcutLock();
    ~WaylandShortcutLock() override;

    // The compositor offers the inhibit protocol.
    bool supported() const { return manager_ != nullptr; }

private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onActive(void* data, zwp_keyboard_shortcuts_inhibitor_v1* inhibitor);
    static void onInactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1* inhibitor);

    void bindManager();
    void update() override;
    void ask(InhibitorRules::Surface surface);
    void release();
    void dispatch();
    void shutDown();
    void grace_Timer();

    InhibitorRules rules_;
    LockNotice notice_;
    // The compositor's answers arrive on a queue of our own, read by the
    // toolkit's connection and handed out here while an inhibitor is held.
    QTimer dispatch_;
    QTimer grace_;
    bool graceOver_ = false;

    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* manager_ = nullptr;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor_ = nullptr;
};

} // namespace platform
