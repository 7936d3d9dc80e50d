/*
 * Drives the key map window over a KeyMap that each test fills with timed press and release
 * events, with the layout labels and save dialogs replaced by fakes that init installs before
 * every slot. Each slot builds its own KeyMap, a KeyOwner that receives the keys the window passes
 * on, and a frmKeyMap bound to both and to the shared clock. It then checks what the window shows:
 * fill colours and frames grabbed from the keyboard view, label texts, tooltips, and the files
 * written on save. Two pixel helpers measure dark pixels along a key's left edge to tell a solid
 * frame from a dashed one, and tap feeds one press and its release.
 */
#include "fakes/fakekeylabels.h"
#include "fakes/fakesystemdialogs.h"
#include "keymap/frmkeymap.h"
#include "keymap/keyboardview.h"
#include "platform/services.h"
#include "widgets/isolatedmain.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// Physical key numbers passed to KeyMap and keyRect. The names match the captions the window is
// expected to give them, as the tooltip text "D:" and the rollover text "Q phantom" show.
constexpr PhysicalKey kQ = 16;
constexpr PhysicalKey kA = 30;
constexpr PhysicalKey kS = 31;
constexpr PhysicalKey kD = 32;
constexpr PhysicalKey kF = 33;
constexpr PhysicalKey kMute = 113;

// Records the key events that reach it.
class KeyOwner : public QWidget
{
public:
    // Type and Qt key code of each key event, in the order they arrived. Tests compare the whole
    // list, so an extra or a missing event fails.
    QList<std::pair<QEvent::Type, int>> keys;

protected:
    bool event(QEvent* event) override
    {
        // Both key event types are taken here and return true, so QWidget's own handling never
        // sees them and the list holds exactly what reached the owner.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            keys.append({event->type(), static_cast<QKeyEvent*>(event)->key()});
            return true;
        }
        return QWidget::event(event);
    }
};

// Dark pixels of the frame drawn around a key's cap, in the strip of the gap along its left edge.
int framePixels(const KeyboardView& view, const QImage& picture, PhysicalKey key)
{
    // Scans the full height of the key's cell but only the first two logical pixels from its left
    // edge. Cell coordinates are multiplied by the device pixel ratio because the grabbed image is
    // in device pixels. A key with no frame gives 0.
    const QRectF cell = view.keyRect(key);
    const double ratio = view.devicePixelRatioF();
    int black = 0;
    for (int y = qRound(cell.top() * ratio); y < qRound(cell.bottom() * ratio); ++y) {
        for (int x = qRound(cell.left() * ratio); x < qRound((cell.left() + 2) * ratio); ++x)
            black += picture.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    }
    return black;
}

// The share of dark pixels down the middle of the frame's left side, away from its corners: 1 for a solid line.
double frameDarkShare(const KeyboardView& view, const QImage& picture, PhysicalKey key)
{
    // Samples a single column one logical pixel inside the left edge, over the middle 60% of the
    // cell's height, so that corners don't count. A dashed frame lands between the solid 1 and the
    // empty 0.
    const QRectF cell = view.keyRect(key);
    const double ratio = view.devicePixelRatioF();
    const int x = qRound((cell.left() + 1) * ratio);
    int dark = 0;
    int rows = 0;
    for (int y = qRound((cell.top() + 0.2 * cell.height()) * ratio);
         y < qRound((cell.bottom() - 0.2 * cell.height()) * ratio); ++y, ++rows)
        dark += picture.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    // An empty cell yields no rows, and returning 0 then avoids dividing by zero.
    return rows ? static_cast<double>(dark) / rows : 0;
}

// Two keyboards, the first of them the one that sent the most keys.
class TwoKeyboards : public platform::KeyboardNames
{
public:
    // The names come back in this order. The JSON test expects the first one under "keyboard" and
    // passes it to report() for the text file.
    std::vector<std::string> keyboards() const override { return {"Cherry USB Keyboard", "Laptop Keyboard"}; }
};

// Feeds a press at time at and its release held ms later. With the default of 50, tap(kD, 2000)
// presses at 2000 and releases at 2050, so a tap at 2055 starts 5 ms after that release.
void tap(KeyMap& keys, PhysicalKey key, uint32_t at, uint32_t held = 50)
{
    keys.keyEvent({key, true, false, at}, 0);
    keys.keyEvent({key, false, false, at + held}, 0);
}

} // namespace

// The key map window over a map fed by the test, with fake layout and dialogs.
class FrmKeyMapTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every slot. It installs fresh fakes in the process-wide services and keeps typed
    // pointers to them, which stay valid while the services own them. The keyboard names service
    // is cleared, so only a test that sets one sees any names.
    void init()
    {
        platform::services().keyLabels = std::make_unique<FakeKeyLabels>();
        // The static_cast holds because the object was made as a FakeKeyLabels on the line above.
        labels_ = static_cast<FakeKeyLabels*>(platform::services().keyLabels.get());
        platform::services().dialogs = std::make_unique<FakeSystemDialogs>();
        dialogs_ = static_cast<FakeSystemDialogs*>(platform::services().dialogs.get());
        platform::services().keyboardNames.reset();
        // Restarted for each test; every window in this file gets this clock as its time source.
        clock_.start();
    }

    // Each state is checked by sampling the grabbed view 0.11 key widths in from a key's left edge
    // and half a key width down, then comparing the pixel with the fill the view reports for that
    // state.
    void eachStateIsDrawnInItsFillAndCounted()
    {
        KeyMap keys;
        KeyOwner owner;
        tap(keys, kA, 1000);
        tap(keys, kD, 2000);
        tap(keys, kD, 2055); // 5 ms after its release: chatter
        tap(keys, kMute, 3000);
        // The first event came at program time 0: desktop time 4000 is program time 3000.
        keys.keyEvent({kF, true, false, 4000}, 0);
        // S is pressed at desktop 8000, which is program time 7000. The tick lands exactly
        // kStuckMs after F's press at program time 3000. The expected list below has F stuck and S
        // still held.
        keys.keyEvent({kS, true, false, 8000}, 0);
        keys.tick(3000 + kStuckMs);

        // The window is built after the events, so it must show the map's existing state rather
        // than only changes it is told about.
        frmKeyMap map(keys, clock_, &owner);
        map.resize(900, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // The grab is in device pixels, which is why the sample point is multiplied by the ratio.
        const QImage picture = map.picKeyboard->grab().toImage();
        const std::pair<PhysicalKey, KeyState> expected[] = {{kA, KeyState::Tried},    {kS, KeyState::Held},
                                                             {kD, KeyState::Chatter},  {kF, KeyState::Stuck},
                                                             {kQ, KeyState::NotTried}, {kMute, KeyState::Tried}};
        // One key's width is the unit for the sample offsets, so the sample points scale with the
        // window size.
        const double unit = map.picKeyboard->keyRect(kQ).width();
        for (const auto& [key, state] : expected) {
            const QRectF cell = map.picKeyboard->keyRect(key);
            // An empty rect means the board has no cell for that key, for example Mute if the
            // board left it out.
            QVERIFY2(!cell.isEmpty(), qPrintable(QStringLiteral("key %1 is not drawn").arg(key)));
            const QPoint sample =
                (cell.topLeft() + QPointF(0.11 * unit, 0.5 * unit)).toPoint() * map.picKeyboard->devicePixelRatioF();
            QCOMPARE(picture.pixelColor(sample), KeyboardView::fillOf(state));
        }
        // 104 is the key count of the ANSI board the JSON test reports as the default. The JIS
        // board later shows 109.
        QCOMPARE(map.lblCount->text(), QStringLiteral("4 of 104 keys tried, 1 chattered, 1 stuck"));
    }

    void theHeldAndLastKeyLinesFollowEveryPressAndRelease()
    {
        KeyMap keys;
        KeyOwner owner;
        frmKeyMap map(keys, clock_, &owner);
        map.show();
        QCOMPARE(map.lblHeld->text(), QStringLiteral("Held now: 0 keys, most at once: 0"));
        QCOMPARE(map.lblLastKey->text(), QStringLiteral("Last key: none yet"));
        // keysChanged is called only when keyEvent returns true, which is the contract the window
        // follows. The last two fields are the key code and the virtual-key code shown in the
        // last-key line.
        const auto feed = [&](PhysicalKey key, bool press, uint32_t at, uint32_t code, int vk) {
            if (keys.keyEvent({key, press, false, at, code, vk}, 0))
                map.keysChanged();
        };
        feed(kA, true, 10, 38, 65);
        feed(kS, true, 20, 39, 83);
        // Key 42 is expected to be named "Shift (left)" in the last-key line.
        feed(42, true, 30, 50, 16);
        QCOMPARE(map.lblHeld->text(), QStringLiteral("Held now: 3 keys, most at once: 3"));
        QCOMPARE(map.lblLastKey->text(), QStringLiteral("Last key: Shift (left), key code 50, virtual-key code 16"));
        feed(kS, false, 40, 39, 83);
        feed(kA, false, 50, 38, 65);
        // The count is singular, "1 key", while the peak of 3 is kept after the releases.
        QCOMPARE(map.lblHeld->text(), QStringLiteral("Held now: 1 key, most at once: 3"));
        // keyboardLost releases Shift, the one key still down. Held now falls to 0, but the peak
        // and the last key line stay as they were.
        if (keys.keyboardLost())
            map.keysChanged();
        QCOMPARE(map.lblHeld->text(), QStringLiteral("Held now: 0 keys, most at once: 3"));
        QCOMPARE(map.lblLastKey->text(), QStringLiteral("Last key: Shift (left), key code 50, virtual-key code 16"));
    }

    void aKeysHoverTextGivesItsChatterAdvice()
    {
        KeyMap keys;
        KeyOwner owner;
        // D's release comes at 1050 and the next press at 1058, which is an 8 ms bounce. The next
        // release is at 1108 and the following press at 1168, a 60 ms re-press. The expected
        // advice is a 10 ms threshold.
        tap(keys, kD, 1000);
        tap(keys, kD, 1058); // 8 ms after its release: a bounce
        tap(keys, kD, 1168); // 60 ms after: deliberate
        frmKeyMap map(keys, clock_, &owner);
        map.resize(900, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QPoint at = map.picKeyboard->keyRect(kD).center().toPoint();
        // The help event is sent straight to the view at D's centre, so the tooltip appears
        // without waiting for a hover delay.
        QHelpEvent help(QEvent::ToolTip, at, map.picKeyboard->mapToGlobal(at));
        QCoreApplication::sendEvent(map.picKeyboard, &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("D: 3 presses; 1 bounce, 8 ms; fastest deliberate re-press 60 ms; "
                                                  "suggested threshold 10 ms\nkey code 0, no virtual-key code"));
    }

    void fillsTellStatesApartWithoutHueAlone()
    {
        // Lightness alone tells not tried, tried, held and stuck apart; chatter adds its stripes.
        const KeyState states[] = {KeyState::NotTried, KeyState::Tried, KeyState::Held, KeyState::Stuck};
        // Each pair of the four states is checked once (j > i), and their fills must differ in
        // lightness by at least 20.
        for (size_t i = 0; i < std::size(states); ++i) {
            for (size_t j = i + 1; j < std::size(states); ++j) {
                const int a = KeyboardView::fillOf(states[i]).lightness();
                const int b = KeyboardView::fillOf(states[j]).lightness();
                QVERIFY2(std::abs(a - b) >= 20, qPrintable(QStringLiteral("states %1 and %2").arg(i).arg(j)));
            }
        }
    }

    void keysTypedInTheMapGoToTheOwnerAndTheControlsNeverTakeThem()
    {
        KeyMap keys;
        KeyOwner owner;
        frmKeyMap map(keys, clock_, &owner);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // Every child widget except a QMenu must refuse focus. Otherwise a button could take Space
        // or Tab instead of the owner.
        for (QWidget* control : map.findChildren<QWidget*>()) {
            if (!qobject_cast<QMenu*>(control))
                QCOMPARE(control->focusPolicy(), Qt::NoFocus);
        }
        // Space would press a focused button and Tab would move focus, so these two keys show
        // whether any control takes them.
        QTest::keyClick(&map, Qt::Key_Space);
        QTest::keyClick(&map, Qt::Key_Tab);
        const QList<std::pair<QEvent::Type, int>> expected = {{QEvent::KeyPress, Qt::Key_Space},
                                                              {QEvent::KeyRelease, Qt::Key_Space},
                                                              {QEvent::KeyPress, Qt::Key_Tab},
                                                              {QEvent::KeyRelease, Qt::Key_Tab}};
        QCOMPARE(owner.keys, expected);
    }

    // Runs the reset test twice: once through the button, once through the menu action.
    void resetFromTheButtonOrTheMenuClearsTheMap_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("the Reset button") << false;
        QTest::newRow("the menu's Reset item") << true;
    }

    void resetFromTheButtonOrTheMenuClearsTheMap()
    {
        QFETCH(bool, fromMenu);
        KeyMap keys;
        KeyOwner owner;
        tap(keys, kA, 1000);
        frmKeyMap map(keys, clock_, &owner);
        map.show();
        QCOMPARE(map.lblCount->text(), QStringLiteral("1 of 104 keys tried, 0 chattered, 0 stuck"));
        // trigger() fires the action directly, without opening the menu.
        if (fromMenu)
            map.mnuMapReset->trigger();
        else
            QTest::mouseClick(map.cmdReset, Qt::LeftButton);
        QCOMPARE(keys.state(kA), KeyState::NotTried);
        QCOMPARE(map.lblCount->text(), QStringLiteral("0 of 104 keys tried, 0 chattered, 0 stuck"));
        // The menu item keeps its & mnemonic marker before "Reset".
        QVERIFY(map.mnuMapReset->text().contains(QLatin1String("&Reset")));
    }

    void theLayoutGivesCaptionsAndBoardAndASwitchRelabels()
    {
        KeyMap keys;
        KeyOwner owner;
        // The fake French layout swaps the Q and A captions. applyLayout reads it once and is
        // expected to choose the ISO board.
        labels_->layout = {"French", {{kQ, "A"}, {kA, "Q"}}};
        frmKeyMap::applyLayout(keys);
        QCOMPARE(keys.board(), Board::Iso);
        QCOMPARE(keys.caption(kQ), std::string("A"));
        frmKeyMap map(keys, clock_, &owner);
        map.show();
        // The combo box order is 0 ANSI, 1 ISO, 2 JIS, as the indices checked in this test show.
        QCOMPARE(map.cmbBoard->currentIndex(), 1);

        map.tmrLayout_Timer();
        // When the fake layout is unchanged, the timer tick makes no new read, so the fake's count
        // stays at 1.
        QCOMPARE(labels_->reads, 1); // no change, no new read
        labels_->switchTo({"Japanese", {{kQ, "Q"}, {kA, "A"}}});
        // After the fake switches to Japanese, the next tick rereads the layout, moves to the JIS
        // board, restores the captions and recounts the keys.
        map.tmrLayout_Timer();
        QCOMPARE(keys.board(), Board::Jis);
        QCOMPARE(keys.caption(kQ), std::string("Q"));
        QCOMPARE(map.cmbBoard->currentIndex(), 2);
        QCOMPARE(map.lblCount->text(), QStringLiteral("0 of 109 keys tried, 0 chattered, 0 stuck"));

        map.cmbBoard->setCurrentIndex(0);
        // The handler is called directly after the index changes; with index 0 it selects the ANSI
        // board.
        map.cmbBoard_Click();
        QCOMPARE(keys.board(), Board::Ansi);
    }

    void saveReportWritesWhatTheMapShows()
    {
        KeyMap keys;
        KeyOwner owner;
        tap(keys, kA, 1000);
        frmKeyMap map(keys, clock_, &owner);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("keys.txt"));
        // The fake dialog hands back this path as the user's choice.
        dialogs_->userPicks(path.toStdString());
        map.cmdSave_Click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file must equal report() byte for byte, and exactly one save dialog must be
        // recorded.
        QCOMPARE(file.readAll().toStdString(), keys.report());
        QCOMPARE(dialogs_->saveRecords.size(), size_t(1));

        dialogs_->userCancels();
        // The file is removed first, so its absence after a cancelled save shows that nothing was
        // written.
        QFile::remove(path);
        map.mnuMapSave->trigger();
        QVERIFY(!QFile::exists(path));
    }

    void aReportNamedJsonIsOneObjectForScripts()
    {
        KeyMap keys;
        KeyOwner owner;
        tap(keys, kD, 1000);
        tap(keys, kD, 1058); // 8 ms after its release: a bounce
        // The rollover test's first set is the home row. A and S from that set arrive, while Q,
        // which is outside the set, counts as a phantom.
        keys.rolloverTest().start();
        keys.keyEvent({kA, true, false, 3000}, 0);
        keys.keyEvent({kS, true, false, 3010}, 0);
        keys.keyEvent({kQ, true, false, 3020}, 0); // no key of the home row: a phantom
        keys.rolloverTest().stop();
        // Set before the window is built; the first name ends up in the report.
        platform::services().keyboardNames = std::make_unique<TwoKeyboards>();
        frmKeyMap map(keys, clock_, &owner);
        QTemporaryDir folder;
        // The extension is in upper case, yet the report is still expected as JSON.
        const QString path = folder.filePath(QStringLiteral("keys.JSON"));
        dialogs_->userPicks(path.toStdString());
        map.cmdSave_Click();
        QVERIFY(dialogs_->saveRecords.back().filter.find("JSON Files (*.json)") != std::string::npos);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(file.readAll(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(report.value("board").toString(), QStringLiteral("ANSI"));
        QCOMPARE(report.value("keyboard").toString(), QStringLiteral("Cherry USB Keyboard"));
        // Four keys were tried: D, A, S and Q.
        QCOMPARE(report.value("tried").toInt(), 4);
        // A, S and Q are never released, so all three are down together.
        QCOMPARE(report.value("most_held_at_once").toInt(), 3);
        const QJsonArray all = report.value("keys").toArray();
        // Every key of the ANSI board appears, tried or not.
        QCOMPARE(all.size(), 104);
        QJsonObject d;
        // D is found by its physical number. If it is absent, d stays empty and the checks below
        // fail.
        for (const QJsonValue& key : all) {
            if (key.toObject().value("key").toInt() == kD)
                d = key.toObject();
        }
        QCOMPARE(d.value("state").toString(), QStringLiteral("chatter"));
        QCOMPARE(d.value("presses").toInt(), 2);
        QCOMPARE(d.value("longest_bounce_ms").toInt(), 8);
        // The 8 ms bounce gives a suggested threshold of 10 ms, and the board-wide advice repeats
        // it.
        QCOMPARE(d.value("suggested_threshold_ms").toInt(), 10);
        QCOMPARE(report.value("advice").toObject().value("threshold_ms").toInt(), 10);
        const QJsonObject rollover = report.value("rollover").toObject();
        QCOMPARE(rollover.value("grade").toString(),
                 QStringLiteral("Less than 8-key rollover: 8 keys: D, F, J, K, L, ; blocked, Q phantom; no smaller set "
                                "was tried"));
        const QJsonObject home = rollover.value("sets").toArray().at(0).toObject();
        // Of the home row's eight keys, only A and S arrived.
        QCOMPARE(home.value("arrived").toArray().size(), 2);
        QCOMPARE(home.value("phantom").toArray().at(0).toObject().value("name").toString(), QStringLiteral("Q"));

        // Any other name gets the text.
        const QString text = folder.filePath(QStringLiteral("keys.txt"));
        dialogs_->userPicks(text.toStdString());
        map.cmdSave_Click();
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::ReadOnly));
        // For a .txt name the text report is written, now with the first keyboard's name passed
        // in.
        QCOMPARE(textFile.readAll().toStdString(), keys.report("Cherry USB Keyboard"));
    }

    void theMenusSaveWritesTheMapAsItWasWhenTheMenuOpened()
    {
        KeyMap keys;
        KeyOwner owner;
        // A and S are pressed and never released, so two keys are held when the context menu
        // opens.
        keys.keyEvent({kA, true, false, 10, 38, 65}, 0);
        keys.keyEvent({kS, true, false, 20, 39, 83}, 0);
        frmKeyMap map(keys, clock_, &owner);
        map.show();
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10), map.mapToGlobal(QPoint(10, 10)));
        // Opening the menu is expected to fix the map as it stands. The menu's Save writes that
        // state even though keyboardLost below releases both keys.
        QCoreApplication::sendEvent(&map, &open);
        // The menu takes the keyboard: the keys held are let go.
        keys.keyboardLost();
        map.mnuMap->hide();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("keys.txt"));
        dialogs_->userPicks(path.toStdString());
        map.mnuMapSave->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains("\nHeld now: 2 keys, most at once: 2.\n"), "the keys held when it opened");
        // The button saves the map as it is now.
        file.close();
        QFile::remove(path);
        dialogs_->userPicks(path.toStdString());
        // The button writes the current map: held now is 0 and the peak stays 2.
        map.cmdSave_Click();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\nHeld now: 0 keys, most at once: 2.\n"));
    }

    // Runs the rollover test twice: once through the button, once through the menu action.
    void theRolloverTestOutlinesTheSetUnderWayAndGivesItsResult_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("the Rollover Test button") << false;
        QTest::newRow("the menu's Rollover Test item") << true;
    }

    void theRolloverTestOutlinesTheSetUnderWayAndGivesItsResult()
    {
        QFETCH(bool, fromMenu);
        KeyMap keys;
        KeyOwner owner;
        frmKeyMap map(keys, clock_, &owner);
        map.resize(900, 500);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QVERIFY(map.lblRollover->text().startsWith(QStringLiteral("Rollover Test... asks you to hold")));
        // Flushes posted layout events, so the board's geometry read next is settled.
        QCoreApplication::sendPostedEvents();
        const QRect board = map.picKeyboard->geometry();
        QVERIFY(map.cmdNext->isHidden());
        QCOMPARE(map.cmdRollover->text(), QStringLiteral("Rollover Test..."));
        QCOMPARE(map.mnuMapRollover->text().remove(QLatin1Char('&')), QStringLiteral("Rollover Test..."));
        // A key has no frame before the test starts.
        QCOMPARE(framePixels(*map.picKeyboard, map.picKeyboard->grab().toImage(), kA), 0);
        if (fromMenu)
            map.mnuMapRollover->trigger();
        else
            QTest::mouseClick(map.cmdRollover, Qt::LeftButton);
        QVERIFY(map.cmdNext->isVisible());
        // The start control is disabled while a test runs.
        QVERIFY(!map.cmdRollover->isEnabled());
        QVERIFY(map.lblRollover->text().startsWith(
            QStringLiteral("Set 1 of 11, Home row, 8 keys: hold A S D F J K L ; together")));

        // The home row outlined, a key of no set not.
        QCoreApplication::sendPostedEvents();
        // Showing the Next button and the longer label must not move the board.
        QCOMPARE(map.picKeyboard->geometry(), board); // the board keeps its place
        const QImage picture = map.picKeyboard->grab().toImage();
        QVERIFY2(framePixels(*map.picKeyboard, picture, kA) > 5, "A is outlined");
        // Dashed, unlike the solid frame of a held key.
        const double share = frameDarkShare(*map.picKeyboard, picture, kA);
        // Strictly between 0.3 and 0.85 means dashes, neither a solid frame nor none.
        QVERIFY2(share > 0.3 && share < 0.85, qPrintable(QStringLiteral("dark share %1").arg(share)));
        QCOMPARE(framePixels(*map.picKeyboard, picture, kQ), 0);

        // The physical numbers of A S D F J K L ; in the order the label names them, starting with
        // kA and kS.
        const PhysicalKey home[] = {30, 31, 32, 33, 36, 37, 38, 39};
        // Each press comes 20 ms after the one before: 1020, 1040, and so on up to 1160. The
        // releases continue from 1180.
        uint32_t at = 1000;
        for (const PhysicalKey key : home) {
            if (keys.keyEvent({key, true, false, at += 20}, 0))
                map.keysChanged();
        }
        QVERIFY2(map.lblRollover->text().endsWith(QStringLiteral("Held: 8 of 8, most together: 8")),
                 qPrintable(map.lblRollover->text()));
        // The releases are fed without keysChanged; the Next click still moves to the second set.
        for (const PhysicalKey key : home)
            keys.keyEvent({key, false, false, at += 20}, 0);
        QTest::mouseClick(map.cmdNext, Qt::LeftButton);
        QVERIFY(map.lblRollover->text().startsWith(QStringLiteral("Set 2 of 11, Gaming set, 7 keys: hold W A S D "
                                                                  "Left Shift Space Left Ctrl together")));
        QTest::mouseClick(map.cmdStopTest, Qt::LeftButton);
        // Stopping after the home row arrived whole grades the keyboard as at least 8-key.
        QCOMPARE(map.lblRollover->text(),
                 QStringLiteral("At least 8-key rollover: every set tried (up to 8) arrived whole"));
        QVERIFY(map.cmdNext->isHidden());
        QVERIFY(map.cmdRollover->isEnabled());
        // A loses its dashed frame once the test stops.
        QCOMPARE(framePixels(*map.picKeyboard, map.picKeyboard->grab().toImage(), kA), 0);
    }

private:
    // Typed pointers to the fakes that init installs in the services, which own them.
    FakeKeyLabels* labels_ = nullptr;
    FakeSystemDialogs* dialogs_ = nullptr;
    QElapsedTimer clock_;
};

LUMITAP_ISOLATED_TEST_MAIN(FrmKeyMapTest)
#include "frmkeymap_test.moc"
