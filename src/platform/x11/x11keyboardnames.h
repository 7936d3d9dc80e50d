#pragma once

#include "core/host/keyboardnames.h"

#include <map>
#include <mutex>
#include <thread>

struct _XDisplay;

namespace platform {

// Names the keyboards through the X input extension: its raw key events say
// which device each key came from. They are read on a connection and a thread
// of their own, so the window's keys never wait for them; a device's name is
// asked of the server there too, once per device.
class X11KeyboardNames : public KeyboardNames
{
public:
    X11KeyboardNames();
    ~X11KeyboardNames() override;
    X11KeyboardNames(const X11KeyboardNames&) = delete;
    X11KeyboardNames& operator=(const X11KeyboardNames&) = delete;

    std::vector<std::string> keyboards() const override;

private:
    struct Device
    {
        std::string name;
        long presses = 0;
    };
    void run();
    void pressed(int device);

    _XDisplay* display_ = nullptr;
    int opcode_ = 0;
    // Written to end the thread.
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::map<int, Device> devices_;
    std::thread thread_;
};

} // namespace platform
