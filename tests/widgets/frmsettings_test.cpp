/*
 * Tests the settings dialog opened over a plain owner widget, with recorded sounds and fake file
 * dialogs. The suite checks how stored values fill the controls, how values the controls cannot
 * show fall back to the defaults, how controls enable each other and how everything is written
 * only on OK. Helpers find controls by object name, and the file is read back through parseConf so
 * the tests compare keys, not formatting. Each test starts from a removed settings file, Platform
 * 2 and SettingsSaved false.
 */
#include "core/settings/conffile.h"
#include "core/programwide.h"
#include "core/settings/settingsdialoglogic.h"
#include "core/sound/tone.h"
#include "fakes/fakeservices.h"
#include "fakes/fakesettingssounds.h"
#include "fakes/fakesystemdialogs.h"
#include "isolatedmain.h"
#include "main_window/frmmain.h"
#include "platform/qt/qtsystemdialogs.h"
#include "platform/services.h"
#include "settings/colorbox.h"
#include "settings/frmsettings.h"
#include "settings/settingsstore.h"
#include "system/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

namespace {

using Stored = std::map<QString, QString>;

// Exactly what OK writes from an empty store. It is also what must be written back when a stored
// value is rejected, because the control keeps its initial state.
const Stored kDefaults = {
    {"WinLock", "1"}, {"PCSpeaker", "True"},  {"SoundCard", "False"}, {"Frequency", "88"},  {"Duration", "2"},
    {"Sound", "103"}, {"NormalColor", "255"}, {"HighColor", "65280"}, {"TabDuration", "1"},
};

// Gives an empty array both when the file is missing and when it cannot be opened. Tests compare
// it before and after to prove nothing was written.
QByteArray fileBytes()
{
    QFile f(settingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every key of the Settings group as the file holds it.
Stored storedSettings()
{
    const QByteArray bytes = fileBytes();
    Stored stored;
    for (const ConfEntry& e : parseConf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        if (e.group == "Settings")
            stored[QString::fromStdString(e.key)] = QString::fromStdString(e.value);
    }
    return stored;
}

// The map is sorted, so keys are written in alphabetical order, not the order they are listed.
void store(const Stored& values)
{
    for (const auto& [key, value] : values)
        QVERIFY(WriteSetting("Lumitap", "Settings", key, value));
}

} // namespace

class FrmSettingsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeServices> fakes_;
    // Points at the fake that services() owns after init moves it there, so it is used only within
    // the same test.
    FakeSystemDialogs* dialogs_ = nullptr;
    std::unique_ptr<QWidget> owner_; // the window the dialog opens over
    // Records each sound that Test plays as text, such as "sound 105" or "file /x/y.wav". It is
    // cleared in every init.
    FakeSettingsSounds sounds_;
    std::unique_ptr<frmSettings> dialog_;

    // The dialog reads the store in its constructor, so store() must run before this. Replacing
    // dialog_ destroys the previous dialog.
    frmSettings& open()
    {
        dialog_ = std::make_unique<frmSettings>(owner_.get(), sounds_);
        return *dialog_;
    }
    // qFatal stops the whole run when a control is missing, so a renamed control fails at once
    // instead of being dereferenced as null.
    template <typename T> T* control(const char* name)
    {
        T* widget = dialog_->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }
    QScrollBar* scrollBar(const char* name) { return control<QScrollBar>(name); }
    QComboBox* soundList() { return control<QComboBox>("cmbSound"); }
    // Index 0 is PC speaker, 1 is sound card and 2 is off, as the audio mode rows show.
    QRadioButton* option(int index)
    {
        return control<QRadioButton>(QByteArray("optAudio").append(QByteArray::number(index)).constData());
    }
    // Joins a row prefix and an index: "chkNormalColor" with 3 names chkNormalColor3.
    ColorBox* box(const char* row, int index)
    {
        return control<ColorBox>(QByteArray(row).append(QByteArray::number(index)).constData());
    }
    // Indexes 0 to kPaletteSize − 1 whose box is checked. Each row must hold exactly one.
    QList<int> checkedIndexes(const char* row)
    {
        QList<int> checked;
        for (int i = 0; i < kPaletteSize; ++i) {
            if (box(row, i)->isChecked())
                checked.append(i);
        }
        return checked;
    }
    QStringList soundItems()
    {
        QStringList items;
        for (int i = 0; i < soundList()->count(); ++i)
            items.append(soundList()->itemText(i));
        return items;
    }
    void clickOK() { QTest::mouseClick(control<QPushButton>("cmdOK"), Qt::LeftButton); }

private slots:
    // The settings file is removed before the fakes are built. The fake system dialogs are
    // installed after FakeServices, so they are the ones services() holds during the test.
    void init()
    {
        QFile::remove(settingsFilePath());
        fakes_ = std::make_unique<FakeServices>();
        auto dialogs = std::make_unique<FakeSystemDialogs>();
        dialogs_ = dialogs.get();
        platform::services().dialogs = std::move(dialogs);
        owner_ = std::make_unique<QWidget>();
        sounds_.played.clear();
        Platform = 2;
        SettingsSaved = false;
    }
    // The dialog goes first: its constructor makes owner_ its Qt parent (the parentWidget check on
    // the real dialog shows this), so deleting owner_ first would free it under dialog_.
    void cleanup()
    {
        dialog_.reset();
        owner_.reset();
    }

    void theSettingsItemShowsTheDialogModallyAndAppliesOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK applies the new colour and releases the lock") << true;
        QTest::newRow("Cancel applies nothing") << false;
    }
    // Runs the real menu path with a real modal frmSettings. The zero-delay timer fires inside the
    // dialog's own event loop, where it clicks like a user. Index 8 is the colour stored as
    // 16711680, which shows blue. Clicking chkWinLock unchecks the default lock, so OK makes one
    // release call. Cancel leaves the red background, makes no lock call and keeps SettingsSaved
    // false.
    void theSettingsItemShowsTheDialogModallyAndAppliesOk()
    {
        QFETCH(bool, ok);
        frmMain main;
        main.Load();
        main.show();
        // As the program runs it.
        main.setSettingsDialog([&main](QWidget*) {
            frmSettings settings(&main, main.sounds());
            settings.exec();
        });
        fakes_->lock->calls.clear();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->parentWidget(), &main);
            QVERIFY(dialog->isModal());
            dialog->findChild<ColorBox*>("chkNormalColor8")->click();
            dialog->findChild<QCheckBox*>("chkWinLock")->click();
            dialog->findChild<QPushButton*>(ok ? "cmdOK" : "cmdCancel")->click();
        });
        // Returns only after exec ends, so seen proves the timer ran while the dialog was modal.
        main.mnuContextSettings_Click();
        QVERIFY(seen);
        QCOMPARE(main.palette().color(QPalette::Window), ok ? QColor(0, 0, 255) : QColor(255, 0, 0));
        QCOMPARE(fakes_->lock->calls, ok ? std::vector<bool>{false} : std::vector<bool>{});
        QCOMPARE(SettingsSaved, ok);
    }

    // Default values shown: Duration 2 is in hundredths, so 0.02 sec. TabDuration 1 is in half
    // seconds, so 0.5 sec. Sound 103 is "Click", colour 255 is palette index 3 and 65280 is index
    // 6. PC speaker mode disables the sound list but keeps Test enabled.
    void firstOpeningShowsTheDefaultsAndOkStoresExactlyThem()
    {
        frmSettings& dialog = open();
        QCOMPARE(dialog.windowTitle(), QString("Lumitap Settings"));
        QVERIFY(option(0)->isChecked());
        QCOMPARE(label("lblFrequency")->text(), QString("&Frequency: 88"));
        QCOMPARE(label("lblDuration")->text(), QString("&Duration: 0.02 sec"));
        QCOMPARE(label("lblTab")->text(), QString("&Error Highlight Length: 0.5 sec"));
        QCOMPARE(soundList()->currentText(), QString("Click"));
        QCOMPARE(soundList()->count(), 9);
        QVERIFY(!soundList()->isEnabled());
        QVERIFY(!label("lblSound")->isEnabled());
        QVERIFY(control<QPushButton>("cmdTest")->isEnabled());
        QVERIFY(control<QCheckBox>("chkWinLock")->isChecked());
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{3});
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{6});
        // Opening alone writes nothing.
        QVERIFY(fileBytes().isEmpty());

        clickOK();
        QCOMPARE(storedSettings(), kDefaults);
        QVERIFY(SettingsSaved);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Every stored value reaches its control. Duration 100 shows 1 sec, TabDuration 4 shows 2 sec,
    // Sound 108 is "Pop" and 16711935 is palette index 9. In sound card mode the tone controls are
    // disabled. OK then rewrites the same values unchanged.
    void storedValuesOpenInTheirControls()
    {
        store({{"WinLock", "0"},
               {"PCSpeaker", "False"},
               {"SoundCard", "True"},
               {"Frequency", "29"},
               {"Duration", "100"},
               {"Sound", "108"},
               {"NormalColor", "0"},
               {"HighColor", "16711935"},
               {"TabDuration", "4"}});
        open();
        QVERIFY(!control<QCheckBox>("chkWinLock")->isChecked());
        QVERIFY(option(1)->isChecked());
        QCOMPARE(label("lblFrequency")->text(), QString("&Frequency: 29"));
        QCOMPARE(label("lblDuration")->text(), QString("&Duration: 1 sec"));
        QCOMPARE(label("lblTab")->text(), QString("&Error Highlight Length: 2 sec"));
        QCOMPARE(soundList()->currentText(), QString("Pop"));
        QVERIFY(soundList()->isEnabled());
        QVERIFY(!scrollBar("hscFreq")->isEnabled());
        QVERIFY(!label("lblDuration")->isEnabled());
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{0});
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{9});
        const Stored before = storedSettings();
        clickOK();
        QCOMPARE(storedSettings(), before);
    }

    // The accepted ranges these rows imply: WinLock 0 or 1, Frequency 29 to 88, Duration a
    // non-empty number from 1 up, TabDuration at most 4, and colours that are palette entries.
    // 16842496 is 0x0100FF00, green with a set top byte, and is rejected as well.
    void valuesTheControlsCannotShowLeaveTheirInitialState_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("a lock state of 2 keeps the box checked") << "WinLock"
                                                                 << "2";
        QTest::newRow("a lock state that is a word keeps the box checked") << "WinLock"
                                                                           << "on";
        QTest::newRow("a frequency above the range keeps 88") << "Frequency"
                                                              << "89";
        QTest::newRow("a frequency below the range keeps 88") << "Frequency"
                                                              << "28";
        QTest::newRow("a duration of 0 keeps 2") << "Duration"
                                                 << "0";
        QTest::newRow("a duration beyond 16 bits keeps 2") << "Duration"
                                                           << "70000";
        QTest::newRow("an empty duration keeps 2") << "Duration"
                                                   << "";
        QTest::newRow("an error highlight length of 5 keeps 1") << "TabDuration"
                                                                << "5";
        QTest::newRow("an error highlight length that is a word keeps 1") << "TabDuration"
                                                                          << "long";
        QTest::newRow("a normal colour outside the palette keeps red") << "NormalColor"
                                                                       << "12345";
        QTest::newRow("a normal colour that is no number keeps red") << "NormalColor"
                                                                     << "blue";
        QTest::newRow("a highlight colour with a top byte keeps green") << "HighColor"
                                                                        << "16842496";
        QTest::newRow("a highlight colour that is no number keeps green") << "HighColor"
                                                                          << "#00ff00";
    }
    // A rejected value leaves every control at its default, and OK then writes the defaults,
    // replacing the bad value.
    void valuesTheControlsCannotShowLeaveTheirInitialState()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        store({{key, value}});
        open();
        QCOMPARE(label("lblFrequency")->text(), QString("&Frequency: 88"));
        QCOMPARE(label("lblDuration")->text(), QString("&Duration: 0.02 sec"));
        QCOMPARE(label("lblTab")->text(), QString("&Error Highlight Length: 0.5 sec"));
        QVERIFY(control<QCheckBox>("chkWinLock")->isChecked());
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{3});
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{6});
        clickOK();
        QCOMPARE(storedSettings(), kDefaults);
    }

    // Duration shows hundredths with trailing zeros dropped: 10 gives 0.1, 55 gives 0.55 and 100
    // gives 1. The error highlight length is value × 0.5: 3 gives 1.5. Frequency shows its raw
    // value.
    void labelsFollowTheirScrollBars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("a duration of 10 shows a tenth of a second") << "hscDuration"
                                                                    << "lblDuration" << 10 << "&Duration: 0.1 sec";
        QTest::newRow("a duration of 100 shows one second") << "hscDuration"
                                                            << "lblDuration" << 100 << "&Duration: 1 sec";
        QTest::newRow("a duration of 55 shows two decimals") << "hscDuration"
                                                             << "lblDuration" << 55 << "&Duration: 0.55 sec";
        QTest::newRow("an error highlight length of 3 shows one and a half seconds")
            << "hscTab"
            << "lblTab" << 3 << "&Error Highlight Length: 1.5 sec";
        QTest::newRow("an error highlight length of 2 shows one second")
            << "hscTab"
            << "lblTab" << 2 << "&Error Highlight Length: 1 sec";
        QTest::newRow("a frequency of 29 shows 29") << "hscFreq"
                                                    << "lblFrequency" << 29 << "&Frequency: 29";
    }
    void labelsFollowTheirScrollBars()
    {
        QFETCH(QString, bar);
        QFETCH(QString, labelName);
        QFETCH(int, value);
        QFETCH(QString, text);
        open();
        scrollBar(bar.toLatin1().constData())->setValue(value);
        QCOMPARE(label(labelName.toLatin1().constData())->text(), text);
    }

    // Slider moves while the thumb is held must not touch the label. Releasing the thumb applies
    // the last position, 50, as 0.5 sec.
    void draggingTheThumbChangesTheLabelOnlyWhenItIsReleased()
    {
        open();
        QScrollBar* bar = scrollBar("hscDuration");
        QLabel* lbl = label("lblDuration");
        bar->setSliderDown(true);
        bar->setSliderPosition(40);
        bar->setSliderPosition(50);
        QCOMPARE(lbl->text(), QString("&Duration: 0.02 sec"));
        bar->setSliderDown(false);
        QCOMPARE(lbl->text(), QString("&Duration: 0.5 sec"));
    }

    // From 10, one step is 1 and a large step is 5, and Down and Page Down count as upward. The
    // range runs from 1 (Home) to 100 (End).
    void keysMoveTheScrollBarsTheWayTheyPoint_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("duration");
        QTest::newRow("Right steps up") << int(Qt::Key_Right) << 11;
        QTest::newRow("Left steps down") << int(Qt::Key_Left) << 9;
        QTest::newRow("Down steps up") << int(Qt::Key_Down) << 11;
        QTest::newRow("Up steps down") << int(Qt::Key_Up) << 9;
        QTest::newRow("Page Down takes a large step up") << int(Qt::Key_PageDown) << 15;
        QTest::newRow("Page Up takes a large step down") << int(Qt::Key_PageUp) << 5;
        QTest::newRow("End goes to the longest") << int(Qt::Key_End) << 100;
        QTest::newRow("Home goes to the shortest") << int(Qt::Key_Home) << 1;
    }
    void keysMoveTheScrollBarsTheWayTheyPoint()
    {
        QFETCH(int, key);
        QFETCH(int, duration);
        store({{"Duration", "10"}});
        frmSettings& dialog = open();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Alt+D is the duration label's access key and passes focus to its scroll bar.
        QTest::keyClick(&dialog, 'd', Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), scrollBar("hscDuration"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(scrollBar("hscDuration")->value(), duration);
        // The expected text comes from the same hundredths formatting the dialog uses, so only the
        // value is under test.
        QCOMPARE(label("lblDuration")->text(),
                 QString("&Duration: %1 sec").arg(QString::fromStdString(hundredthsText(duration))));
    }

    void audioModesEnableTheirControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tone");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("test");
        QTest::newRow("PC speaker enables the tone controls") << 0 << true << false << true;
        QTest::newRow("sound card enables the sound list") << 1 << false << true << true;
        QTest::newRow("off disables everything and Test") << 2 << false << false << false;
    }
    void audioModesEnableTheirControls()
    {
        QFETCH(int, mode);
        QFETCH(bool, tone);
        QFETCH(bool, sound);
        QFETCH(bool, test);
        // Start from a mode other than the one clicked, so the click really changes it.
        store({{"PCSpeaker", mode == 0 ? "False" : "True"}});
        frmSettings& dialog = open();
        dialog.show();
        // Clicks near the left edge at mid-height to hit the button itself, not empty space in its
        // frame.
        QTest::mouseClick(option(mode), Qt::LeftButton, {}, QPoint(5, option(mode)->height() / 2));
        QVERIFY(option(mode)->isChecked());
        for (const char* name : {"lblFrequency", "lblDuration"})
            QCOMPARE(label(name)->isEnabled(), tone);
        for (const char* name : {"hscFreq", "hscDuration"})
            QCOMPARE(scrollBar(name)->isEnabled(), tone);
        QCOMPARE(label("lblSound")->isEnabled(), sound);
        QCOMPARE(soundList()->isEnabled(), sound);
        QCOMPARE(control<QPushButton>("cmdTest")->isEnabled(), test);
        // Nothing is written before OK.
        QCOMPARE(storedSettings().size(), size_t(1));
    }

    // Lowercase "true" is not read as True. With SoundCard False the dialog opens in the off mode,
    // and OK stores both keys as "False".
    void trueInLowerCaseOpensInModeOffAndOkStoresFalseTwice()
    {
        store({{"PCSpeaker", "true"}, {"SoundCard", "False"}});
        open();
        QVERIFY(option(2)->isChecked());
        QVERIFY(!control<QPushButton>("cmdTest")->isEnabled());
        QVERIFY(!scrollBar("hscFreq")->isEnabled());
        QVERIFY(!soundList()->isEnabled());
        clickOK();
        QCOMPARE(storedSettings().at("PCSpeaker"), QString("False"));
        QCOMPARE(storedSettings().at("SoundCard"), QString("False"));
    }

    // The tenth item, after the nine fixed ones, holds the path with a "FILE:" prefix. Spaces, a
    // comma and quotes must survive the round trip through the file unchanged.
    void aStoredPathShowsASelectedFileItemThatOkStoresBack()
    {
        const QString path = "/home/me/My Sounds/a, b \"c\".wav";
        store({{"Sound", path}});
        open();
        QCOMPARE(soundList()->count(), 10);
        QCOMPARE(soundList()->currentIndex(), 9);
        QCOMPARE(soundList()->currentText(), "FILE:" + path);
        clickOK();
        QCOMPARE(storedSettings().at("Sound"), path);
    }

    // Numbered sounds map to item index number − 101: 105 is item 4 and 108 ("Pop") is item 7.
    // Item 8 is Browse..., so 100, 109 and 110 select nothing.
    void aStoredNumberThatIsNoSoundSelectsNothing_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::newRow("100 is before the first sound") << "100";
        QTest::newRow("109 would be Browse..., which is no sound") << "109";
        QTest::newRow("110 is past the list") << "110";
    }
    void aStoredNumberThatIsNoSoundSelectsNothing()
    {
        QFETCH(QString, sound);
        store({{"Sound", sound}, {"PCSpeaker", "False"}, {"SoundCard", "True"}});
        dialogs_->userPicks("/x/never.wav");
        open();
        // Opening with Browse... numbers never starts the file dialog, even though one is
        // prepared.
        QCOMPARE(soundList()->currentIndex(), -1);
        QCOMPARE(soundList()->count(), 9);
        QVERIFY(dialogs_->openRecords.empty());
        QTest::mouseClick(control<QPushButton>("cmdTest"), Qt::LeftButton);
        // No file: an empty selection is the sound before the first, which names none.
        QCOMPARE(sounds_.played, std::vector<std::string>{"sound 100"});
        clickOK();
        QCOMPARE(storedSettings().at("Sound"), QString("100"));
    }

    void aCancelledBrowseRestoresTheSelection_data()
    {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::newRow("from an embedded sound") << "105" << 4 << 9;
        QTest::newRow("from a file item") << "/x/old.wav" << 9 << 10;
    }
    // Selecting Browse... (item 8) opens the file dialog once. The fake has no pick prepared, so
    // the browse counts as cancelled: the earlier item returns and the list itself stays as it
    // was.
    void aCancelledBrowseRestoresTheSelection()
    {
        QFETCH(QString, sound);
        QFETCH(int, index);
        QFETCH(int, count);
        store({{"Sound", sound}, {"PCSpeaker", "False"}, {"SoundCard", "True"}});
        open();
        const QStringList before = soundItems();
        soundList()->setCurrentIndex(8);
        QCOMPARE(dialogs_->openRecords.size(), size_t(1));
        QCOMPARE(soundList()->currentIndex(), index);
        QCOMPARE(soundItems(), before);
        QCOMPARE(soundList()->count(), count);
        clickOK();
        QCOMPARE(storedSettings().at("Sound"), sound);
    }

    // A second browse replaces the file item rather than adding one: the count stays 10, with the
    // new path at index 9, and both Test and OK use the newest file.
    void browsingTwiceKeepsOneFileItem()
    {
        store({{"PCSpeaker", "False"}, {"SoundCard", "True"}});
        open();
        const std::string first = "/x/first.wav";
        const std::string second = "/y/second.wav";
        dialogs_->userPicks(first);
        soundList()->setCurrentIndex(8);
        QCOMPARE(soundList()->currentText(), QString("FILE:/x/first.wav"));
        soundList()->setCurrentIndex(0);
        dialogs_->userPicks(second);
        soundList()->setCurrentIndex(8);
        QCOMPARE(soundList()->count(), 10);
        QCOMPARE(soundList()->currentIndex(), 9);
        QCOMPARE(soundList()->currentText(), QString("FILE:/y/second.wav"));
        // A cancelled browse now returns to the new file item.
        soundList()->setCurrentIndex(8);
        QCOMPARE(soundList()->currentIndex(), 9);

        QTest::mouseClick(control<QPushButton>("cmdTest"), Qt::LeftButton);
        QCOMPARE(sounds_.played, std::vector<std::string>{"file " + second});
        clickOK();
        QCOMPARE(storedSettings().at("Sound"), QString::fromStdString(second));
    }

    // Each colour row behaves as a radio group that can never be empty. Every way a box can be
    // checked or unchecked keeps exactly one box checked per row.
    void colourRowsAlwaysHaveExactlyOneCheckedBox()
    {
        frmSettings& dialog = open();
        dialog.show();
        // Clicking the checked box keeps it checked.
        QTest::mouseClick(box("chkNormalColor", 3), Qt::LeftButton);
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{3});
        // Clicking another box moves the check there.
        QTest::mouseClick(box("chkNormalColor", 7), Qt::LeftButton);
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{7});
        // So does the keyboard.
        box("chkHighColor", 0)->setFocus();
        QTest::keyClick(box("chkHighColor", 0), Qt::Key_Space);
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{0});
        // And changes made from code: checking moves the check, unchecking the checked box undoes itself.
        box("chkHighColor", 9)->setChecked(true);
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{9});
        box("chkHighColor", 9)->setChecked(false);
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{9});
        box("chkHighColor", 2)->click();
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{2});
        // The rows are independent.
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{7});
    }

    // The two rows do not exclude each other. Index 8 is stored as 16711680 in both keys.
    void theSameIndexInBothRowsIsSavedAsSuch()
    {
        open();
        box("chkNormalColor", 8)->click();
        box("chkHighColor", 8)->click();
        QCOMPARE(checkedIndexes("chkNormalColor"), QList<int>{8});
        QCOMPARE(checkedIndexes("chkHighColor"), QList<int>{8});
        clickOK();
        QCOMPARE(storedSettings().at("NormalColor"), QString("16711680"));
        QCOMPARE(storedSettings().at("HighColor"), QString("16711680"));
    }

    void testPlaysTheDialogsCurrentValues_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("through the beep") << 2 << "NtSpk";
        QTest::newRow("through the tone control") << 1 << "PlaySpk";
    }
    // Test plays the dialog's unsaved scroll bar values, not the stored 40 and 3. The played text
    // is the same on both platforms apart from the procedure name, which Platform picks (2 gives
    // NtSpk, 1 gives PlaySpk). Cancel then leaves the file byte for byte the same.
    void testPlaysTheDialogsCurrentValues()
    {
        QFETCH(int, platform);
        QFETCH(QString, procedure);
        Platform = static_cast<int16_t>(platform);
        store({{"Frequency", "40"}, {"Duration", "3"}});
        const QByteArray before = fileBytes();
        open();
        scrollBar("hscFreq")->setValue(60);
        scrollBar("hscDuration")->setValue(25);
        QTest::mouseClick(control<QPushButton>("cmdTest"), Qt::LeftButton);
        QCOMPARE(sounds_.played, std::vector<std::string>{procedure.toStdString() + " 2560"});
        QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
        QCOMPARE(fileBytes(), before);
        QVERIFY(!SettingsSaved);
    }

    void testInSoundCardModePlaysTheSelectedSound()
    {
        // In sound card mode the stored file plays first. After a new list selection, the selected
        // item plays instead.
        store({{"PCSpeaker", "False"}, {"SoundCard", "True"}, {"Sound", "/x/y.wav"}});
        open();
        QPushButton* test = control<QPushButton>("cmdTest");
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(sounds_.played, std::vector<std::string>{"file /x/y.wav"});
        // An embedded sound: the one the list shows, not the stored one.
        soundList()->setCurrentIndex(4);
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(sounds_.played, (std::vector<std::string>{"file /x/y.wav", "sound 105"}));
    }

    void closingWithoutOkWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the Cancel button") << "cancel";
        QTest::newRow("the Esc key") << "esc";
        QTest::newRow("the window's close button") << "close";
    }
    // The file holds a comment, spaced and lowercase values and an unknown key. Every way of
    // closing without OK must leave those bytes exactly as they were, with no rewrite, even after
    // changing every control.
    void closingWithoutOkWritesNothing()
    {
        QFETCH(QString, how);
        // init removed the file, and the directory may not exist either.
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
        const QByteArray before = "# mine\n[Settings]\nHighColor = 12\nPCSpeaker=true\nOther=x\n";
        {
            QFile f(settingsFilePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        frmSettings& dialog = open();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Change everything first.
        option(1)->click();
        scrollBar("hscTab")->setValue(4);
        box("chkNormalColor", 5)->click();
        control<QCheckBox>("chkWinLock")->click();
        soundList()->setCurrentIndex(0);
        if (how == "cancel")
            QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fileBytes(), before);
        QVERIFY(!SettingsSaved);
    }

    // Return on a focused scroll bar still accepts the dialog, so OK acts as the default button.
    // The defaults are then written.
    void enterIsOk()
    {
        frmSettings& dialog = open();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        scrollBar("hscFreq")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedSettings(), kDefaults);
    }

    void accessKeysReachTheirControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Alt+F focuses the frequency") << 0 << QChar('f') << "hscFreq";
        QTest::newRow("Alt+D focuses the duration") << 0 << QChar('d') << "hscDuration";
        QTest::newRow("Alt+N focuses the sound list") << 1 << QChar('n') << "cmbSound";
        QTest::newRow("Alt+E focuses the error highlight length") << 0 << QChar('e') << "hscTab";
        QTest::newRow("Alt+L focuses the lock") << 0 << QChar('l') << "chkWinLock";
        QTest::newRow("Alt+S selects the sound card") << 0 << QChar('s') << "optAudio1";
        QTest::newRow("Alt+P selects the PC speaker") << 2 << QChar('p') << "optAudio0";
        QTest::newRow("Alt+C is Cancel") << 0 << QChar('c') << "cmdCancel";
    }
    // Each row opens in a mode where its target is enabled, because a disabled control cannot take
    // focus. Alt+N needs sound card mode, and Alt+P starts from off so that selecting PC speaker
    // is a real change. Alt+C closes the dialog as rejected, so there is no focus to check.
    void accessKeysReachTheirControls()
    {
        QFETCH(int, mode);
        QFETCH(QChar, key);
        QFETCH(QString, focus);
        store({{"PCSpeaker", mode == 0 ? "True" : "False"}, {"SoundCard", mode == 1 ? "True" : "False"}});
        frmSettings& dialog = open();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, key.toLatin1(), Qt::AltModifier);
        if (focus == "cmdCancel") {
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            return;
        }
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);

        if (focus.startsWith("optAudio"))
            QTRY_VERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget())->isChecked());
    }

    void tabAndArrowsReachEveryControl_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("in PC speaker mode") << 0;
        QTest::newRow("in sound card mode") << 1;
    }
    // Collects every control that focus reaches over sixty Tab presses. The set ignores order and
    // repeats. Only the enabled controls of the current mode are expected: frequency and duration
    // in PC speaker mode, the sound list in sound card mode.
    void tabAndArrowsReachEveryControl()
    {
        QFETCH(int, mode);
        store({{"PCSpeaker", mode == 0 ? "True" : "False"}, {"SoundCard", mode == 1 ? "True" : "False"}});
        frmSettings& dialog = open();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSet<QString> reached;
        for (int i = 0; i < 60; ++i) {
            reached.insert(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Tab stops at the selected option button of the group, as on every desktop.
        QStringList expected = {
            QString("optAudio%1").arg(mode), "cmdTest", "hscTab", "chkWinLock", "cmdOK", "cmdCancel"};
        expected << (mode == 0 ? QStringList{"hscFreq", "hscDuration"} : QStringList{"cmbSound"});
        for (int i = 0; i < kPaletteSize; ++i)
            expected << QString("chkNormalColor%1").arg(i) << QString("chkHighColor%1").arg(i);
        for (const QString& name : expected)
            QVERIFY2(reached.contains(name), qPrintable(name));
        // The arrow keys move through the option buttons, selecting each.
        option(mode)->setFocus();
        // mode is 0 or 1 here, so option(mode + 1) always exists.
        QTest::keyClick(option(mode), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), option(mode + 1));
        QVERIFY(option(mode + 1)->isChecked());
    }

    // Positions are given in twips and converted with the dialog's horizontal and vertical DPI.
    // The sound list sits inside Frame1 and the highlight boxes inside Frame3. Labels must end
    // left of their scroll bars. lblSound's buddy is the sound list, which is what makes Alt+N
    // work. The title bar offers close but neither minimize nor maximize.
    void everyControlSitsAtItsPlace()
    {
        frmSettings& dialog = open();
        const auto px = [&dialog](int twips) { return twipsToPixels(twips, dialog.logicalDpiX()); };
        QCOMPARE(dialog.size(), QSize(px(6396), twipsToPixels(3312, dialog.logicalDpiY())));
        QCOMPARE(control<QWidget>("Frame2")->geometry(), twipsRect(dialog, 3840, 0, 2532, 1212));
        QCOMPARE(control<QWidget>("cmbSound")->geometry(), twipsRect(dialog, 960, 1440, 2652, 288));
        QCOMPARE(control<QWidget>("cmbSound")->parentWidget()->objectName(), QString("Frame1"));
        QCOMPARE(box("chkHighColor", 9)->geometry(), twipsRect(dialog, 2040, 720, 372, 372));
        QCOMPARE(box("chkHighColor", 9)->parentWidget()->objectName(), QString("Frame3"));
        QCOMPARE(control<QWidget>("cmdCancel")->geometry(), twipsRect(dialog, 5160, 2880, 1092, 372));
        // Labels are sized to their text and stay clear of the scroll bars beside them.
        for (const auto& [lbl, bar] : {std::pair{"lblFrequency", "hscFreq"}, std::pair{"lblDuration", "hscDuration"},
                                       std::pair{"lblTab", "hscTab"}, std::pair{"lblSound", "cmbSound"}}) {
            QVERIFY2(label(lbl)->geometry().right() < control<QWidget>(bar)->geometry().left(), lbl);
        }
        QCOMPARE(box("chkNormalColor", 4)->toolTip(), QString("Change the normal color to orange"));
        QCOMPARE(label("lblSound")->buddy(), soundList());
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }
};

LUMITAP_ISOLATED_TEST_MAIN(FrmSettingsTest)

#include "frmsettings_test.moc"
