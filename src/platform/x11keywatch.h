#pragma once

#include <QAbstractNativeEventFilter>

#include <bitset>
#include <functional>

class QWidget;

namespace platform {

// Sees the key presses and releases the X server sends to one top-level
// window as they arrive, before the toolkit turns them into key events (which
// takes about as long again as the rest of a key's way to the screen), and
// tells a handler. The toolkit still delivers every key as usual afterwards.
// Does nothing off X11.
class X11KeyWatch : public QAbstractNativeEventFilter
{
public:
    // pause: the key is Pause (or Break) in the keyboard's layout.
    using Handler = std::function<void(bool press, bool pause)>;

    X11KeyWatch(QWidget* window, Handler handler);
    ~X11KeyWatch() override;
    X11KeyWatch(const X11KeyWatch&) = delete;
    X11KeyWatch& operator=(const X11KeyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void readPauseKeys();

    QWidget* window_;
    Handler handler_;
    bool installed_ = false;
    // Releases are told only while a held key repeats as presses alone: a
    // release between repeats is no release the window answers.
    bool releases_ = false;
    bool keymapRead_ = false;
    std::bitset<256> pauseKeys_;
};

} // namespace platform
