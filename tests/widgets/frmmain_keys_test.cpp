// The main window's answer to keys, driven through its key events with the
// host services replaced by recording fakes.

#include "core/programwide.h"
#include "fakes/fakeservices.h"
#include "isolatedmain.h"
#include "keymap/frmkeymap.h"
#include "main_window/frmmain.h"
#include "main_window/keylogger.h"
#include "main_window/keytranslation.h"
#include "platform/qt/resources.h"
#include "settings/settingsstore.h"

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace {

// The window's expected background: green while a key is shown, red otherwise, matching the
// table's G and R.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// Links a step's key name to the Qt key and modifiers that are sent for it.
struct KeyName
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Alt carries AltModifier and Backtab carries ShiftModifier, as a real press of each would. The
// other entries are sent without modifiers.
const KeyName kKeys[] = {
    {"A", Qt::Key_A, Qt::NoModifier},
    {"B", Qt::Key_B, Qt::NoModifier},
    {"Alt", Qt::Key_Alt, Qt::AltModifier},
    {"F10", Qt::Key_F10, Qt::NoModifier},
    {"Pause", Qt::Key_Pause, Qt::NoModifier},
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"LWin", Qt::Key_Super_L, Qt::NoModifier},
    {"RWin", Qt::Key_Super_R, Qt::NoModifier},
};

// Returns the entry whose name matches exactly. An unknown name aborts the whole run with qFatal,
// not just one row.
const KeyName& keyNamed(const QString& name)
{
    for (const KeyName& k : kKeys) {
        if (name == QLatin1String(k.name))
            return k;
    }
    qFatal("unknown key %s", qPrintable(name));
}

QStringList toQStringList(const std::vector<std::string>& texts)
{
    QStringList out;
    for (const std::string& t : texts)
        out << QString::fromStdString(t);
    return out;
}

// The window's display colour is read from the palette's Window role.
QColor backColor(const QWidget& w)
{
    return w.palette().color(QPalette::Window);
}

// The event is sent synchronously to w, bypassing focus routing, so it reaches w even when w is
// not the active window. The event carries empty text.
void sendKey(QWidget& w, QEvent::Type type, const KeyName& k, bool autoRepeat = false)
{
    QKeyEvent event(type, k.key, k.modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(&w, &event);
}

// A pipe for the key log to write into; the test reads what came out.
struct LogPipe
{
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of any child process. If pipe2 fails, QVERIFY returns from the
    // constructor with both ends still at -1.
    LogPipe() { QVERIFY(::pipe2(fds, O_CLOEXEC) == 0); }
    ~LogPipe()
    {
        for (int fd : fds)
            ::close(fd);
    }
    int writeEnd() const { return fds[1]; }
    QStringList lines()
    {
        ::close(fds[1]);
        fds[1] = -1;
        QByteArray text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        // The empty piece after the final newline is dropped.
        return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

class FrmMainKeysTest : public QObject
{
    Q_OBJECT

private:
    // Created in init, so each test starts with empty records of tones, sounds and injected keys.
    std::unique_ptr<FakeServices> fakes_;
    // Kept as a member so that cleanup destroys the window after each test, even when a check
    // returned early.
    std::unique_ptr<frmMain> window_;

    frmMain& loadWindow()
    {
        window_ = std::make_unique<frmMain>();
        // The program-end hook is replaced with a no-op, so nothing the window does ends the test
        // process.
        window_->setProgramEnd([] {});
        window_->Load();
        return *window_;
    }

    // One step of a sequence: "press A", "release A", "repeat A" (an
    // auto-repeat release and press pair), "tick" (the timer elapses) or
    // "lose" (another window, or a menu, takes the keyboard).
    void runStep(frmMain& w, const QString& step)
    {
        const QStringList words = step.split(' ');
        // A "tick" calls the timer handler directly instead of waiting. It requires the timer to
        // be running and expects it stopped afterwards.
        if (words[0] == "tick") {
            QVERIFY2(w.tmrWait.isActive(), "a tick needs a running timer");
            w.tmrWait_Timer();
            QVERIFY(!w.tmrWait.isActive());
            return;
        }
        if (words[0] == "lose") {
            // "lose popup" uses the popup focus reason, as when a menu takes the keyboard; plain
            // "lose" uses the active-window reason.
            QFocusEvent out(QEvent::FocusOut,
                            words.value(1) == "popup" ? Qt::PopupFocusReason : Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(&w, &out);
            return;
        }
        const KeyName& k = keyNamed(words.value(1));
        // The key alone, without presses of its modifier keys.
        if (words[0] == "press") {
            sendKey(w, QEvent::KeyPress, k);
        } else if (words[0] == "release") {
            sendKey(w, QEvent::KeyRelease, k);
        } else if (words[0] == "repeat") {
            // Auto-repeat is sent as a release followed by a press, both flagged as repeats.
            sendKey(w, QEvent::KeyRelease, k, true);
            sendKey(w, QEvent::KeyPress, k, true);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

private slots:
    void init()
    {
        // Removing the settings file makes every test start from the defaults; each test then
        // writes only the settings it needs.
        QFile::remove(settingsFilePath());
        fakes_ = std::make_unique<FakeServices>();
    }
    void cleanup() { window_.reset(); }

    // In each row, steps are joined by ", " and there is one G or R per step, checked after that
    // step. The row also gives the total tones and the key texts expected to be injected.
    void stateTable_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("colors");
        QTest::addColumn<int>("tones");
        QTest::addColumn<QStringList>("injected");

        const QStringList none;
        QTest::newRow("A held key is one press and one tone") << "press A, repeat A, repeat A, release A"
                                                              << "G G G R" << 1 << none;
        QTest::newRow("The first release of two overlapping keys ends the display")
            << "press A, press B, release A, release B"
            << "G G R R" << 1 << none;
        QTest::newRow("A release with nothing shown does nothing") << "release A"
                                                                   << "R" << 0 << none;
        QTest::newRow("Pause held past the tick ends at the tick") << "press Pause, tick, release Pause"
                                                                   << "G R R" << 1 << none;
        QTest::newRow("Pause released before the tick stays shown until the tick") << "press Pause, release Pause, tick"
                                                                                   << "G G R" << 1 << none;
        QTest::newRow("A second Pause press before the tick is dropped")
            << "press Pause, release Pause, press Pause, tick"
            << "G G G R" << 1 << none;
        QTest::newRow("Another key's release ends a Pause early and the tick then does nothing")
            << "press Pause, release A, tick"
            << "G R R" << 1 << none;
        QTest::newRow("Tab released early ends at once and its tick finds nothing shown")
            << "press Tab, release Tab, tick"
            << "G R R" << 1 << none;
        QTest::newRow("The tick of an earlier Tab ends whatever is shown then")
            << "press Tab, release Tab, press A, tick, release A"
            << "G R G R R" << 2 << none;
        QTest::newRow("Shift+Tab is Tab and does not move the focus") << "press ShiftTab, release ShiftTab, tick"
                                                                      << "G R R" << 1 << none;
        QTest::newRow("The left Windows key starts the timer") << "press LWin, tick, release LWin"
                                                               << "G R R" << 1 << none;
        QTest::newRow("The right Windows key starts the timer") << "press RWin, release RWin, tick"
                                                                << "G R R" << 1 << none;
        QTest::newRow("Alt alone is echoed at its release") << "press Alt, release Alt"
                                                            << "G R" << 1 << QStringList{"18 down", "18 up"};
        QTest::newRow("F10 alone is echoed at its release") << "press F10, release F10"
                                                            << "G R" << 1 << QStringList{"121 down", "121 up"};
        QTest::newRow("Alt held under another key is not echoed") << "press Alt, press A, release A, release Alt"
                                                                  << "G G R R" << 1 << none;
        QTest::newRow("Losing the keyboard ends the display and the next press is shown")
            << "press A, lose, press B, release B"
            << "G R G R" << 2 << none;
        QTest::newRow("A menu taking the keyboard ends the display") << "press A, lose popup, release A"
                                                                     << "G R R" << 1 << none;
        QTest::newRow("Alt whose release went elsewhere is not echoed") << "press Alt, lose, release Alt"
                                                                        << "G R R" << 1 << none;
        QTest::newRow("Losing the keyboard ends Tab at once and stops its timer")
            << "press Tab, lose, press A, release A"
            << "G R G R" << 2 << none;
        QTest::newRow("Losing the keyboard with nothing shown changes nothing") << "press A, release A, lose"
                                                                                << "G R R" << 1 << none;
    }

    void stateTable() { checkStateTable(nullptr); }

    // The key log sees every key event, and the window does exactly what it does without it.
    void stateTableWithKeyLog_data() { stateTable_data(); }
    void stateTableWithKeyLog()
    {
        QFETCH(QString, steps);
        LogPipe output;
        LogPipe summary;
        // Key lines go into one pipe and the summary into the other.
        KeyLogger logger(KeyLogFormat::Text, kDefaultChatterMs, output.writeEnd(), summary.writeEnd());
        checkStateTable(&logger);
        // When the table check fails, the log comparison is skipped.
        if (QTest::currentTestFailed())
            return;
        // finish is called before either pipe is read.
        logger.finish();

        QStringList expected; // the kind of line each key step gives; a tick gives none
        QStringList held;     // a lost keyboard gives a line for each key held then
        // For "press A, lose, press B, release B" the expected kinds are press A, lost A, press B,
        // release B. The lose step gives one "lost" line for each key still held and empties the
        // list.
        for (const QString& step : steps.split(", ")) {
            const QStringList words = step.split(' ');
            if (words[0] == "lose") {
                for (const QString& key : std::exchange(held, {}))
                    expected << "lost " + key;
            } else if (words[0] != "tick") {
                // A repeat step gives a "repeat" line and leaves the key held; a release removes
                // it from the held list.
                expected << words[0] + ' ' + keyNamed(words[1]).name;
                held.removeAll(words[1]);
                if (words[0] != "release")
                    held << words[1];
            }
        }
        QStringList got;
        for (const QString& line : output.lines()) {
            const QStringList words = line.simplified().split(' ');
            // "<time> ms <kind> <name> keycode ... vk <code> ..."
            got << words.value(2) + ' ' + words.value(words.indexOf("vk") + 1);
        }
        QStringList wanted;
        for (const QString& kind : expected) {
            const KeyName& k = keyNamed(kind.section(' ', 1));
            QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
            // The virtual-key code comes from a press of the same key, so the comparison needs no
            // table of codes.
            wanted << kind.section(' ', 0, 0) + ' ' + QString::number(virtualKeyCode(event));
        }
        QCOMPARE(got, wanted);
        // The first summary line must carry the log's fixed prefix.
        QVERIFY(summary.lines().value(0).startsWith("Lumitap key log: "));
    }

    // Shared by both table tests. It runs the row's steps, checks the colour after each one, then
    // checks the totals and that nothing is left held or pending.
    void checkStateTable(KeyLogger* logger)
    {
        QFETCH(QString, steps);
        QFETCH(QString, colors);
        QFETCH(int, tones);
        QFETCH(QStringList, injected);
        frmMain& w = loadWindow();
        w.setKeyLogger(logger);
        // Focus is compared at the end: no key, Tab included, may move it.
        QWidget* focusBefore = QApplication::focusWidget();

        const QStringList stepList = steps.split(", ");
        const QStringList colorList = colors.split(' ');
        // Guards the row itself: there must be one colour per step.
        QCOMPARE(stepList.size(), colorList.size());
        for (int i = 0; i < stepList.size(); ++i) {
            runStep(w, stepList[i]);
            // A failed check inside runStep only returns from runStep, so the failure is checked
            // here to stop the loop.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(backColor(w) == (colorList[i] == "G" ? kGreen : kRed), qPrintable("after " + stepList[i]));
        }
        QCOMPARE(static_cast<int>(fakes_->audio->notes().size()), tones);
        for (const auto& note : fakes_->audio->notes())
            QCOMPARE(note, (FakeAudioDevice::Note{1308, 39}));
        QCOMPARE(toQStringList(fakes_->keys->keys), injected);
        QCOMPARE(QApplication::focusWidget(), focusBefore);
        // Both key-state counters must be back at zero after each sequence.
        QCOMPARE(w.keyState().KeyIsDown, int16_t{0});
        QCOMPARE(w.keyState().KeyUpBusy, int16_t{0});
        QVERIFY2(!w.tmrWait.isActive(), "no tick is left to end a later key");
    }

    void soundSetting_data()
    {
        // "<absent>" leaves the Sound setting unwritten.
        QTest::addColumn<QString>("sound"); // "<absent>" for no stored value
        QTest::addColumn<int>("resource");  // the embedded sound expected, or 0
        QTest::addColumn<QStringList>("files");

        QTest::newRow("Sound absent plays the built-in click") << "<absent>" << 103 << QStringList{};
        QTest::newRow("Sound 105 plays that built-in sound") << "105" << 105 << QStringList{};
        QTest::newRow("A path plays that file")
            << "/tmp/my sounds/bell.wav" << 0 << QStringList{"/tmp/my sounds/bell.wav"};
        // 70000 is played neither as an embedded sound nor as a file.
        QTest::newRow("70000 plays nothing at all") << "70000" << 0 << QStringList{};
        // Empty text is not taken as absent; it is played as a file path.
        QTest::newRow("Empty text is played as a path") << "" << 0 << QStringList{""};
    }

    void soundSetting()
    {
        QFETCH(QString, sound);
        QFETCH(int, resource);
        QFETCH(QStringList, files);
        // The PC speaker is off and the sound card on, so only the sound path runs and no tone is
        // expected.
        writeSetting(SettingKey::PCSpeaker, "False");
        writeSetting(SettingKey::SoundCard, "True");
        if (sound != "<absent>")
            writeSetting(SettingKey::Sound, sound);
        frmMain& w = loadWindow();

        QTest::keyClick(&w, Qt::Key_A);

        QCOMPARE(backColor(w), kRed);
        QVERIFY(fakes_->audio->notes().empty());
        const auto images = fakes_->audio->images();
        if (resource) {
            // The played image must equal the embedded resource byte for byte.
            const auto expected = platform::loadResource("SOUNDS", resource);
            QVERIFY2(expected, "the sound is embedded");
            QCOMPARE(images.size(), size_t{1});
            QVERIFY(*images[0] == *expected);
        } else {
            QVERIFY(images.empty());
        }
        QCOMPARE(toQStringList(fakes_->audio->files()), files);
    }

    void audioSelection_data()
    {
        QTest::addColumn<QString>("pcSpeaker");
        QTest::addColumn<QString>("soundCard");
        QTest::addColumn<int>("tones");
        QTest::addColumn<int>("sounds");

        // Each row enables at most one output and counts the tones and sounds that one key gives.
        QTest::newRow("PC speaker audio sounds the tone") << "True"
                                                          << "False" << 1 << 0;
        QTest::newRow("Sound card audio plays the sound") << "False"
                                                          << "True" << 0 << 1;
        QTest::newRow("Without audio only the colours change") << "False"
                                                               << "False" << 0 << 0;
    }

    void audioSelection()
    {
        QFETCH(QString, pcSpeaker);
        QFETCH(QString, soundCard);
        QFETCH(int, tones);
        QFETCH(int, sounds);
        writeSetting(SettingKey::PCSpeaker, pcSpeaker);
        writeSetting(SettingKey::SoundCard, soundCard);
        frmMain& w = loadWindow();

        QTest::keyPress(&w, Qt::Key_A);
        QCOMPARE(backColor(w), kGreen);
        QTest::keyRelease(&w, Qt::Key_A);
        QCOMPARE(backColor(w), kRed);
        QCOMPARE(static_cast<int>(fakes_->audio->notes().size()), tones);
        QCOMPARE(static_cast<int>(fakes_->audio->images().size()), sounds);
    }

    // The settings are changed after the window has loaded and after one key. The next key must
    // use the new colours and note, so they are read at each key and not once at load.
    void settingsAreReadAtEveryKey()
    {
        frmMain& w = loadWindow();
        QTest::keyClick(&w, Qt::Key_A);
        writeSetting(SettingKey::HighColor, "16711680"); // blue
        writeSetting(SettingKey::NormalColor, "65535");  // yellow
        writeSetting(SettingKey::Frequency, "29");
        writeSetting(SettingKey::Duration, "1");
        QTest::keyPress(&w, Qt::Key_A);
        QCOMPARE(backColor(w), QColor(0, 0, 255));
        QTest::keyRelease(&w, Qt::Key_A);
        QCOMPARE(backColor(w), QColor(255, 255, 0));
        // The first note comes from the defaults and the second from the new Frequency and
        // Duration.
        QCOMPARE(fakes_->audio->notes(), (std::vector<FakeAudioDevice::Note>{{1308, 39}, {49, 23}}));
    }

    void highlightIsPaintedBeforeTheTone()
    {
        struct ColourAtBeep : FakeAudioDevice
        {
            QWidget* window = nullptr;
            QColor seen;
            // Records the background at the moment the tone starts; it must already be green.
            void beep(uint32_t hz, uint32_t ms) override
            {
                seen = backColor(*window);
                FakeAudioDevice::beep(hz, ms);
            }
        };
        auto device = std::make_unique<ColourAtBeep>();
        ColourAtBeep* spy = device.get();
        // Installed before the window loads, so the window uses this device.
        platform::services().audio = std::move(device);
        frmMain& w = loadWindow();
        spy->window = &w;
        QTest::keyPress(&w, Qt::Key_A);
        QCOMPARE(spy->seen, kGreen);
    }

    void noShortcutOrChildTakesAKey()
    {
        frmMain& w = loadWindow();
        int fired = 0;
        // A shortcut on A must never fire, because the window takes the key first.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_A), &w);
        connect(shortcut, &QShortcut::activated, this, [&fired] { ++fired; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyPress(&w, Qt::Key_A);
        QCOMPARE(backColor(w), kGreen);
        QTest::keyRelease(&w, Qt::Key_A);
        QCOMPARE(fired, 0);
        // Focus must stay on the window or on nothing.
        QCOMPARE(w.focusWidget() == nullptr || w.focusWidget() == &w, true);
    }

    // The key map passes its keys on to the main window: its losing the keyboard ends a key shown, too.
    void keyMapLosingTheKeyboardEndsTheDisplay()
    {
        frmMain& w = loadWindow();
        w.mnuContextKeyMap_Click();
        QVERIFY(w.keyMapWindow);
        sendKey(*w.keyMapWindow, QEvent::KeyPress, keyNamed("A"));
        QCOMPARE(backColor(w), kGreen);
        // Deactivating the map window counts as losing the keyboard.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(w.keyMapWindow, &deactivate);
        QCOMPARE(backColor(w), kRed);
        sendKey(*w.keyMapWindow, QEvent::KeyPress, keyNamed("B"));
        QCOMPARE(backColor(w), kGreen);
    }

    // The map taking the keyboard from the main window passes on the keys held now: their display goes on
    // until their release comes through the map.
    void keyMapTakingTheKeyboardKeepsTheDisplay()
    {
        frmMain& w = loadWindow();
        w.show();
        QApplication::setActiveWindow(&w);
        w.mnuContextKeyMap_Click();
        QVERIFY(w.keyMapWindow);
        QTest::keyPress(&w, Qt::Key_A);
        QCOMPARE(backColor(w), kGreen);
        // Activating the map must not end the display of A, which is held in the main window; its
        // release then comes through the map.
        QApplication::setActiveWindow(w.keyMapWindow);
        QVERIFY(w.keyMapWindow->isActiveWindow());
        QCOMPARE(backColor(w), kGreen);
        sendKey(*w.keyMapWindow, QEvent::KeyRelease, keyNamed("A"));
        QCOMPARE(backColor(w), kRed);
        sendKey(*w.keyMapWindow, QEvent::KeyPress, keyNamed("B"));
        QCOMPARE(backColor(w), kGreen);
    }

    void timerIntervalIsNotRestartedByASecondErrorKey()
    {
        writeSetting(SettingKey::TabDuration, "2");
        frmMain& w = loadWindow();
        // With TabDuration set to 2, the timer's interval is expected to be 1000 ms.
        QCOMPARE(w.tmrWait.interval(), 1000);
        QTest::keyClick(&w, Qt::Key_Tab);
        QVERIFY(w.tmrWait.isActive());
        QTest::qWait(300);
        // After 300 ms, a second Tab must leave the remaining time no greater than before, so the
        // running interval was not restarted.
        const int left = w.tmrWait.remainingTime();
        QTest::keyClick(&w, Qt::Key_Tab);
        QVERIFY(w.tmrWait.isActive());
        QVERIFY2(w.tmrWait.remainingTime() <= left, "the running interval is left in place");
    }
};

LUMITAP_ISOLATED_TEST_MAIN(FrmMainKeysTest)
#include "frmmain_keys_test.moc"
