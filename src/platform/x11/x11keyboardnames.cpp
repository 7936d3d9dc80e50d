/*
 * Counts key presses per input device on a second X connection with a thread of its own, so that
 * keyboards can list device names by use, most presses first. The constructor opens a display to
 * the toolkit's server, requires XInput 2.1, opens a wake pipe and selects raw key presses on the
 * root window before starting run. run drains events, counting each non-repeated press through
 * pressed, then polls the connection and the pipe. The destructor writes to the pipe to end the
 * loop, joins, and closes. devices_ is shared between that thread and keyboards under mutex_.
 */
#include "platform/x11/x11keyboardnames.h"

#include "platform/x11/x11display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

X11KeyboardNames::X11KeyboardNames()
{
    Display* shared = x11Display();
    if (!shared)
        return;
    // A connection of its own, so the thread's blocking reads stay off the toolkit's.
    display_ = XOpenDisplay(DisplayString(shared));
    if (!display_)
        return;
    int event = 0;
    int error = 0;
    // 2.1: raw events reach every client that asks, also while another holds a grab.
    int major = 2;
    int minor = 1;
    // XIQueryVersion is given the version wanted and answers with the server's. On any failure
    // display_ stays null and no thread starts, so keyboards stays empty.
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1) ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XFlush(display_);
    // Started only after the selection is flushed.
    thread_ = std::thread(&X11KeyboardNames::run, this);
}

X11KeyboardNames::~X11KeyboardNames()
{
    if (thread_.joinable()) {
        const char stop = 0;
        // One byte wakes the poll; retried when a signal interrupts the write.
        while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    for (const int fd : wake_) {
        if (fd >= 0)
            close(fd);
    }
    if (display_)
        XCloseDisplay(display_);
}

void X11KeyboardNames::run()
{
    for (;;) {
        // Drains what Xlib has already buffered, since poll sees only unread socket data.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // A held key's repeats come from the same device: one press each.
            if (cookie->evtype == XI_RawKeyPress && !(raw->flags & XIKeyRepeat))
                pressed(raw->sourceid);
            XFreeEventData(display_, cookie);
        }
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // A byte on the pipe, or a broken connection, ends the thread.
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0)
            return;
    }
}

void X11KeyboardNames::pressed(int device)
{
    std::string name;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = devices_.find(device); found != devices_.end()) {
            ++found->second.presses;
            return;
        }
    }
    // A device seen for the first time: its name, asked on this thread. Should it be gone already, the error goes
    // to the toolkit's X error handler, which passes over it, and the device is named by its number.
    int count = 0;
    if (XIDeviceInfo* info = XIQueryDevice(display_, device, &count)) {
        if (count > 0 && info->name)
            name = info->name;
        XIFreeDeviceInfo(info);
    }
    // The server query above ran unlocked, so keyboards never waits on a round trip; only this
    // thread inserts.
    std::lock_guard lock(mutex_);
    devices_[device] = {name.empty() ? "input device " + std::to_string(device) : name, 1};
}

std::vector<std::string> X11KeyboardNames::keyboards() const
{
    std::vector<std::pair<long, std::string>> seen;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, device] : devices_)
            seen.emplace_back(device.presses, device.name);
    }
    // Ties keep map order, which is by device number: devices 3 (5 presses), 9 (12), 12 (5) list
    // as 9, 3, 12.
    std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (auto& [presses, name] : seen)
        names.push_back(std::move(name));
    return names;
}

} // namespace platform
