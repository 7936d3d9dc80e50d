#include "platform/wayland/waylandshortcutlock.h"

#include "platform/wayland/waylandqueue.h"

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace platform {

namespace {

// How often the compositor's answers are looked at while an inhibitor is held.
constexpr int kDispatchMs = 100;
// The compositor takes the keyboard away and gives it back at once when keys
// come from another keyboard; the toolkit makes that a deactivation. The
// inhibitor outlives such a blink: an inhibitor only ever acts while its
// surface has the keyboard, so keeping it a moment longer never traps anyone.
constexpr int kDeactivationGraceMs = 250;

} // namespace

WaylandShortcutLock::WaylandShortcutLock()
{
    dispatch_.setInterval(kDispatchMs);
    connect(&dispatch_, &QTimer::timeout, this, &WaylandShortcutLock::dispatch);
    grace_.setSingleShot(true);
    grace_.setInterval(kDeactivationGraceMs);
    connect(&grace_, &QTimer::timeout, this, &WaylandShortcutLock::grace_Timer);
    // The connection to the compositor ends with the application object:
    // everything made on it goes first.
    if (qApp)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &WaylandShortcutLock::shutDown);
    bindManager();
}

WaylandShortcutLock::~WaylandShortcutLock()
{
    if (qGuiApp)
        shutDown();
}

void WaylandShortcutLock::bindManager()
{
    display_ = toolkitWaylandDisplay();
    if (!display_)
        return;
    queue_ = wl_display_create_queue(display_);
    // The manager and its inhibitors answer on our queue, never on the toolkit's.
    static const wl_registry_listener listener = {&onGlobal, &onGlobalRemove};
    registry_ = registryOnQueue(display_, queue_, &listener, this);
    wl_display_roundtrip_queue(display_, queue_);
}

void WaylandShortcutLock::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                   uint32_t /*version*/)
{
    auto* self = static_cast<WaylandShortcutLock*>(data);
    if (self->manager_ || std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) != 0)
        return;
    self->manager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
}

void WaylandShortcutLock::onGlobalRemove(void*, wl_registry*, uint32_t) {}

void WaylandShortcutLock::onActive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*)
{
    static_cast<WaylandShortcutLock*>(data)->rules_.active();
}

void WaylandShortcutLock::onInactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*)
{
    auto* self = static_cast<WaylandShortcutLock*>(data);
    if (self->rules_.inactive())
        sayOnce(self->notice_, LockProblem::Declined);
}

void WaylandShortcutLock::grace_Timer()
{
    graceOver_ = true;
    update();
    graceOver_ = false;
}

void WaylandShortcutLock::update()
{
    // Answers about the inhibitor held count before it is let go.
    dispatch();
    const bool hold = wanted();
    if (!hold && shown() && rules_.holding() && !graceOver_) {
        if (!grace_.isActive())
            grace_.start();
        return;
    }
    grace_.stop();
    if (hold && !manager_) {
        if (display_)
            sayOnce(notice_, LockProblem::NoInhibitProtocol);
        return;
    }
    // The inhibitor goes on the surface that has the keyboard.
    QWidget* keys = keyWindow();
    QWindow* handle = keys ? keys->windowHandle() : nullptr;
    QPlatformNativeInterface* native = qGuiApp ? QGuiApplication::platformNativeInterface() : nullptr;
    // The toolkit makes a new surface each time the window is shown. None while
    // the lock is off or the window hidden: a request is never kept then.
    InhibitorRules::Surface surface =
        shown() && handle && native ? native->nativeResourceForWindow("surface", handle) : nullptr;
    switch (rules_.update(hold, surface, InhibitorRules::Clock::now())) {
    case InhibitorRules::Step::None:
        break;
    case InhibitorRules::Step::Ask:
        ask(surface);
        break;
    case InhibitorRules::Step::Release:
        release();
        break;
    case InhibitorRules::Step::ReleaseThenAsk:
        release();
        ask(surface);
        break;
    }
}

void WaylandShortcutLock::ask(InhibitorRules::Surface surface)
{
    auto* seat =
        static_cast<wl_seat*>(QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_seat"));
    if (!seat || !manager_)
        return;
    inhibitor_ = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
        manager_, static_cast<wl_surface*>(const_cast<void*>(surface)), seat);
    static const zwp_keyboard_shortcuts_inhibitor_v1_listener listener = {&onActive, &onInactive};
    zwp_keyboard_shortcuts_inhibitor_v1_add_listener(inhibitor_, &listener, this);
    wl_display_flush(display_);
    dispatch_.start();
}

void WaylandShortcutLock::release()
{
    dispatch_.stop();
    if (!inhibitor_)
        return;
    zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor_);
    inhibitor_ = nullptr;
    wl_display_flush(display_);
}

void WaylandShortcutLock::dispatch()
{
    if (display_ && queue_)
        wl_display_dispatch_queue_pending(display_, queue_);
    if (rules_.unanswered(InhibitorRules::Clock::now())) {
        sayOnce(notice_, LockProblem::NotGranted);
        // A request kept while another window had the keyboard is let go now.
        if (!wanted())
            QTimer::singleShot(0, this, &WaylandShortcutLock::update);
    }
}

void WaylandShortcutLock::shutDown()
{
    grace_.stop();
    rules_.update(false, nullptr, InhibitorRules::Clock::now());
    release();
    if (manager_)
        zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(manager_);
    manager_ = nullptr;
    if (registry_)
        wl_registry_destroy(registry_);
    registry_ = nullptr;
    if (display_)
        wl_display_flush(display_);
    if (queue_)
        wl_event_queue_destroy(queue_);
    queue_ = nullptr;
    display_ = nullptr;
}

} // namespace platform
