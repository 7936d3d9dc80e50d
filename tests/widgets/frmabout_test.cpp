/*
 * Tests the About box against a settings file under a temporary configuration folder, with fake
 * registry and shell services. Each test builds its own frmAbout. Some tests read its texts,
 * geometry and pixels at 96 DPI. Others open it, put the focus on one control and press keys, then
 * check what the fake shell recorded. init deletes the settings file and installs fresh fakes, so
 * stored colours, registry keys and shell records never carry over from one test to the next.
 */
#include "about/frmabout.h"
#include "ci.h"
#include "fakes/fakeregistry.h"
#include "fakes/fakeshell.h"
#include "platform/services.h"
#include "settings/settingsstore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

// The About box against a settings file of its own and fake host services.
class FrmAboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void paragraphNamesTheCurrentColours_data();
    void paragraphNamesTheCurrentColours();
    void captionTitleAndVersion();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void separatorIsEtched();
    void helpTextIsReadOnlyAndScrollable();
    void escapeClosesFromAnyControl_data();
    void escapeClosesFromAnyControl();
    void enterPressesTheFocusedButtonOrOk();
    void systemInfoStartsTheProgramAndKeepsTheBoxOpen();
    void showsTheIconOfTheWindowThatOpensIt();

private:
    // A missing name stops the whole run with qFatal, so a renamed control fails loudly instead of
    // giving a null pointer.
    template <typename T> static T* control(frmAbout& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // Opens the box and puts the focus on one of its controls.
    static QWidget* openWithFocusOn(frmAbout& dialog, const char* name)
    {
        // QDialog::open shows the box window-modally without blocking, so the test can go on to
        // send keys.
        dialog.open();
        if (!QTest::qWaitForWindowActive(&dialog))
            qFatal("the box did not become active");
        QWidget* widget = control<QWidget>(dialog, name);
        widget->setFocus();
        // The focus change may only take effect once events are processed, so the test waits for
        // it instead of reading it at once.
        if (!QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }))
            qFatal("%s did not take the focus", name);
        return widget;
    }

    // The temporary folder lives as long as the test object and is removed with it.
    QTemporaryDir config_;
    FakeRegistry* registry_ = nullptr;
    FakeShell* shell_ = nullptr;
};

void FrmAboutTest::initTestCase()
{
    // This is set once before any test runs, so every settings file the tests write goes under the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
}

void FrmAboutTest::init()
{
    // Removing the file leaves the default colours unless a row writes its own.
    QFile::remove(settingsFilePath());
    auto registry = std::make_unique<FakeRegistry>();
    auto shell = std::make_unique<FakeShell>();
    registry_ = registry.get();
    shell_ = shell.get();
    // registry_ and shell_ keep raw pointers to fakes now owned by the services, and they stay
    // valid until the next init.
    platform::services().registry = std::move(registry);
    platform::services().shell = std::move(shell);
}

void FrmAboutTest::paragraphNamesTheCurrentColours_data()
{
    QTest::addColumn<QString>("normalColor");
    QTest::addColumn<QString>("highColor");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // A null QString means nothing is written, which is how this row tests an empty store. The
    // "from" word appears twice in the expected paragraph.
    QTest::newRow("An empty store names red, red and green") << QString() << QString() << "red"
                                                             << "green";
    QTest::newRow("Black normal and blue highlight are named") << "0"
                                                               << "16711680"
                                                               << "black"
                                                               << "blue";
    // "1" names no palette colour, so the first colour word is left empty.
    QTest::newRow("A colour outside the palette leaves an empty word") << "1"
                                                                       << "65280"
                                                                       << ""
                                                                       << "green";
    // Text that does not convert falls back to the default, just like an empty store.
    QTest::newRow("Colour text that does not convert reads as the default") << "dark"
                                                                            << "0x00FF00"
                                                                            << "red"
                                                                            << "green";
}

void FrmAboutTest::paragraphNamesTheCurrentColours()
{
    QFETCH(QString, normalColor);
    QFETCH(QString, highColor);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // isNull rather than isEmpty, so that a row giving an empty string still writes it.
    if (!normalColor.isNull())
        QVERIFY(writeSetting(SettingKey::NormalColor, normalColor));
    if (!highColor.isNull())
        QVERIFY(writeSetting(SettingKey::HighColor, highColor));

    frmAbout dialog;
    QCOMPARE(control<QLabel>(dialog, "lblDisclaimer")->text(),
             QStringLiteral("To use, press only ***ONE*** key at a time.  The color of the screen will change from %1 "
                            "to %2.  When you let go of the key, the color returns to %1.  If you have sound enabled, "
                            "then a click or beep sound will play when you press a key.")
                 .arg(from, to));
    auto* label = control<QLabel>(dialog, "lblDisclaimer");
    // heightForWidth at the label's width is the height the wrapped text needs, and the label must
    // be at least that tall.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(), "the whole paragraph shows");
}

void FrmAboutTest::captionTitleAndVersion()
{
    frmAbout dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Lumitap"));
    QCOMPARE(control<QLabel>(dialog, "lblTitle")->text(), QStringLiteral("Lumitap"));
    QCOMPARE(control<QLabel>(dialog, "lblVersion")->text(), QStringLiteral("Version 1.3.0"));
    QCOMPARE(control<QPushButton>(dialog, "cmdSysInfo")->text(), QStringLiteral("&System Info..."));
    QVERIFY(control<QPushButton>(dialog, "cmdOK")->isDefault());
    QCOMPARE(control<QLabel>(dialog, "lblTitle")->font().pointSizeF(), 9.6);
}

void FrmAboutTest::controlsSitAtTheirPlaces_data()
{
    // Pixels at 96 DPI: 15 twips each.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("sizedToContent");
    QTest::newRow("The help text") << "Text1" << QRect(16, 56, 361, 105) << false;
    QTest::newRow("The icon") << "picIcon" << QRect(16, 16, 32, 32) << false;
    QTest::newRow("The OK button") << "cmdOK" << QRect(283, 175, 84, 23) << false;
    QTest::newRow("The System Info button") << "cmdSysInfo" << QRect(284, 205, 83, 23) << false;
    QTest::newRow("The usage paragraph") << "lblDisclaimer" << QRect(17, 175, 264, 71) << false;
    // For content-sized labels only the top-left of place is used, and the size is compared with
    // sizeHint instead.
    QTest::newRow("The title, sized to its text") << "lblTitle" << QRect(70, 16, 0, 0) << true;
    QTest::newRow("The version, sized to its text") << "lblVersion" << QRect(72, 32, 0, 0) << true;
}

void FrmAboutTest::controlsSitAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(bool, sizedToContent);
    frmAbout dialog;
    if (dialog.logicalDpiX() != 96 || dialog.logicalDpiY() != 96)
        LUMITAP_QSKIP_OR_FAIL("the pixel places are for 96 DPI");

    QCOMPARE(dialog.size(), QSize(382, 246));
    // Equal minimum and maximum sizes make the box fixed-size, and the flags check rules out the
    // minimize and maximize buttons.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QWidget* widget = control<QWidget>(dialog, name.toLatin1().constData());
    if (sizedToContent) {
        QCOMPARE(widget->pos(), place.topLeft());
        QCOMPARE(widget->size(), widget->sizeHint());
    } else {
        QCOMPARE(widget->geometry(), place);
    }
}

void FrmAboutTest::separatorIsEtched()
{
    frmAbout dialog;
    if (dialog.logicalDpiY() != 96)
        LUMITAP_QSKIP_OR_FAIL("the pixel rows are for 96 DPI");
    // grab renders the dialog into a pixmap without it having been shown.
    const QImage image = dialog.grab().toImage();
    // Grey at 2451 twips from 90 to 5660, white at 2466 from 105, two pixels high.
    QCOMPARE(image.pixelColor(200, 163), QColor(0x80, 0x80, 0x80));
    QCOMPARE(image.pixelColor(200, 164), QColor(Qt::white));
    QCOMPARE(image.pixelColor(200, 165), QColor(Qt::white));
    QCOMPARE(image.pixelColor(6, 163), QColor(0x80, 0x80, 0x80));
    QCOMPARE(image.pixelColor(376, 164), QColor(Qt::white));
    QCOMPARE(image.pixelColor(376, 163), QColor(0x80, 0x80, 0x80));
    // Pixels around the line match the background sampled at rows 150 and 170. The grey row 163
    // spans columns 6 to 376, the white row 164 starts after column 6 and ends at 376, and row 166
    // is background again.
    QCOMPARE(image.pixelColor(5, 163), image.pixelColor(5, 150));
    QCOMPARE(image.pixelColor(6, 164), image.pixelColor(6, 150));
    QCOMPARE(image.pixelColor(377, 163), image.pixelColor(377, 150));
    QCOMPARE(image.pixelColor(377, 164), image.pixelColor(377, 150));
    QCOMPARE(image.pixelColor(200, 166), image.pixelColor(200, 170));
}

void FrmAboutTest::helpTextIsReadOnlyAndScrollable()
{
    frmAbout dialog;
    auto* text = control<QPlainTextEdit>(dialog, "Text1");
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The text area is painted in the box's window colour, not the usual input background.
    QCOMPARE(text->palette().color(QPalette::Active, QPalette::Base),
             dialog.palette().color(QPalette::Active, QPalette::Window));

    // Line ends are split on \n alone, and the check for \r below makes sure no carriage returns
    // are left in the text.
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 15); // fourteen lines, each ended
    QCOMPARE(lines.at(0), QStringLiteral("What's New:"));
    QCOMPARE(lines.at(11), QStringLiteral("* Windows NT/2000/ME/XP or 9x with Qt 6 runtimes"));
    QCOMPARE(lines.at(14), QString());
    QVERIFY(!text->toPlainText().contains(QLatin1Char('\r')));

    // The longest line reaches past the box, so the text scrolls both ways.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A positive maximum means the content exceeds the view in that direction, so the scroll bar
    // can actually move.
    QVERIFY(text->horizontalScrollBar()->maximum() > 0);
    QVERIFY(text->verticalScrollBar()->maximum() > 0);

    // Typing and deleting in a read-only edit must leave the first line as it was.
    QTest::keyClick(text, Qt::Key_A);
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->toPlainText().split(QLatin1Char('\n')).at(0), QStringLiteral("What's New:"));
}

void FrmAboutTest::escapeClosesFromAnyControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Esc on the OK button closes the box") << "cmdOK";
    QTest::newRow("Esc on the System Info button closes the box") << "cmdSysInfo";
    QTest::newRow("Esc in the help text closes the box") << "Text1";
}

void FrmAboutTest::escapeClosesFromAnyControl()
{
    QFETCH(QString, name);
    frmAbout dialog;
    // openWithFocusOn returns the focused control, so Escape goes straight to it.
    QTest::keyClick(openWithFocusOn(dialog, name.toLatin1().constData()), Qt::Key_Escape);
    QTRY_VERIFY(!dialog.isVisible());
    // Escape must close the box without also pressing System Info, so the shell records nothing.
    QVERIFY(shell_->startAttempts.empty());
    QVERIFY(shell_->messages.empty());
}

void FrmAboutTest::enterPressesTheFocusedButtonOrOk()
{
    {
        frmAbout dialog;
        // Return in the help text, which is not a button, presses the default OK button, so the
        // result is Accepted.
        QTest::keyClick(openWithFocusOn(dialog, "Text1"), Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        frmAbout dialog;
        // Return on System Info presses that button instead of OK. With no registry key added in
        // this test, the shell records one message and the box stays open.
        QTest::keyClick(openWithFocusOn(dialog, "cmdSysInfo"), Qt::Key_Return);
        QCOMPARE(shell_->messages.size(), std::size_t(1));
        QVERIFY(dialog.isVisible());
    }
}

void FrmAboutTest::systemInfoStartsTheProgramAndKeepsTheBoxOpen()
{
    // The key and its PATH value name the program, and the click must hand that path to the shell
    // unchanged, with no message.
    registry_->addKey("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", false);
    registry_->setText("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "/opt/tools/sysinfo");
    frmAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(control<QPushButton>(dialog, "cmdSysInfo"), Qt::LeftButton);
    QCOMPARE(shell_->startAttempts, std::vector<std::string>{"/opt/tools/sysinfo"});
    QVERIFY(shell_->messages.empty());
    QVERIFY(dialog.isVisible());
}

void FrmAboutTest::showsTheIconOfTheWindowThatOpensIt()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::magenta);
    QWidget owner;
    owner.setWindowIcon(QIcon(picture));
    frmAbout dialog(&owner);
    // The picture shown must be the owner's icon, checked here by its magenta centre pixel.
    const QPixmap shown = control<QLabel>(dialog, "picIcon")->pixmap();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.toImage().pixelColor(16, 16), QColor(Qt::magenta));
    // Equal cache keys show that the dialog's window icon shares the owner's icon data.
    QCOMPARE(dialog.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
}

QTEST_MAIN(FrmAboutTest)
#include "frmabout_test.moc"
