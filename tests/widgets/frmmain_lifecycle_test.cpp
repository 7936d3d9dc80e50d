// The main window's start, context menu, settings and About items, and exit,
// with the host services replaced by recording fakes.

#include "core/programwide.h"
#include "fakes/fakeservices.h"
#include "isolatedmain.h"
#include "keymap/frmkeymap.h"
#include "main_window/frmmain.h"
#include "platform/qt/resources.h"
#include "settings/settingsstore.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

const QColor kRed(255, 0, 0);

// Reads the palette's Window role, which every test here treats as the window's visible
// background.
QColor backColor(const QWidget& w)
{
    return w.palette().color(QPalette::Window);
}

// Turns the fake lock's recorded bool calls into text in call order, true as "lock" and false as
// "release", joined by ", ". For example {true, false} gives "lock, release". No calls give an
// empty string, which the load rows write as "" to mean the lock was never called.
QString lockCalls(const FakeShortcutLock& lock)
{
    QStringList calls;
    for (bool on : lock.calls)
        calls << (on ? "lock" : "release");
    return calls.join(", ");
}

// "pc", "card" or "none": which audio item carries its check mark.
QString audioState(const frmMain& w)
{
    // "both" is tested first so that two checked items can never pass as "pc". No row expects
    // "both", so that state always fails a comparison.
    if (w.mnuContextPC->isChecked() && w.mnuContextCard->isChecked())
        return "both";
    if (w.mnuContextPC->isChecked())
        return "pc";
    return w.mnuContextCard->isChecked() ? "card" : "none";
}

// Writes each "Key=Value" of the list; a value of "<absent>" writes nothing.
void store(const QStringList& settings)
{
    // Splits at the first '=' only, so a value may itself contain '='. Each kept pair goes to the
    // "Settings" group of "Lumitap" in list order, so a test can leave a key out of the store
    // entirely.
    for (const QString& entry : settings) {
        const qsizetype eq = entry.indexOf('=');
        const QString value = entry.mid(eq + 1);
        if (value != "<absent>")
            WriteSetting("Lumitap", "Settings", entry.left(eq), value);
    }
}

} // namespace

// Each test builds a frmMain against fresh recording fakes, writes settings first when it needs
// them, then drives menu actions, closing or input and compares what the fakes and the journal
// recorded.
class FrmMainLifecycleTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in every init. window_ is reset in cleanup before the next init runs, so a window
    // never outlives the fakes its lock was attached through.
    std::unique_ptr<FakeServices> fakes_;
    std::unique_ptr<frmMain> window_;
    // One ordered log shared by the program-end callback ("end") and, in exitOrder, by the lock
    // ("lock"/"release") and the audio device ("stop"), so their relative order can be compared.
    QStringList journal_;

    // Builds the window without Load, so only construction-time state applies. The program-end
    // action is replaced with a journal entry, so a test sees when the window ends the program.
    frmMain& createWindow()
    {
        window_ = std::make_unique<frmMain>();
        window_->setProgramEnd([this] { journal_ << "end"; });
        return *window_;
    }

    // Load reads the stored settings, so any store() call must come before this for its values to
    // take effect.
    frmMain& loadWindow()
    {
        frmMain& w = createWindow();
        w.Load();
        return w;
    }

private slots:
    // The settings file is removed before the fakes are built, so every test starts from an empty
    // store. Platform is set to 0 so load() can show that Load itself sets it.
    void init()
    {
        QFile::remove(settingsFilePath());
        fakes_ = std::make_unique<FakeServices>();
        journal_.clear();
        Platform = 0;
    }
    void cleanup() { window_.reset(); }

    // Covers only what the constructor sets: title, red background, size, lock attachment, the
    // stopped timer and the menu. The audio items stay unchecked because Load has not run.
    void designAsTabled()
    {
        frmMain& w = createWindow();
        QCOMPARE(w.windowTitle(), QString("Lumitap 1.3"));
        QCOMPARE(backColor(w), kRed);
        // The size is given in twips at 1440 per inch. At 96 dpi, 3744 × 96 / 1440 = 249.6 rounds
        // to 250 and 2460 × 96 / 1440 = 164.
        QCOMPARE(w.size(), QSize(qRound(3744 * w.logicalDpiX() / 1440.0), qRound(2460 * w.logicalDpiY() / 1440.0)));
        // The lock is already attached to the window at construction, before Load.
        QCOMPARE(fakes_->lock->attached, &w);
        QVERIFY(!w.tmrWait.isActive());

        QCOMPARE(w.mnuContext->title(), QString("&Context"));
        QStringList items;
        for (const QAction* a : w.mnuContext->actions())
            items << (a->isSeparator() ? "-" : a->text() + (a->isCheckable() ? " [check]" : ""));
        QCOMPARE(items, (QStringList{"&PC Speaker Audio [check]", "&Sound Card Audio [check]", "-", "Key &Map",
                                     "&Settings", "&About Lumitap...", "&Exit"}));
        QCOMPARE(audioState(w), QString("none"));
    }

    // Rules the rows pin down. An absent or unreadable PCSpeaker counts as True, and True wins
    // over SoundCard, which is read only when PCSpeaker is False. Only a WinLock reading as 1
    // locks at load. The interval is TabDuration × 500 ms (4 gives 2000), and 0 or less gives 500.
    // 16711680 is 0xFF0000 yet shows blue, so the stored colour keeps red in the low byte and blue
    // in the high byte.
    void load_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("interval");

        QTest::newRow("First start with an empty store") << QStringList{} << "pc"
                                                         << "lock" << kRed << 500;
        QTest::newRow("Both audio keys True: PC speaker only")
            << QStringList{"PCSpeaker=True", "SoundCard=True"} << "pc"
            << "lock" << kRed << 500;
        QTest::newRow("Both audio keys False: all audio off")
            << QStringList{"PCSpeaker=False", "SoundCard=False"} << "none"
            << "lock" << kRed << 500;
        QTest::newRow("Sound card only") << QStringList{"PCSpeaker=False", "SoundCard=True"} << "card"
                                         << "lock" << kRed << 500;
        QTest::newRow("SoundCard is not taken while PCSpeaker is absent") << QStringList{"SoundCard=True"} << "pc"
                                                                          << "lock" << kRed << 500;
        QTest::newRow("An unreadable PCSpeaker reads as True") << QStringList{"PCSpeaker=maybe"} << "pc"
                                                               << "lock" << kRed << 500;
        QTest::newRow("An unreadable SoundCard reads as False")
            << QStringList{"PCSpeaker=False", "SoundCard=maybe"} << "none"
            << "lock" << kRed << 500;
        QTest::newRow("WinLock 0: no lock call at load") << QStringList{"WinLock=0"} << "pc"
                                                         << "" << kRed << 500;
        QTest::newRow("WinLock 2: no lock call at load") << QStringList{"WinLock=2"} << "pc"
                                                         << "" << kRed << 500;
        QTest::newRow("An unreadable WinLock reads as 1") << QStringList{"WinLock=on"} << "pc"
                                                          << "lock" << kRed << 500;
        QTest::newRow("NormalColor is the background") << QStringList{"NormalColor=16711680"} << "pc"
                                                       << "lock" << QColor(0, 0, 255) << 500;
        QTest::newRow("An unreadable NormalColor reads as red") << QStringList{"NormalColor=blue"} << "pc"
                                                                << "lock" << kRed << 500;
        QTest::newRow("TabDuration 4 is 2000 ms") << QStringList{"TabDuration=4"} << "pc"
                                                  << "lock" << kRed << 2000;
        QTest::newRow("TabDuration 0 gives 500 ms") << QStringList{"TabDuration=0"} << "pc"
                                                    << "lock" << kRed << 500;
        QTest::newRow("A negative TabDuration gives 500 ms") << QStringList{"TabDuration=-3"} << "pc"
                                                             << "lock" << kRed << 500;
        QTest::newRow("An unreadable TabDuration reads as 1") << QStringList{"TabDuration=long"} << "pc"
                                                              << "lock" << kRed << 500;
    }

    // Each row stores its settings, loads, then checks the audio items, the lock calls made during
    // Load, the background and the timer interval. Load sets Platform to 3 in every row, given
    // init left it at 0.
    void load()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, audio);
        QFETCH(QString, lock);
        QFETCH(QColor, color);
        QFETCH(int, interval);
        store(settings);
        frmMain& w = loadWindow();
        QCOMPARE(audioState(w), audio);
        QCOMPARE(lockCalls(*fakes_->lock), lock);
        QCOMPARE(backColor(w), color);
        QCOMPARE(w.tmrWait.interval(), interval);
        // Load sets the interval but never starts the timer.
        QVERIFY(!w.tmrWait.isActive());
        QCOMPARE(Platform, int16_t{3});
    }

    // The two items act as a three-way switch. Clicking the checked item turns all audio off, and
    // clicking the other moves the check. Both keys are written as "True"/"False" at the click.
    void audioItems_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("storedPC");
        QTest::addColumn<QString>("storedCard");

        QTest::newRow("PC on, PC clicked: all off") << "pc"
                                                    << "pc"
                                                    << "none"
                                                    << "False"
                                                    << "False";
        QTest::newRow("PC on, card clicked: card on") << "pc"
                                                      << "card"
                                                      << "card"
                                                      << "False"
                                                      << "True";
        QTest::newRow("Card on, PC clicked: PC on") << "card"
                                                    << "pc"
                                                    << "pc"
                                                    << "True"
                                                    << "False";
        QTest::newRow("Card on, card clicked: all off") << "card"
                                                        << "card"
                                                        << "none"
                                                        << "False"
                                                        << "False";
        QTest::newRow("All off, PC clicked: PC on") << "none"
                                                    << "pc"
                                                    << "pc"
                                                    << "True"
                                                    << "False";
        QTest::newRow("All off, card clicked: card on") << "none"
                                                        << "card"
                                                        << "card"
                                                        << "False"
                                                        << "True";
    }

    void audioItems()
    {
        QFETCH(QString, before);
        QFETCH(QString, item);
        QFETCH(QString, after);
        QFETCH(QString, storedPC);
        QFETCH(QString, storedCard);
        // "none" stores both keys as False. This avoids the absent-PCSpeaker default, which would
        // open as "pc".
        store({"PCSpeaker=" + QString(before == "pc" ? "True" : "False"),
               "SoundCard=" + QString(before == "card" ? "True" : "False")});
        frmMain& w = loadWindow();
        // Confirms the stored start state was loaded, so the click is the only change.
        QCOMPARE(audioState(w), before);

        (item == "pc" ? w.mnuContextPC : w.mnuContextCard)->trigger();

        QCOMPARE(audioState(w), after);
        // Read straight from the store: the click writes without any Settings dialog or OK.
        QCOMPARE(readSettingText(SettingKey::PCSpeaker), storedPC);
        QCOMPARE(readSettingText(SettingKey::SoundCard), storedCard);

        // Clicking the same item again switches it back.
        (item == "pc" ? w.mnuContextPC : w.mnuContextCard)->trigger();
        // A second click on the same item undoes the first. After "none" it turns the clicked item
        // on, and otherwise it turns all audio off. For example, card then card again gives
        // "none".
        const QString again = after == "none" ? item : "none";
        QCOMPARE(audioState(w), again);
    }

    void settingsSavedAreApplied_data()
    {
        QTest::addColumn<QString>("winLock");
        QTest::addColumn<QString>("lockAfter");

        QTest::newRow("WinLock 1 after OK locks") << "1"
                                                  << "lock";
        QTest::newRow("WinLock 0 after OK releases at once") << "0"
                                                             << "release";
    }

    // The fake dialog stands in for a user pressing OK: it writes new values and sets
    // SettingsSaved. The window must clear that flag before showing the dialog, so a stale true
    // cannot count as a save, and then re-read every key. In these values, SoundCard alone gives
    // "card", 65535 gives yellow and TabDuration 3 gives 1500 ms.
    void settingsSavedAreApplied()
    {
        QFETCH(QString, winLock);
        QFETCH(QString, lockAfter);
        frmMain& w = loadWindow();
        // Drops the lock call Load made, so only the dialog's effect is compared.
        fakes_->lock->calls.clear();
        QWidget* owner = nullptr;
        bool clearedBefore = false;
        w.setSettingsDialog([&](QWidget* o) {
            owner = o;
            clearedBefore = !SettingsSaved;
            store({"PCSpeaker=False", "SoundCard=True", "NormalColor=65535", "TabDuration=3", "WinLock=" + winLock});
            SettingsSaved = true;
        });
        // A stale true from before the dialog, which the window has to clear.
        SettingsSaved = true;

        w.mnuContextSettings->trigger();

        QCOMPARE(owner, &w);
        QVERIFY(clearedBefore);
        QCOMPARE(audioState(w), QString("card"));
        QCOMPARE(backColor(w), QColor(255, 255, 0));
        QCOMPARE(w.tmrWait.interval(), 1500);
        QCOMPARE(lockCalls(*fakes_->lock), lockAfter);
    }

    void keyMapItemOpensTheMapWhichTheWindowsKeysMark()
    {
        // No Load: key handling works on a window that was only constructed and shown.
        frmMain& w = createWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The A key: X and Wayland key code 38, input event code 30.
        // At desktop time `at`: a deliberate second tap comes 400 ms after the first.
        const auto send = [](QWidget* to, QEvent::Type type, ulong at) {
            QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, 38, 'a', 0);
            key.setTimestamp(at);
            QApplication::sendEvent(to, &key);
        };
        send(&w, QEvent::KeyPress, 1000);
        send(&w, QEvent::KeyRelease, 1080);
        // One short press and release marks key 30 as tried.
        QCOMPARE(w.keyMap().state(30), KeyState::Tried);

        w.mnuContextKeyMap->trigger();
        QVERIFY(w.keyMapWindow && w.keyMapWindow->isVisible());
        // While the map is open the lock hands keys to the map window, yet the presses still count
        // on the main window.
        QCOMPARE(fakes_->lock->keyPasser, w.keyMapWindow);
        QCOMPARE(w.keyMapWindow->lblCount->text(), QString("1 of 104 keys tried, 0 chattered, 0 stuck"));
        // A key typed while the map has the keyboard is the main window's.
        send(w.keyMapWindow, QEvent::KeyPress, 1480);
        // While the key is down KeyIsDown is -1 and the background turns green. On release it
        // returns to 0.
        QCOMPARE(w.keyState().KeyIsDown, int16_t{-1});
        QCOMPARE(backColor(w), QColor(0, 255, 0));
        send(w.keyMapWindow, QEvent::KeyRelease, 1560);
        QCOMPARE(w.keyState().KeyIsDown, int16_t{0});
        QCOMPARE(w.keyMap().presses(30), 2);
        // Polled because the label may update only after queued events run. The second press of a
        // key already tried adds no tried key, and at a 400 ms gap it counts as no chatter.
        QTRY_COMPARE(w.keyMapWindow->lblCount->text(), QString("1 of 104 keys tried, 0 chattered, 0 stuck"));
    }

    // The fake never sets SettingsSaved, and the window cleared it before showing the dialog, so
    // the values written meanwhile are not re-read. Audio, colour, interval and lock all keep
    // their loaded state.
    void settingsCancelledChangeNothing()
    {
        frmMain& w = loadWindow();
        fakes_->lock->calls.clear();
        w.setSettingsDialog([](QWidget*) {
            // Another program instance saved meanwhile: still nothing is read again.
            store({"PCSpeaker=False", "NormalColor=65535", "TabDuration=3", "WinLock=0"});
        });

        w.mnuContextSettings->trigger();

        QCOMPARE(audioState(w), QString("pc"));
        QCOMPARE(backColor(w), kRed);
        QCOMPARE(w.tmrWait.interval(), 500);
        QCOMPARE(lockCalls(*fakes_->lock), QString());
    }

    // Both audio keys are off, yet the About sound still reaches the audio device, and it does so
    // before the box appears: exactly one sound is recorded when the box's callback runs.
    void aboutPlaysItsSoundThenShowsTheBox()
    {
        store({"PCSpeaker=False", "SoundCard=False"});
        frmMain& w = loadWindow();
        size_t soundsWhenShown = 0;
        QWidget* owner = nullptr;
        w.setAboutDialog([&](QWidget* o) {
            owner = o;
            soundsWhenShown = fakes_->audio->images().size();
        });

        w.mnuContextAbout->trigger();

        QCOMPARE(owner, &w);
        QCOMPARE(soundsWhenShown, size_t{1});
        // The played image must match the "SOUNDS" resource numbered 999 byte for byte.
        const auto expected = platform::loadResource("SOUNDS", 999);
        QVERIFY(expected);
        QVERIFY(*fakes_->audio->images().at(0) == *expected);
    }

    // platformId is the fake version id, and the row names show that id 0 counts as platform 3.
    // Every order releases the lock first, stops audio next and ends the program last. Platform 1
    // adds a second stop for its tone control.
    void exitOrder_data()
    {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<QStringList>("order");

        const QStringList beep{"release", "stop", "end"};
        const QStringList toneControl{"release", "stop", "stop", "end"};
        QTest::newRow("Exit on platform 3") << 0 << false << beep;
        QTest::newRow("Closing the window on platform 3") << 0 << true << beep;
        QTest::newRow("Exit on platform 2") << 2 << false << beep;
        QTest::newRow("Exit on platform 1 closes the tone control") << 1 << false << toneControl;
        QTest::newRow("Closing the window on platform 1 closes the tone control") << 1 << true << toneControl;
    }

    // The journalling device replaces the services' audio device so its stop calls land in the
    // same journal as the lock and end entries. WinLock 0 keeps Load silent, so every entry comes
    // from exiting. The Exit item and closing the window must give the same order.
    void exitOrder()
    {
        QFETCH(int, platformId);
        QFETCH(bool, byClosing);
        QFETCH(QStringList, order);
        // Logs before delegating, so the journal entry precedes whatever the base stop does.
        struct JournalAudio : FakeAudioDevice
        {
            QStringList* journal = nullptr;
            void stop() override
            {
                *journal << "stop";
                FakeAudioDevice::stop();
            }
        };
        auto audio = std::make_unique<JournalAudio>();
        // journal_ is a member of the test object, so the pointer stays valid for the whole test.
        audio->journal = &journal_;
        platform::services().audio = std::move(audio);
        fakes_->version->id = static_cast<uint32_t>(platformId);
        fakes_->lock->onCall = [this](bool on) { journal_ << (on ? "lock" : "release"); };
        store({"WinLock=0"});
        frmMain& w = loadWindow();
        QVERIFY(journal_.isEmpty()); // WinLock 0: no lock call at load

        if (byClosing) {
            w.show();
            w.close();
        } else {
            w.mnuContextExit->trigger();
        }

        QCOMPARE(journal_, order);
    }

    // Load alone neither opens audio nor sets the icon. Both wait for the first exposure, and
    // later repaints and resizes must not repeat the open.
    void iconAndAudioComeOnceTheWindowIsDrawn()
    {
        frmMain& w = loadWindow();
        QCOMPARE(fakes_->audio->opens, 0);
        QVERIFY(w.windowIcon().availableSizes().isEmpty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Polled because the open can follow exposure through a queued event.
        QTRY_COMPARE(fakes_->audio->opens, 1);
        const QList<QSize> sizes = w.windowIcon().availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        w.repaint();
        w.resize(400, 300);
        // Lets pending events run, so a second open caused by the repaint or resize would be
        // counted.
        QTest::qWait(50);
        QCOMPARE(fakes_->audio->opens, 1);
        // Opening the device makes no playback calls.
        QVERIFY(fakes_->audio->calls.empty());
    }

    // Label1 must track the client rectangle through growing, shrinking and maximizing. Maximizing
    // is applied by the window system later, hence the polled check.
    void labelCoversTheClientAreaAtEverySize()
    {
        frmMain& w = loadWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Label1->toolTip(), QString("Right-click for menu"));
        QVERIFY(!w.Label1->autoFillBackground());
        QCOMPARE(w.Label1->text(), QString());
        for (const QSize size : {QSize(250, 164), QSize(800, 600), QSize(120, 90)}) {
            w.resize(size);
            QCOMPARE(w.Label1->geometry(), w.rect());
        }
        w.showMaximized();
        QTRY_COMPARE(w.Label1->geometry(), w.rect());
    }

    // Left and middle clicks must leave the menu closed. The right click pops it at the click
    // point mapped to global coordinates.
    void onlyTheRightButtonOpensTheMenu()
    {
        frmMain& w = loadWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint at(30, 40);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
            QTest::mouseClick(w.Label1, button, {}, at);
            QVERIFY(!w.mnuContext->isVisible());
        }
        QTest::mouseClick(w.Label1, Qt::RightButton, {}, at);
        QTRY_VERIFY(w.mnuContext->isVisible());
        QCOMPARE(w.mnuContext->pos(), w.mapToGlobal(at));
        // Hidden so the open popup does not linger into cleanup.
        w.mnuContext->hide();
    }
};

LUMITAP_ISOLATED_TEST_MAIN(FrmMainLifecycleTest)
#include "frmmain_lifecycle_test.moc"
