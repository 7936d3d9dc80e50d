/*
 * Implements the system dialogs for opening and saving files, choosing colours and fonts, and
 * printing, all with Qt's own non-native dialogs. Each dialog translates the caller's record in
 * and the user's choice back out. Every dialog is built through ScopedDialog, so it is freed on
 * each return path even if its owner deletes it while it is modal. Both file dialogs go through
 * runFileDialog. It turns the NUL-separated filter text into Qt name filters through nameFilters,
 * and FileDialog::accept adds the path and create checks. Records change only on acceptance,
 * except the colour table, which is written back after either outcome.
 */
#include "platform/qt/qtsystemdialogs.h"

#include "platform/qt/qtcolor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A dialog made on the heap and deleted at the end of the scope, unless its
// owner has deleted it already while it was open.
template <typename Dialog> class ScopedDialog
{
public:
    // dialog_ is a QPointer, so it turns null if the owner widget deletes the dialog while it is
    // open.
    template <typename... Args> explicit ScopedDialog(Args&&... args) : dialog_(new Dialog(std::forward<Args>(args)...))
    {
    }
    // Deleting a null pointer does nothing, so a dialog its owner already deleted is not freed
    // twice.
    ~ScopedDialog() { delete dialog_.data(); }
    ScopedDialog(const ScopedDialog&) = delete;
    ScopedDialog& operator=(const ScopedDialog&) = delete;

    Dialog* operator->() const { return dialog_.data(); }
    Dialog* get() const { return dialog_.data(); }

    // Shows the dialog modally; true when the user accepted it.
    bool exec() { return dialog_->exec() == QDialog::Accepted && dialog_; }

private:
    QPointer<Dialog> dialog_;
};

// A record's text up to its first NUL.
QString untilNull(const std::string& text)
{
    // find gives npos when there is no NUL, and min clamps that to the whole length: "abc\0xyz"
    // gives "abc", "abc" stays "abc".
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.find('\0'), text.size())));
}

// The filter pairs as Qt name filters, "name (pattern pattern)", and their names.
// The dialog hides the part in parentheses, so the user sees the names as given.
struct NameFilters
{
    QStringList filters;
    QStringList names;
};

// Walks name\0patterns\0 pairs. For "Text\0*.txt; *.log\0\0": nameEnd 4 and patternEnd 17 give
// "Text (*.txt *.log)" and the name "Text". Then position 18 meets nameEnd 18 and the loop ends.
NameFilters nameFilters(const std::string& filter)
{
    NameFilters result;
    std::size_t position = 0;
    while (position < filter.size()) {
        const std::size_t nameEnd = filter.find('\0', position);
        // An empty name (the second NUL that closes the list) or a name with no NUL after it ends
        // the parse.
        if (nameEnd == std::string::npos || nameEnd == position)
            break;
        // A last pattern without its NUL runs to the end of the text; position then passes size
        // and the loop stops.
        const std::size_t patternEnd = std::min(filter.find('\0', nameEnd + 1), filter.size());
        const QString name = QString::fromUtf8(filter.data() + position, static_cast<qsizetype>(nameEnd - position));
        const QString patterns =
            QString::fromUtf8(filter.data() + nameEnd + 1, static_cast<qsizetype>(patternEnd - nameEnd - 1));
        // Qt wants patterns separated by spaces, so the semicolon pieces are split, emptied pieces
        // dropped and blanks trimmed.
        QStringList parts = patterns.split(u';', Qt::SkipEmptyParts);
        for (QString& part : parts)
            part = part.trimmed();
        result.filters.append(QStringLiteral("%1 (%2)").arg(name, parts.join(u' ')));
        // names is kept parallel to filters, so one index means the same filter in both lists.
        result.names.append(name.trimmed());
        position = patternEnd + 1;
    }
    return result;
}

// Qt's file dialog with the checks it does not make itself.
class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget* owner, uint32_t flags) : QFileDialog(owner), flags_(flags) {}

protected:
    // Folders pass unchecked so Qt can open them; only a chosen file is checked, and a refusal
    // keeps the dialog open.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.first()).isDir() && !acceptable(QFileInfo(files.first())))
            return;
        QFileDialog::accept();
    }

private:
    bool acceptable(const QFileInfo& file)
    {
        // With pathMustExist the file's parent folder has to exist, whether or not the file does.
        if ((flags_ & fileflag::pathMustExist) && !file.absoluteDir().exists()) {
            QMessageBox::warning(
                this, windowTitle(),
                tr("%1\nThe folder does not exist.\nCheck the folder name and try again.").arg(file.absolutePath()));
            return false;
        }
        // The create question is asked only when opening a missing file; answering No keeps the
        // dialog open.
        if ((flags_ & fileflag::createPrompt) && acceptMode() == AcceptOpen && !file.exists())
            return QMessageBox::question(this, windowTitle(),
                                         tr("%1\nThis file does not exist.\nCreate the file?").arg(file.fileName())) ==
                   QMessageBox::Yes;
        return true;
    }

    uint32_t flags_;
};

bool runFileDialog(FileDialogRecord& record, QFileDialog::AcceptMode mode)
{
    const uint32_t flags = record.flags;
    ScopedDialog<FileDialog> dialog(ownerWidget(record.owner), flags);
    // Qt's own widget dialog, whose grid layout receives the read-only box further down.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    const bool open = mode == QFileDialog::AcceptOpen;
    // Asking whether to create a missing file needs a dialog that lets one be named.
    const bool existingOnly = open && (flags & fileflag::fileMustExist) && !(flags & fileflag::createPrompt);
    dialog->setFileMode(existingOnly ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's overwrite question is shown only when the caller asked for overwritePrompt.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(flags & fileflag::overwritePrompt));
    dialog->setOption(QFileDialog::HideNameFilterDetails);

    const QString title = untilNull(record.title);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);

    const auto [filters, shownNames] = nameFilters(record.filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const qsizetype index = static_cast<qsizetype>(record.filterIndex);
        // filterIndex counts from 1: with three filters, 2 selects filters[1], while 0 or 7 falls
        // back to filters[0].
        dialog->selectNameFilter(filters.at(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }

    const QString folder = untilNull(record.initialDir);
    // The initial folder is used only when it exists as a directory.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog->setDirectory(folder);
    // The name arrives padded with the blanks of its buffer.
    QString name = untilNull(record.file);
    while (name.endsWith(u' '))
        name.chop(1);
    if (!name.isEmpty())
        dialog->selectFile(name);
    // An empty extension leaves typed names without a suffix.
    dialog->setDefaultSuffix(untilNull(record.defaultExt));

    // Qt's ReadOnly option forbids changes to the file system; this box only
    // tells the caller that the user wants to open the file without changing it.
    QCheckBox* readOnlyBox = nullptr;
    // When the layout is not a grid, no box is added and the read-only answer comes from the flags
    // alone.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (open && !(flags & fileflag::hideReadOnly) && grid) {
        readOnlyBox = new QCheckBox(QFileDialog::tr("Open as &read-only"), dialog.get());
        readOnlyBox->setChecked(flags & fileflag::readOnly);
        // Added on a new last row; the column span of -1 runs it to the right edge.
        grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, -1);
    }

    // Also false when the owner deleted the dialog during exec.
    if (!dialog.exec())
        return false;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        return false;
    // With the details hidden, Qt may answer with the name as shown.
    const QString selectedFilter = dialog->selectedNameFilter();
    // When neither list holds the answer, filterIndex keeps the caller's value.
    qsizetype selected = filters.indexOf(selectedFilter);
    if (selected < 0)
        selected = shownNames.indexOf(selectedFilter);
    if (selected >= 0)
        record.filterIndex = static_cast<uint32_t>(selected + 1);
    const bool readOnly = readOnlyBox ? readOnlyBox->isChecked() : (flags & fileflag::readOnly) != 0;
    // Only the first selected file is reported, and the result is whatever fillFileRecord returns.
    return fillFileRecord(record, files.first().toStdString(), readOnly);
}

} // namespace

bool QtSystemDialogs::getOpenFileName(FileDialogRecord& record)
{
    return runFileDialog(record, QFileDialog::AcceptOpen);
}

bool QtSystemDialogs::getSaveFileName(FileDialogRecord& record)
{
    return runFileDialog(record, QFileDialog::AcceptSave);
}

uint32_t QtSystemDialogs::getShortPathName(const std::string&, std::string&)
{
    // Always 0, and the output text is left untouched.
    return 0;
}

bool QtSystemDialogs::chooseColor(ColorDialogRecord& record)
{
    // Qt keeps the custom colours for the whole program; the record's table
    // goes in and comes back out, so each caller sees its own.
    for (int i = 0; i < customColorCount; ++i)
        QColorDialog::setCustomColor(i, toQColor(record.customColors[static_cast<std::size_t>(i)]));
    ScopedDialog<QColorDialog> dialog(ownerWidget(record.owner));
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // Without rgbInit the dialog starts from Qt's default colour instead of rgbResult.
    if (record.flags & colorflag::rgbInit)
        dialog->setCurrentColor(toQColor(record.rgbResult));
    const bool accepted = dialog.exec();
    // Copied back even on cancel, so the caller's table follows any custom colours the user
    // edited.
    for (int i = 0; i < customColorCount; ++i)
        record.customColors[static_cast<std::size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    if (!accepted)
        return false;
    // Packed with red in the low byte: pure blue gives 0xFF0000.
    record.rgbResult = fromQColor(dialog->selectedColor());
    return true;
}

bool QtSystemDialogs::chooseFont(FontDialogRecord& record)
{
    // record.logFont must point at a font; it is dereferenced without a check.
    LogicalFont& logFont = *record.logFont;
    QFont initial;
    if (record.flags & fontflag::initToLogFont) {
        const QString face = untilNull(logFont.faceName).trimmed();
        if (!face.isEmpty())
            initial.setFamily(face);
        if (logFont.weight > 0)
            initial.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.weight, 1, 1000)));
        initial.setItalic(logFont.italic != 0);
        initial.setUnderline(logFont.underline != 0);
        initial.setStrikeOut(logFont.strikeOut != 0);
    }
    if (record.pointSize > 0)
        initial.setPointSizeF(record.pointSize / 10.0);

    ScopedDialog<QFontDialog> dialog(initial, ownerWidget(record.owner));
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    if (!dialog.exec())
        return false;

    const QFont font = dialog->selectedFont();
    const QFontInfo info(font);
    logFont.faceName = faceNameField(font.family().toStdString(), '\0');
    // Negated pixel size of the font actually matched: 16 pixels gives -16.
    logFont.height = -info.pixelSize();
    logFont.weight = font.weight();
    logFont.italic = font.italic() ? 1 : 0;
    logFont.underline = font.underline() ? 1 : 0;
    logFont.strikeOut = font.strikeOut() ? 1 : 0;
    // pointSizeF is -1 for a font sized in pixels, so the matched font's size is used instead.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF();
    record.pointSize = qRound(points * 10);
    if (record.flags & fontflag::limitSize)
        record.pointSize = std::clamp(record.pointSize, record.sizeMin * 10, record.sizeMax * 10);
    return true;
}

bool QtSystemDialogs::printerInstalled() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

int QtSystemDialogs::printDlg(PrintDialogRecord& record)
{
    // Without printers the user sees a warning and no dialog opens.
    if (!printerInstalled()) {
        QMessageBox::warning(ownerWidget(record.owner), QPrintDialog::tr("Print"),
                             QPrintDialog::tr("No printers are installed."));
        return 0;
    }
    // Declared before the dialog, so the dialog is destroyed first and never outlives the printer
    // it writes to.
    QPrinter printer;
    ScopedDialog<QPrintDialog> dialog(&printer, ownerWidget(record.owner));
    QAbstractPrintDialog::PrintDialogOptions options = dialog->options();
    if (record.flags & printflag::printSetup) {
        // Choosing the printer and its paper, nothing about a print job.
        options = QAbstractPrintDialog::PrintShowPageSize;
        dialog->setWindowTitle(QPrintDialog::tr("Print Setup"));
        // The accept button is relabelled OK when a button box with an Ok button is found;
        // otherwise nothing changes.
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QPrintDialog::tr("OK"));
    } else {
        // Each flag removes one option from Qt's defaults, hiding that choice in the dialog.
        if (record.flags & printflag::noSelection)
            options &= ~QAbstractPrintDialog::PrintSelection;
        if (record.flags & printflag::noPageNums)
            options &= ~(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage);
        if (record.flags & printflag::hidePrintToFile)
            options &= ~QAbstractPrintDialog::PrintToFile;
    }
    dialog->setOptions(options);
    // 1 when the user accepted, 0 on cancel or when the dialog was deleted.
    return dialog.exec() ? 1 : 0;
}

} // namespace platform
