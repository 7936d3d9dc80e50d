#include "main_window/frmmain.h"

#include "core/programwide.h"
#include "keymap/frmkeymap.h"
#include "main_window/keylogger.h"
#include "main_window/keytranslation.h"
#include "main_window/leakcheck.h"
#include "platform/nativewindow.h"
#include "platform/physicalkey.h"
#include "platform/qt/qtcolor.h"
#include "platform/services.h"
#include "settings/settingsstore.h"
#include "system/mmain.h"
#include "system/osversion.h"
#include "system/placement.h"
#include "system/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImageReader png(QStringLiteral(":/icons/lumitap-%1.png").arg(size), "png");
        // Left to guess, the reader would load every image format plugin to ask it.
        png.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(png.read()));
    }
    return icon;
}

QString truthSetting(bool value)
{
    return QString::fromUtf8(truthText(value));
}

// Settings are on disk as soon as they are written, so nothing is left to save.
[[noreturn]] void endProcess()
{
    checkLeaksNow();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent), sound_(*platform::services().audio), keys_(*this), endProgram_(endProcess)
{
    setWindowTitle(QStringLiteral("Lumitap 1.3"));
    setAutoFillBackground(true);
    setBackColor(255);
    resize(twipsSize(*this, 3744, 2460));
    // Key preview: the window itself holds the focus, so every key reaches its handlers.
    setFocusPolicy(Qt::StrongFocus);

    tmrWait.setTimerType(Qt::PreciseTimer);
    tmrWait.setInterval(500);
    connect(&tmrWait, &QTimer::timeout, this, &frmMain::tmrWait_Timer);

    Label1 = new QLabel(this);
    Label1->setGeometry(rect());
    Label1->setToolTip(QStringLiteral("Right-click for menu"));
    Label1->setFocusPolicy(Qt::NoFocus);
    Label1->installEventFilter(this);
    keyClock_.start();

    createContextMenu();
    if (platform::ShortcutLock* lock = platform::services().shortcutLock.get())
        lock->attach(this);
}

frmMain::~frmMain() = default;

// What waits until the first paint has gone out, so that it does not hold up
// the window: the audio device, which loads the sound libraries on a thread of
// its own, and the icon, whose eight sizes are decoded and handed to the
// window manager.
void frmMain::finishStart()
{
    sound_.openDevice();
    setWindowIcon(programIcon());
}

void frmMain::createContextMenu()
{
    mnuContext = new QMenu(QStringLiteral("&Context"), this);
    mnuContextPC = mnuContext->addAction(QStringLiteral("&PC Speaker Audio"));
    mnuContextPC->setCheckable(true);
    mnuContextCard = mnuContext->addAction(QStringLiteral("&Sound Card Audio"));
    mnuContextCard->setCheckable(true);
    mnuContext->addSeparator();
    mnuContextKeyMap = mnuContext->addAction(QStringLiteral("Key &Map"));
    mnuContextSettings = mnuContext->addAction(QStringLiteral("&Settings"));
    mnuContextAbout = mnuContext->addAction(QStringLiteral("&About Lumitap..."));
    mnuContextExit = mnuContext->addAction(QStringLiteral("&Exit"));

    connect(mnuContextPC, &QAction::triggered, this, &frmMain::mnuContextPC_Click);
    connect(mnuContextCard, &QAction::triggered, this, &frmMain::mnuContextCard_Click);
    connect(mnuContextKeyMap, &QAction::triggered, this, &frmMain::mnuContextKeyMap_Click);
    connect(mnuContextSettings, &QAction::triggered, this, &frmMain::mnuContextSettings_Click);
    connect(mnuContextAbout, &QAction::triggered, this, &frmMain::mnuContextAbout_Click);
    connect(mnuContextExit, &QAction::triggered, this, &frmMain::mnuContextExit_Click);
}

void frmMain::Load()
{
    if (readIntegerOrDefault(SettingKey::WinLock) == 1)
        SetWinKeyLock(0);
    applyAudioSelection();
    Platform = GetPlatform();
    applyNormalColor();
    applyTimerInterval();
}

void frmMain::applyAudioSelection()
{
    mnuContextPC->setChecked(readTruthOrDefault(SettingKey::PCSpeaker));
    // PC-speaker audio wins when the store has both switched on.
    mnuContextCard->setChecked(!mnuContextPC->isChecked() && readTruthOrDefault(SettingKey::SoundCard));
}

void frmMain::applyNormalColor()
{
    setBackColor(readIntegerOrDefault(SettingKey::NormalColor));
}

void frmMain::applyTimerInterval()
{
    tmrWait.setInterval(errorKeyInterval(readIntegerOrDefault(SettingKey::TabDuration)));
}

// Another window, a dialog or menu of our own, or the desktop took the
// keyboard: a key shown now would stay lit, its release going there.
void frmMain::LostFocus()
{
    keys_.LostFocus();
    if (keyLogger_)
        keyLogger_->keyboardLost();
    if (keyMap_.keyboardLost() && keyMapWindow)
        keyMapWindow->keysChanged();
}

void frmMain::Label1_MouseUp(Qt::MouseButton Button, QPoint position)
{
    if (Button == Qt::RightButton)
        showContextMenu(position);
}

void frmMain::showContextMenu(QPoint position)
{
    mnuContext->popup(mapToGlobal(position));
}

void frmMain::mnuContextPC_Click()
{
    // The menu has already inverted the clicked item's own check mark.
    mnuContextCard->setChecked(false);
    writeAudioSelection();
}

void frmMain::mnuContextCard_Click()
{
    mnuContextPC->setChecked(false);
    writeAudioSelection();
}

void frmMain::writeAudioSelection()
{
    // Both in one write: another instance saving at the same time never leaves half of each.
    writeSettings({{SettingKey::PCSpeaker, truthSetting(mnuContextPC->isChecked())},
                   {SettingKey::SoundCard, truthSetting(mnuContextCard->isChecked())}});
}

void frmMain::mnuContextSettings_Click()
{
    SettingsSaved = false;
    runDialog(runSettingsDialog_);
    if (!SettingsSaved)
        return;
    applyAudioSelection();
    applyNormalColor();
    applyTimerInterval();
    SetWinKeyLock(readIntegerOrDefault(SettingKey::WinLock) == 1 ? 0 : -1);
}

void frmMain::mnuContextKeyMap_Click()
{
    if (!keyMapWindow) {
        readLayoutOnce();
        keyMapWindow = new frmKeyMap(keyMap_, keyClock_, this);
        // As large as it likes, within the screen.
        keyMapWindow->resize(keyMapWindow->sizeHint().boundedTo(screen()->availableGeometry().size() * 0.9));
        if (platform::ShortcutLock* lock = platform::services().shortcutLock.get())
            lock->attachKeyPasser(keyMapWindow);
        // It passes its keys on to this window: the keyboard leaving it ends a key shown, too.
        keyMapWindow->installEventFilter(this);
    }
    if (!keyMapWindow->isVisible()) {
        // Beside this window, never over its colour (where the desktop lets the program place its windows).
        const QRect frame = frameGeometry(), inner = geometry();
        const QMargins edges(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                             frame.bottom() - inner.bottom());
        const Placement placed =
            placeBeside(frame, keyMapWindow->size().grownBy(edges), keyMapWindow->minimumSizeHint().grownBy(edges),
                        screen()->availableGeometry(), twipsToPixels(120, logicalDpiX()));
        move(placed.firstAt);
        keyMapWindow->resize(placed.second.size().shrunkBy(edges));
        keyMapWindow->move(placed.second.topLeft());
    }
    keyMapWindow->show();
    keyMapWindow->raise();
}

// Asking the desktop for the layout takes a few round trips: not at start, only once the map needs it.
void frmMain::readLayoutOnce()
{
    if (!std::exchange(layoutRead_, true))
        frmKeyMap::applyLayout(keyMap_);
}

void frmMain::mnuContextAbout_Click()
{
    BeginPlaySound(999);
    runDialog(runAboutDialog_);
}

void frmMain::runDialog(const DialogRunner& run)
{
    if (!run)
        return;
    run(this);
    // The owner of a closed modal dialog is active again, also where no window
    // manager hands the focus back; with it the shortcut lock returns.
    if (isVisible())
        activateWindow();
}

void frmMain::QuitProgram()
{
    SetWinKeyLock(-1);
    sound_.StopSound();
    if (Platform == 1)
        sound_.PCTone1().invoke(PCTone::kDispClose);
    if (keyLogger_) {
        readLayoutOnce();
        keyLogger_->finish(keyMap_.neverPressedSummary());
    }
    endProgram_();
}

bool frmMain::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claiming every key keeps shortcuts, and Tab's focus move, from taking it.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (givenUp(*key))
            return true;
        KeyDown(virtualKeyCode(*key), shiftMask(key->modifiers()));
        // After the handler: the colour comes first. The log and the map take the event's own time.
        logKey(*key);
        mapKey(*key);
        return true;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (givenUp(*key))
            return true;
        // Where a held key repeats as release and press pairs (Wayland, or an X
        // server without detectable auto-repeat), only the last release is real.
        if (!isAutoRepeat(*key))
            KeyUp(virtualKeyCode(*key), shiftMask(key->modifiers()));
        logKey(*key);
        mapKey(*key);
        return true;
    }
    case QEvent::FocusOut:
        // The key map taking the keyboard is no loss: it passes every key on to this window, the releases of
        // keys held now among them (on Wayland a click gives it the keyboard).
        if (!(keyMapWindow && keyMapWindow->isActiveWindow()))
            LostFocus();
        return QWidget::event(event);
    case QEvent::Show:
        // The native window exists but is not mapped yet: it appears in its colour
        // at once instead of empty until the first paint.
        platform::fillNativeWindow(windowHandle(), palette().color(QPalette::Window).rgba());
        return QWidget::event(event);
    case QEvent::Paint:
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, &frmMain::finishStart);
        }
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The map giving the keyboard to this window is no loss: keys held now came here (the desktop
    // activates a window after its first keys may have reached it).
    if (watched == keyMapWindow && event->type() == QEvent::WindowDeactivate && !isActiveWindow())
        LostFocus();
    if (watched == Label1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true; // the release decides; the press must not reach the window
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            Label1_MouseUp(mouse->button(), Label1->mapTo(this, mouse->position().toPoint()));
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Before the handlers: the log has the key even when a tone then holds the window.
void frmMain::logKey(const QKeyEvent& key)
{
    if (keyLogger_)
        keyLogger_->keyEvent(key);
}

namespace {

KeyMapEvent mapEvent(const QKeyEvent& key)
{
    return {platform::physicalKey(key.nativeScanCode()), key.type() == QEvent::KeyPress, isAutoRepeat(key),
            static_cast<uint32_t>(key.timestamp()),      key.nativeScanCode(),           virtualKeyCode(key)};
}

} // namespace

// A repeat of a key held when the window lost the keyboard (queued before, or sent on by the toolkit) is
// none of the window's: its display, log line and map cell ended then.
bool frmMain::givenUp(const QKeyEvent& key) const
{
    return keyMap_.givenUp(mapEvent(key));
}

void frmMain::mapKey(const QKeyEvent& key)
{
    const KeyMapEvent event = mapEvent(key);
    // The map draws later, after this window's colour is on screen.
    if (keyMap_.keyEvent(event, keyClock_.elapsed()) && keyMapWindow)
        keyMapWindow->keysChanged();
}

void frmMain::mouseReleaseEvent(QMouseEvent* event)
{
    showContextMenu(event->position().toPoint());
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    Label1->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    QuitProgram();
    event->accept();
}

void frmMain::playWaveFile(const std::string& path)
{
    sound_.playWaveFile(fromSettingBytes(path));
}

std::string frmMain::settingText(SettingKey key)
{
    return toSettingBytes(readSettingText(key));
}

void frmMain::setBackColor(ColorValue color)
{
    const QColor colour = toQColor(color);
    // A tone may hold this thread next: the colour must be on screen first.
    platform::fillNativeWindow(windowHandle(), colour.rgba());
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    repaint();
}

bool frmMain::soundCardChecked()
{
    return mnuContextCard->isChecked();
}

bool frmMain::pcSpeakerChecked()
{
    return mnuContextPC->isChecked();
}

void frmMain::enableTimer()
{
    // A running interval is left as it is.
    if (!tmrWait.isActive())
        tmrWait.start();
}

void frmMain::injectKey(uint8_t virtualKey, bool up)
{
    if (platform::KeyInjector* keys = platform::services().keys.get())
        keys->injectKey(virtualKey, up);
}
