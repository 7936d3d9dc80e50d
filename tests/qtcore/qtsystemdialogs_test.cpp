/*
 * Drives the Qt implementation of the system dialogs through CommonDialog, as a user would. Each
 * Show call runs a modal dialog and blocks, so each test first arms whenShown, whose timer fires
 * inside that modal loop. The timer finds the dialog, checks how it was set up and answers it by
 * typing, clicking or closing. An answer that opens a further modal box needs a nested watch armed
 * first, because the click does not return until that box is answered. After the Show call
 * returns, the test checks what CommonDialog or the file record reports.
 */
#include "ci.h"
#include "core/dialogs/commondialog.h"
#include "platform/qt/qtsystemdialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Calls `act` with the next modal dialog of type Dialog as soon as it shows,
// as the user would answer it. Whatever else is modal when the deadline passes
// is closed, so a test fails instead of hanging. The watch ends with `scope`.
template <typename Dialog> void whenShown(QObject& scope, std::function<void(Dialog*)> act)
{
    // Parenting the timer to scope ends the watch when the fixture's watches object is destroyed.
    auto* timer = new QTimer(&scope);
    // The 10 second deadline counts from when the watch is armed, not from when the dialog opens.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // The timer stops before act runs, because act may open a modal box and spin the event
            // loop, where a running timer would fire again; deleteLater is used because the timer
            // is still inside its own timeout.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not show";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(10);
}

// Types a name into the file dialog and presses its accept button.
QPushButton* acceptButton(QFileDialog* dialog)
{
    // The object names are those Qt gives the widgets of its own, non-native file dialog; an open
    // dialog has an Open button and a save dialog a Save one.
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    return accept ? accept : buttons->button(QDialogButtonBox::Save);
}

void typeAndAccept(QFileDialog* dialog, const QString& name)
{
    // Setting the text alone accepts nothing; the click does, and it blocks while any box it opens
    // waits for an answer.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    acceptButton(dialog)->click();
}

class QtSystemDialogsTest : public ::testing::Test
{
protected:
    // Creates empty ding.wav and other.txt in a fresh folder and shows the window that owns the
    // dialogs.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"ding.wav", "other.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        window.show();
    }

    std::string path(const char* name) const { return folder.filePath(QString::fromLatin1(name)).toStdString(); }
    std::string folderPath() const { return folder.path().toStdString(); }
    platform::WindowHandle owner() { return platform::windowHandle(&window); }

    // Opens on the test folder with one filter pair, filter index 1 and the title the first test
    // checks; returns whether the user accepted.
    bool openWave()
    {
        return dialog.ShowOpen(owner(), "", folderPath(), {1, {"Wave Sound (*.wav)"}}, {1, {"*.wav"}}, 1, "",
                               "Choose a sound");
    }

    QTemporaryDir folder;
    QWidget window;
    QObject watches;
    // layer is declared before dialog because members are built in declaration order and dialog is
    // constructed with a reference to layer.
    platform::QtSystemDialogs layer;
    CommonDialog dialog{layer};
};

TEST_F(QtSystemDialogsTest, OpenPicksAFileThroughQtsOwnDialog)
{
    dialog.setOSPFileMustExist(true);
    dialog.setOSPPathMustExist(true);
    QStringList shownFilters;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        EXPECT_EQ(fileDialog->parentWidget(), &window);
        EXPECT_TRUE(fileDialog->isModal());
        EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(fileDialog->windowTitle(), "Choose a sound");
        // With files required to exist, the dialog only takes an existing file.
        EXPECT_EQ(fileDialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(fileDialog->directory().absolutePath(), folder.path());
        auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i)
            shownFilters << types->itemText(i);
        typeAndAccept(fileDialog, QStringLiteral("ding.wav"));
    });

    ASSERT_TRUE(openWave());
    EXPECT_EQ(shownFilters, QStringList{"Wave Sound (*.wav)"});
    EXPECT_EQ(dialog.OSRPathFile(), path("ding.wav"));
    // The path comes back with a trailing slash and the extension without its dot; the short 8.3
    // names stay empty.
    EXPECT_EQ(dialog.OSRPath(), folderPath() + "/");
    EXPECT_EQ(dialog.OSRFile(), "ding.wav");
    EXPECT_EQ(dialog.OSRExtension(), "wav");
    EXPECT_EQ(dialog.OSR83PathFile(), "");
    EXPECT_EQ(dialog.OSR83File(), "");
    EXPECT_FALSE(dialog.OSRReadOnly());
}

TEST_F(QtSystemDialogsTest, AMissingFileCannotBeChosenWhenFilesMustExist)
{
    dialog.setOSPFileMustExist(true);
    bool acceptable = true;
    bool stillOpen = false;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        typeAndAccept(fileDialog, QStringLiteral("missing.wav"));
        // The typed name is missing, so Qt leaves the accept button disabled and the click does
        // nothing; the dialog is then rejected by hand.
        acceptable = acceptButton(fileDialog)->isEnabled();
        stillOpen = fileDialog->isVisible();
        fileDialog->reject();
    });

    EXPECT_FALSE(openWave());
    EXPECT_FALSE(acceptable);
    EXPECT_TRUE(stillOpen);
    // A cancelled dialog leaves "Error" as the chosen path.
    EXPECT_EQ(dialog.OSRPathFile(), "Error");
}

TEST_F(QtSystemDialogsTest, AFolderThatDoesNotExistIsRefusedWhenPathsMustExist)
{
    dialog.setOSPPathMustExist(true);
    bool warned = false;
    bool stillOpen = false;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        // Armed before typing, since the click that meets the missing folder opens the warning
        // modally and only returns once it is answered.
        whenShown<QMessageBox>(watches, [&](QMessageBox* box) {
            warned = box->text().contains(QStringLiteral("does not exist"));
            box->accept();
        });
        // An absolute name inside a folder that does not exist.
        typeAndAccept(fileDialog, folder.filePath(QStringLiteral("nowhere/new.wav")));
        stillOpen = fileDialog->isVisible();
        fileDialog->reject();
    });

    EXPECT_FALSE(dialog.ShowSave(owner(), "", folderPath(), {1, {"Wave Sound (*.wav)"}}, {1, {"*.wav"}}, 1, "wav",
                                 "Save the sound"));
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stillOpen);
}

TEST_F(QtSystemDialogsTest, AMissingFileIsOpenedOnlyWhenTheUserAgreesToCreateIt)
{
    dialog.setOSPPromptCreateIfNotExists(true);
    dialog.setOSPFileMustExist(true);
    QStringList questions;
    bool openAfterNo = false;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        // The first question is answered No, which keeps the file dialog open; the second watch is
        // armed only after that click returned, so it catches the next box.
        whenShown<QMessageBox>(watches, [&](QMessageBox* box) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        });
        typeAndAccept(fileDialog, QStringLiteral("new.wav"));
        openAfterNo = fileDialog->isVisible();
        whenShown<QMessageBox>(watches, [&](QMessageBox* box) {
            questions << box->text();
            box->button(QMessageBox::Yes)->click();
        });
        typeAndAccept(fileDialog, QStringLiteral("new.wav"));
    });

    ASSERT_TRUE(openWave());
    EXPECT_TRUE(openAfterNo);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Create the file?")));
    EXPECT_EQ(dialog.OSRPathFile(), path("new.wav"));
    // Agreeing to create only reports the path; the file itself is not made.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("new.wav"))));

    // An existing file needs no question.
    whenShown<QFileDialog>(watches,
                           [&](QFileDialog* fileDialog) { typeAndAccept(fileDialog, QStringLiteral("ding.wav")); });
    ASSERT_TRUE(openWave());
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(QtSystemDialogsTest, SaveAddsTheDefaultExtensionAndAsksBeforeOverwriting)
{
    // Per case: whether overwriting needs a question, the name typed, the name expected back and
    // whether a question is expected.
    const struct
    {
        bool promptIfExists;
        const char* typed;
        const char* chosen;
        bool asked;
    } cases[] = {
        {false, "chime", "chime.wav", false},
        {true, "chime.ogg", "chime.ogg", false},
        {true, "ding", "ding.wav", true},
        {false, "ding.wav", "ding.wav", false},
    };
    // "chime" gets the default extension wav; "chime.ogg" keeps its own; "ding" becomes the
    // existing ding.wav and, with the prompt on, is asked about; "ding.wav" with the prompt off is
    // not.
    for (const auto& c : cases) {
        dialog.setOSPPromptIfExists(c.promptIfExists);
        bool asked = false;
        whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
            EXPECT_EQ(fileDialog->acceptMode(), QFileDialog::AcceptSave);
            // The box watch is armed only when a question is expected.
            if (c.asked) {
                whenShown<QMessageBox>(watches, [&](QMessageBox* box) {
                    asked = true;
                    box->button(QMessageBox::Yes)->click();
                });
            }
            typeAndAccept(fileDialog, QString::fromLatin1(c.typed));
        });
        EXPECT_TRUE(
            dialog.ShowSave(owner(), "", folderPath(), {1, {"Wave Sound (*.wav)"}}, {1, {"*.wav"}}, 1, "wav", ""));
        EXPECT_EQ(asked, c.asked) << c.typed;
        EXPECT_EQ(dialog.OSRPathFile(), path(c.chosen)) << c.typed;
        EXPECT_EQ(dialog.OSRFile(), c.chosen);
    }
}

TEST_F(QtSystemDialogsTest, TheReadOnlyBoxIsShownCheckedAndReported)
{
    // Per case: the read-only flags set, whether the user clicks the box, whether the box should
    // show and the read-only state expected back.
    const struct
    {
        bool check, hide, userToggles;
        bool boxShown, readOnly;
    } cases[] = {
        {false, false, false, true, false}, {true, false, false, true, true},   {true, false, true, true, false},
        {false, false, true, true, true},   {false, true, false, false, false},
    };
    // Checked and untouched reports read-only; checked then clicked reports not; unchecked then
    // clicked reports read-only; hidden shows no box and reports not.
    for (const auto& c : cases) {
        dialog.setOSPCheckReadOnly(c.check);
        dialog.setOSPHideReadOnly(c.hide);
        bool boxShown = false;
        whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
            // Takes the dialog's first check box as the read-only one.
            auto* box = fileDialog->findChild<QCheckBox*>();
            boxShown = box && box->isVisible();
            if (boxShown) {
                EXPECT_EQ(box->isChecked(), c.check);
                if (c.userToggles)
                    box->click();
            }
            typeAndAccept(fileDialog, QStringLiteral("ding.wav"));
        });
        EXPECT_TRUE(openWave());
        EXPECT_EQ(boxShown, c.boxShown);
        EXPECT_EQ(dialog.OSRReadOnly(), c.readOnly);
    }
}

TEST_F(QtSystemDialogsTest, AnOwnerClosedWhileItsDialogIsOpenEndsTheDialogAsCancelled)
{
    // Made by the test because it is deleted while its dialog runs.
    auto* owningWindow = new QWidget;
    owningWindow->show();
    QPointer<QFileDialog> shown;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        shown = fileDialog;
        // Deleting the owner inside the modal loop destroys the file dialog, its child, with it;
        // the QPointer going null shows this, and ShowOpen reports a cancel.
        delete owningWindow;
    });
    EXPECT_FALSE(dialog.ShowOpen(platform::windowHandle(owningWindow), "", folderPath(), {1, {"Wave Sound (*.wav)"}},
                                 {1, {"*.wav"}}, 1, "", ""));
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(dialog.OSRPathFile(), "Error");
}

TEST_F(QtSystemDialogsTest, TheFilterIndexSelectsAPairAndTheUsersChoiceComesBack)
{
    platform::FileDialogRecord record;
    record.owner = owner();
    // Pairs of label and pattern, each part ended by a NUL; the explicit length 19 + 6 + 11 + 13 =
    // 49 keeps the embedded NULs that a plain C string would stop at.
    record.filter = std::string("Wave Sound (*.wav)\0*.wav\0Everything\0*.txt; *.wav\0\0", 49);
    // The index counts from 1, so 2 preselects the second pair, "Everything".
    record.filterIndex = 2;
    // A buffer of 1026 spaces for the chosen name, with maxFile giving the same size.
    record.file = std::string(1026, ' ');
    record.maxFile = 1026;
    record.initialDir = folderPath() + '\0';
    QStringList shown;
    QString selected;
    whenShown<QFileDialog>(watches, [&](QFileDialog* fileDialog) {
        auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        selected = types->currentText();
        // The user picks the first type, which comes back as index 1.
        types->setCurrentIndex(0);
        typeAndAccept(fileDialog, QStringLiteral("ding.wav"));
    });

    ASSERT_TRUE(layer.getOpenFileName(record));
    EXPECT_EQ(shown, (QStringList{"Wave Sound (*.wav)", "Everything"}));
    EXPECT_EQ(selected, "Everything");
    EXPECT_EQ(record.filterIndex, 1u);
}

TEST_F(QtSystemDialogsTest, ColorStartsFromTheInitialColourAndReturnsTheChoice)
{
    QColor initial;
    QColor firstCustom;
    whenShown<QColorDialog>(watches, [&](QColorDialog* colorDialog) {
        EXPECT_EQ(colorDialog->parentWidget(), &window);
        initial = colorDialog->currentColor();
        firstCustom = QColorDialog::customColor(0);
        colorDialog->setCurrentColor(QColor(0, 128, 255));
        colorDialog->accept();
    });
    // Set to white before the call; the dialog shows black in its place.
    QColorDialog::setCustomColor(0, Qt::white);
    // Red sits in the low byte: 0x0000FF opens as pure red, and the chosen QColor(0, 128, 255)
    // comes back with blue 0xFF in the third byte, green 0x80 in the second and red 0 in the
    // lowest.
    EXPECT_EQ(dialog.ShowColor(owner(), 0x0000FF), 0x00FF8000);
    EXPECT_EQ(initial, QColor(255, 0, 0));
    EXPECT_EQ(firstCustom, QColor(Qt::black));

    whenShown<QColorDialog>(watches, [&](QColorDialog* colorDialog) { colorDialog->reject(); });
    // A rejected colour dialog gives -1.
    EXPECT_EQ(dialog.ShowColor(owner(), 0x0000FF), -1);
}

TEST_F(QtSystemDialogsTest, FontStartsFromTheInitialFontAndReportsTheChoice)
{
    QFont initial;
    whenShown<QFontDialog>(watches, [&](QFontDialog* fontDialog) {
        EXPECT_EQ(fontDialog->parentWidget(), &window);
        initial = fontDialog->currentFont();
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(14);
        chosen.setItalic(true);
        chosen.setStrikeOut(true);
        fontDialog->setCurrentFont(chosen);
        fontDialog->accept();
    });
    // The flags after name and size open the dialog bold, not italic and underlined, as the checks
    // on initial show; the reported choice has no bold or underline because the chosen QFont sets
    // neither.
    ASSERT_TRUE(dialog.ShowFont(owner(), "DejaVu Sans", 12, true, false, true, false));
    EXPECT_EQ(initial.family(), "DejaVu Sans");
    EXPECT_EQ(initial.pointSize(), 12);
    EXPECT_TRUE(initial.bold());
    EXPECT_FALSE(initial.italic());
    EXPECT_TRUE(initial.underline());
    EXPECT_EQ(dialog.FontName(), "DejaVu Serif");
    EXPECT_EQ(dialog.FontSize(), 14);
    EXPECT_FALSE(dialog.FontBold());
    EXPECT_TRUE(dialog.FontItalic());
    EXPECT_FALSE(dialog.FontUnderline());
    EXPECT_TRUE(dialog.FontStrikeThru());

    whenShown<QFontDialog>(watches, [&](QFontDialog* fontDialog) { fontDialog->reject(); });
    EXPECT_FALSE(dialog.ShowFont(owner(), "DejaVu Sans", 12, true, false, true, false));
    // Cancelling leaves "Error" as the font name.
    EXPECT_EQ(dialog.FontName(), "Error");
}

// The Qt layer as it behaves with a printer installed.
class WithPrinter : public platform::QtSystemDialogs
{
protected:
    // Reports a printer so that the print dialogs open even on a machine without one.
    bool printerInstalled() const override { return true; }
};

TEST_F(QtSystemDialogsTest, PrintAndPrintSetupAnswerWhetherTheUserConfirmed)
{
    WithPrinter printing;
    CommonDialog printDialogs{printing};
    QString title;
    whenShown<QPrintDialog>(watches, [&](QPrintDialog* printDialog) {
        EXPECT_EQ(printDialog->parentWidget(), &window);
        // Printing to a file and page ranges are switched off.
        EXPECT_FALSE(printDialog->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(printDialog->testOption(QAbstractPrintDialog::PrintPageRange));
        printDialog->accept();
    });
    EXPECT_TRUE(printDialogs.ShowPrint(owner()));

    whenShown<QPrintDialog>(watches, [&](QPrintDialog* printDialog) {
        title = printDialog->windowTitle();
        printDialog->reject();
    });
    EXPECT_FALSE(printDialogs.ShowPrintSetup(owner()));
    // Print setup shows the print dialog under its own title.
    EXPECT_EQ(title, "Print Setup");
}

TEST_F(QtSystemDialogsTest, WithoutAPrinterThePrintDialogsSaySoAndAreNotConfirmed)
{
    // Needs a machine without printers; with one, LUMITAP_SKIP_OR_FAIL from ci.h ends the test.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        LUMITAP_SKIP_OR_FAIL("this machine has a printer");
    // Print and print setup must each show the same message box, owned by the window, and report
    // no confirmation.
    for (const bool setup : {false, true}) {
        QString message;
        whenShown<QMessageBox>(watches, [&](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), &window);
            message = box->text();
            box->accept();
        });
        EXPECT_FALSE(setup ? dialog.ShowPrintSetup(owner()) : dialog.ShowPrint(owner()));
        EXPECT_EQ(message, "No printers are installed.");
    }
}

} // namespace
