#include "platform/wayland/waylandqueue.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace platform {

wl_display* toolkitWaylandDisplay()
{
    QPlatformNativeInterface* native = qGuiApp ? QGuiApplication::platformNativeInterface() : nullptr;
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

wl_registry* registryOnQueue(wl_display* display, wl_event_queue* queue, const wl_registry_listener* listener,
                             void* data)
{
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry, listener, data);
    return registry;
}

} // namespace platform
