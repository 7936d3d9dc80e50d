/*
 * Drives the settings dialog and the About box with keys alone, under fake audio, registry, shell
 * and system-dialog services installed before each test. open picks a dialog and its sound mode
 * through settings written beforehand. tabStops lists the controls Tab should reach, and walk
 * records the order in which Tab or Shift+Tab actually visits them. Other tests press Alt with
 * caption letters and check where the focus goes and that button keys fire. A final test checks
 * that each named focusable control can be reached by an access key.
 */
#include "about/frmabout.h"
#include "core/programwide.h"
#include "fakes/fakeaudiodevice.h"
#include "fakes/fakeregistry.h"
#include "fakes/fakesettingssounds.h"
#include "fakes/fakeshell.h"
#include "fakes/fakesystemdialogs.h"
#include "platform/services.h"
#include "settings/colorbox.h"
#include "settings/frmsettings.h"
#include "settings/settingsstore.h"
#include "widgets/isolatedmain.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <memory>

// Both dialogs used from the keyboard alone: Tab and Shift+Tab visit every
// control, and the access keys of the captions land on their controls.
class DialogKeyboardTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> owner_; // the window the dialogs open over
    // Records the sounds the settings dialog asks to play; init empties it.
    FakeSettingsSounds sounds_;
    std::unique_ptr<QDialog> dialog_;
    // audio_ and shell_ point into fakes owned by platform::services(), and they stay valid until
    // the next init replaces them.
    FakeAudioDevice* audio_ = nullptr;
    FakeShell* shell_ = nullptr;

    // "settings:0" and "settings:1" open the settings dialog in PC speaker or
    // sound card mode, "about" the About box.
    QDialog& open(const QString& which)
    {
        if (which.startsWith("settings")) {
            const bool card = which.endsWith('1');
            // The mode is set only through the settings store, and it is written before the dialog
            // is made.
            WriteSetting("Lumitap", "Settings", "PCSpeaker", card ? "False" : "True");
            WriteSetting("Lumitap", "Settings", "SoundCard", card ? "True" : "False");
            // Assigning dialog_ destroys any dialog already open, so one test may call open twice.
            dialog_ = std::make_unique<frmSettings>(owner_.get(), sounds_);
        } else {
            dialog_ = std::make_unique<frmAbout>(owner_.get());
        }
        dialog_->show();
        // Key clicks are only delivered sensibly to the active window, so the test stops here
        // rather than reading the wrong focus later.
        if (!QTest::qWaitForWindowActive(dialog_.get()))
            qFatal("the dialog did not become active");
        return *dialog_;
    }

    QWidget* control(const QString& name)
    {
        auto* widget = dialog_->findChild<QWidget*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    static QString focusName()
    {
        // "(none)" keeps comparisons readable when no widget has the focus.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("(none)");
    }

    // The controls that Tab is meant to stop at: every enabled control that
    // takes the focus, with an option group counted at its selected button.
    static QStringList tabStops(QDialog& dialog)
    {
        QStringList stops;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // Hidden, disabled or click-only widgets are not tab stops.
            if (!w->isVisibleTo(&dialog) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            // Only the checked option counts, since Tab enters an option group at its selected
            // button.
            if (auto* option = qobject_cast<QRadioButton*>(w); option && !option->isChecked())
                continue;
            if (w->objectName().isEmpty() || w->parentWidget()->focusProxy() == w)
                continue; // parts of a compound control
            stops << w->objectName();
        }
        // Sorted so it can be compared as a set with walk's names, which come in visiting order.
        stops.sort();
        return stops;
    }

    // Presses Tab (or Shift+Tab) until the focus comes back; the names in visiting order.
    static QStringList walk(bool forward)
    {
        QWidget* start = QApplication::focusWidget();
        QStringList order{start->objectName()};
        // The 100-press cap ends a cycle that never returns to the start, adding a marker entry
        // instead of hanging.
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (QApplication::focusWidget() == start)
                return order;
            order << focusName();
        }
        return order << "(no way back to the start)";
    }

private slots:
    void init()
    {
        // Removing the settings file makes each test start from the defaults.
        QFile::remove(settingsFilePath());
        auto audio = std::make_unique<FakeAudioDevice>();
        audio_ = audio.get();
        // Each service is replaced per test, which destroys the previous test's fakes.
        platform::services().audio = std::move(audio);
        platform::services().dialogs = std::make_unique<FakeSystemDialogs>();
        platform::services().registry = std::make_unique<FakeRegistry>();
        auto shell = std::make_unique<FakeShell>();
        shell_ = shell.get();
        platform::services().shell = std::move(shell);
        owner_ = std::make_unique<QWidget>();
        sounds_.played.clear();
        Platform = 2;
    }
    void cleanup()
    {
        // The dialog goes first. It is a child of owner_, so destroying owner_ first would delete
        // it while dialog_ still owns it.
        dialog_.reset();
        owner_.reset();
    }

    void tabAndShiftTabVisitEveryControlInOppositeOrders_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the settings dialog in PC speaker mode") << "settings:0";
        QTest::newRow("the settings dialog in sound card mode") << "settings:1";
        QTest::newRow("the About box") << "about";
    }
    void tabAndShiftTabVisitEveryControlInOppositeOrders()
    {
        QFETCH(QString, dialog);
        QDialog& shown = open(dialog);
        const QStringList forward = walk(true);
        QStringList visited = forward;
        visited.sort();
        // The forward list holds the start plus every control reached, so the sorted list equals
        // the tab stops only if each is visited exactly once.
        QCOMPARE(visited, tabStops(shown));

        QStringList backward = walk(false);
        // Both walks begin at the same control, so reversing the rest of the backward walk must
        // give the forward order. For example, A,C,B becomes A,B,C.
        std::reverse(backward.begin() + 1, backward.end());
        QCOMPARE(backward, forward);
    }

    void accessKeysLandOnTheirControls_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QStringList>("focus");
        QTest::newRow("Alt+R moves to the selected normal colour")
            << "settings:0" << QChar('r') << QStringList{"chkNormalColor3"};
        QTest::newRow("Alt+H moves to the selected highlight colour")
            << "settings:0" << QChar('h') << QStringList{"chkHighColor6"};
        // Repeated presses of a shared key cycle between its owners without pressing OK, which the
        // check that the dialog is still visible confirms.
        QTest::newRow("Alt+O, shared by Off and OK, moves to each in turn")
            << "settings:0" << QChar('o') << QStringList{"optAudio2", "cmdOK", "optAudio2"};
    }
    void accessKeysLandOnTheirControls()
    {
        QFETCH(QString, dialog);
        QFETCH(QChar, key);
        QFETCH(QStringList, focus);
        QDialog& shown = open(dialog);
        for (const QString& expected : focus) {
            QTest::keyClick(&shown, key.toLatin1(), Qt::AltModifier);
            QCOMPARE(focusName(), expected);
        }
        QVERIFY(shown.isVisible());
    }

    void accessKeysOfButtonsPressThem()
    {
        // QTRY waits because the sound may be played after the key event returns. Only the first
        // five characters of the played name are compared.
        QTest::keyClick(&open("settings:0"), 't', Qt::AltModifier);
        QTRY_COMPARE(sounds_.played.size(), std::size_t(1));
        QCOMPARE(sounds_.played.front().substr(0, 5), std::string("NtSpk"));

        // open("about") replaces the settings dialog. Alt+S must either start a program or show a
        // message through the fake shell, and exactly one of the two must happen.
        QTest::keyClick(&open("about"), 's', Qt::AltModifier);
        QTRY_COMPARE(shell_->messages.size() + shell_->startAttempts.size(), std::size_t(1));
    }

    void everyControlHasAnAccessKey_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("exceptions");
        QTest::newRow("in the settings dialog") << "settings:1" << QStringList{};
        // OK answers Enter and Esc; the help text has no caption.
        QTest::newRow("in the About box") << "about" << QStringList{"cmdOK", "Text1"};
    }
    void everyControlHasAnAccessKey()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, exceptions);
        QDialog& shown = open(dialog);
        // QKeySequence::mnemonic gives the Alt sequence for a caption with an &-marked letter, or
        // an empty sequence otherwise.
        const auto hasMnemonic = [](const QString& text) { return !QKeySequence::mnemonic(text).isEmpty(); };
        for (QWidget* w : shown.findChildren<QWidget*>()) {
            // Unlike tabStops, this filter keeps hidden, disabled and unchecked controls, so they
            // need access keys too.
            if (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() ||
                w->parentWidget()->focusProxy() == w || exceptions.contains(w->objectName()))
                continue;
            bool reachable = false;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                reachable = hasMnemonic(button->text());
            // A control without its own caption is still reachable through a label whose buddy it
            // is.
            for (QLabel* label : shown.findChildren<QLabel*>())
                reachable = reachable || (label->buddy() == w && hasMnemonic(label->text()));
            // A ColorBox inside a group box counts as reachable through the access key in the
            // group's title.
            if (auto* frame = qobject_cast<QGroupBox*>(w->parentWidget()); frame && qobject_cast<ColorBox*>(w))
                reachable = reachable || hasMnemonic(frame->title());
            QVERIFY2(reachable, qPrintable(w->objectName()));
        }
    }
};

LUMITAP_ISOLATED_TEST_MAIN(DialogKeyboardTest)

#include "dialogkeyboard_test.moc"
