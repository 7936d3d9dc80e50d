#pragma once

#include "core/keymap/keymap.h"
#include "core/keys/keyfeedback.h"
#include "main_window/soundoutput.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class KeyLogger;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class frmKeyMap;

// The main window: one coloured area that answers the keyboard.
class frmMain : public QWidget, private KeyFeedbackWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void Load();

    // The tone and sound procedures, also played by the settings dialog's Test.
    SettingsSounds& sounds() { return sound_; }

    // Shows a dialog modally over the main window and returns when it has closed.
    using DialogRunner = std::function<void(QWidget* owner)>;
    void setSettingsDialog(DialogRunner run) { runSettingsDialog_ = std::move(run); }
    void setAboutDialog(DialogRunner run) { runAboutDialog_ = std::move(run); }
    // How the program ends once the exit sequence has run; tests watch it instead.
    void setProgramEnd(std::function<void()> end) { endProgram_ = std::move(end); }
    // Every key event the window gets also goes to the log; its summary is written at the end.
    void setKeyLogger(KeyLogger* logger) { keyLogger_ = logger; }
    // Which keys have been tried, fed with every key event the window gets.
    KeyMap& keyMap() { return keyMap_; }

    // Handlers.
    void KeyDown(int16_t KeyCode, int16_t Shift) { keys_.KeyDown(KeyCode, Shift); }
    void KeyUp(int16_t KeyCode, int16_t Shift) { keys_.KeyUp(KeyCode, Shift); }
    void tmrWait_Timer() { keys_.tmrWait_Timer(); }
    void LostFocus();
    void Label1_MouseUp(Qt::MouseButton Button, QPoint position);
    void mnuContextPC_Click();
    void mnuContextCard_Click();
    void mnuContextKeyMap_Click();
    void mnuContextSettings_Click();
    void mnuContextAbout_Click();
    void mnuContextExit_Click() { QuitProgram(); }

    const KeyFeedback& keyState() const { return keys_; }

    QTimer tmrWait;
    QLabel* Label1;
    QMenu* mnuContext;
    QAction* mnuContextPC;
    QAction* mnuContextCard;
    QAction* mnuContextKeyMap;
    QAction* mnuContextSettings;
    frmKeyMap* keyMapWindow = nullptr;
    QAction* mnuContextAbout;
    QAction* mnuContextExit;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the key handlers need from the window.
    std::string settingText(SettingKey key) override;
    void setBackColor(ColorValue color) override;
    bool soundCardChecked() override;
    bool pcSpeakerChecked() override;
    void NtSpk(int16_t note) override { sound_.NtSpk(note); }
    void PlaySpk(int16_t note) override { sound_.PlaySpk(note); }
    void BeginPlaySound(int16_t resourceId) override { sound_.BeginPlaySound(resourceId); }
    void playWaveFile(const std::string& path) override;
    void enableTimer() override;
    void disableTimer() override { tmrWait.stop(); }
    void injectKey(uint8_t virtualKey, bool up) override;

    void createContextMenu();
    void runDialog(const DialogRunner& run);
    void applyAudioSelection();
    void applyNormalColor();
    void applyTimerInterval();
    void writeAudioSelection();
    void showContextMenu(QPoint position);
    void QuitProgram();
    void logKey(const QKeyEvent& key);
    void mapKey(const QKeyEvent& key);
    bool givenUp(const QKeyEvent& key) const;
    void readLayoutOnce();
    void finishStart();

    SoundOutput sound_;
    KeyFeedback keys_;
    DialogRunner runSettingsDialog_;
    DialogRunner runAboutDialog_;
    std::function<void()> endProgram_;
    KeyLogger* keyLogger_ = nullptr;
    bool painted_ = false;
    KeyMap keyMap_;
    QElapsedTimer keyClock_;
    bool layoutRead_ = false;
};
