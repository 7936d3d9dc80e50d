/*
 * Wraps the system's open, save, colour, font and print dialogs. Each Show call fills a record
 * from the caller's values and the flag words built by the option setters, hands it to the
 * SystemDialogs it was given, and copies what comes back into the result fields. Open and save
 * share one path and one file record, which keeps its contents between calls. A confirmed file
 * fills the OSR results; a cancelled one sets them to "Error". Font sizes go to the dialog in
 * tenths of a point and come back rounded to whole points.
 */
#include "core/dialogs/commondialog.h"

#include "core/dialogs/programerror.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t fileRecordSize = 76;
constexpr uint32_t colorRecordSize = 36;
constexpr uint32_t fontRecordSize = 60;
constexpr uint32_t printRecordSize = 66;

// The blank padding after the default name gives the dialog room to write a longer path; maxFile
// is set from the padded length.
constexpr std::size_t fileBufferBlanks = 1024;
constexpr std::size_t fileTitleBlanks = 512;
// Room for the short path; a result of this length or more is discarded.
constexpr std::size_t shortPathCapacity = 128;

constexpr int32_t normalWeight = 400;
constexpr int32_t boldWeight = 700;
constexpr uint8_t defaultCharSet = 1;
constexpr uint8_t romanFamily = 16;
constexpr uint32_t fontDialogFlags = platform::fontflag::screenFonts | platform::fontflag::printerFonts |
                                     platform::fontflag::initToLogFont | platform::fontflag::effects |
                                     platform::fontflag::limitSize | platform::fontflag::forceFontExist;
constexpr int32_t smallestPointSize = 1;
constexpr int32_t largestPointSize = 255;

constexpr uint32_t printFlags = platform::printflag::noSelection | platform::printflag::noPageNums |
                                platform::printflag::hidePrintToFile | platform::printflag::noNetworkButton;

const std::string failureText = "Error";

void raiseFilterError(const char* source)
{
    throw ProgramError(1000, source, "The boundaries and sizes of the Filter arrays must be the same.");
}

// Name NUL pattern NUL for every pair; the list's terminator is the NUL that ends the text.
std::string filterText(const CommonDialog::TextArray& names, const CommonDialog::TextArray& types)
{
    std::string text;
    // Indexes run from lowerBound to upperBound, so empty arrays add nothing and the text is a
    // lone NUL.
    for (int index = names.lowerBound; index <= names.upperBound(); ++index)
        text += names.at(index) + '\0' + types.at(index) + '\0';
    return text + '\0';
}

// `length` characters of `text` from `start`, as far as the text reaches.
std::string slice(const std::string& text, std::size_t start, std::size_t length = std::string::npos)
{
    // A start beyond the text gives empty text where substr would throw.
    return start >= text.size() ? std::string() : text.substr(start, length);
}

std::string toLowerAscii(std::string text)
{
    // Only A to Z are lowered, so the result does not depend on the current locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Tenths of a point to whole points, an exact half going to the even neighbour.
int16_t wholePoints(int32_t tenths)
{
    int32_t points = tenths / 10;
    const int32_t rest = tenths % 10;
    // Rounds half to even: 125 tenths gives 12 with rest 5, and 12 is even, so 12; 135 gives 14;
    // -135 gives -14, since the remainder keeps the sign of the dividend.
    if (rest > 5 || (rest == 5 && points % 2 != 0))
        ++points;
    else if (rest < -5 || (rest == -5 && points % 2 != 0))
        --points;
    // Clamped so that any int32 input fits the int16 result.
    return static_cast<int16_t>(
        std::clamp<int32_t>(points, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace

bool CommonDialog::ShowOpen(platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                            const std::string& strDefaultFolder, const TextArray& strFilterNames,
                            const TextArray& strFilterTypes, int16_t intFilterIndex, const std::string& strDefaultExt,
                            const std::string& strDialogTitle)
{
    return showFileDialog(false, frmObject, strDefaultFileName, strDefaultFolder, strFilterNames, strFilterTypes,
                          intFilterIndex, strDefaultExt, strDialogTitle);
}

bool CommonDialog::ShowSave(platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                            const std::string& strDefaultFolder, const TextArray& strFilterNames,
                            const TextArray& strFilterTypes, int16_t intFilterIndex, const std::string& strDefaultExt,
                            const std::string& strDialogTitle)
{
    return showFileDialog(true, frmObject, strDefaultFileName, strDefaultFolder, strFilterNames, strFilterTypes,
                          intFilterIndex, strDefaultExt, strDialogTitle);
}

bool CommonDialog::showFileDialog(bool save, platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                                  const std::string& strDefaultFolder, const TextArray& strFilterNames,
                                  const TextArray& strFilterTypes, int16_t intFilterIndex,
                                  const std::string& strDefaultExt, const std::string& strDialogTitle)
{
    // The bounds are compared before fileRecord_ or any result is touched, so the error leaves the
    // previous results in place.
    if (strFilterNames.lowerBound != strFilterTypes.lowerBound ||
        strFilterNames.upperBound() != strFilterTypes.upperBound())
        raiseFilterError(save ? "ShowSave" : "ShowOpen");

    // The record is a member, so fields not set below keep whatever the previous call or dialog
    // left in them.
    platform::FileDialogRecord& record = fileRecord_;
    record.structSize = fileRecordSize;
    record.owner = frmObject;
    record.filter = filterText(strFilterNames, strFilterTypes);
    // Widened through int32 so a negative index keeps its sign bits: -1 becomes 0xFFFFFFFF.
    record.filterIndex = static_cast<uint32_t>(static_cast<int32_t>(intFilterIndex));
    record.file = strDefaultFileName + std::string(fileBufferBlanks, ' ') + std::string(2, '\0');
    record.maxFile = static_cast<uint32_t>(record.file.size());
    record.defaultExt = strDefaultExt + std::string(2, '\0');
    // The title buffer starts with a NUL so it reads as empty text while still offering its padded
    // length as maxFileTitle.
    record.fileTitle = '\0' + std::string(fileTitleBlanks, ' ') + std::string(2, '\0');
    record.maxFileTitle = static_cast<uint32_t>(record.fileTitle.size());
    record.initialDir = strDefaultFolder + std::string(2, '\0');
    record.title = strDialogTitle;
    record.flags = OpenSaveFlags;

    // The same record goes to either dialog; only the call differs between open and save.
    const bool confirmed = save ? dialogs_.getSaveFileName(record) : dialogs_.getOpenFileName(record);
    if (!confirmed) {
        setFileFailure();
        return false;
    }
    takeFileResults();
    return true;
}

void CommonDialog::takeFileResults()
{
    const std::string& buffer = fileRecord_.file;
    const std::size_t nameStart = fileRecord_.fileOffset;
    // Each part is cut at its first NUL, since the buffer holds the dialog's text followed by
    // leftover padding.
    OSRPathFile_ = StripNull(buffer);
    // With "C:\dir\a.txt" in the buffer and fileOffset 7, the path is "C:\dir\" and the file
    // "a.txt"; a fileExtension of 9 gives "txt".
    OSRPath_ = StripNull(slice(buffer, 0, nameStart));
    // Up to the next-to-last character: the buffer ends with two NULs.
    OSRFile_ = StripNull(buffer.size() > nameStart + 1 ? buffer.substr(nameStart, buffer.size() - 1 - nameStart)
                                                       : std::string());
    OSRExtension_ = StripNull(slice(buffer, fileRecord_.fileExtension));

    // A short form that does not fit the buffer counts as none.
    std::string shortPath(shortPathCapacity, '\0');
    const uint32_t length = dialogs_.getShortPathName(OSRPathFile_, shortPath);
    // Only a length from 1 to 127 is accepted, and the short form is converted to ASCII lower
    // case.
    OSR83PathFile_ = length > 0 && length < shortPathCapacity ? toLowerAscii(shortPath.substr(0, length)) : "";
    const std::size_t slash = OSR83PathFile_.rfind('/');
    // The short file name is what follows the last '/'; with no '/' the whole short path is used,
    // and an empty short path gives an empty name.
    OSR83File_ = slash == std::string::npos ? OSR83PathFile_ : OSR83PathFile_.substr(slash + 1);

    OSRReadOnly_ = hasBit(fileRecord_.flags, platform::fileflag::readOnly);
}

void CommonDialog::setFileFailure()
{
    OSRPathFile_ = failureText;
    OSRPath_ = failureText;
    OSRFile_ = failureText;
    OSRExtension_ = failureText;
    OSR83File_ = failureText;
    OSR83PathFile_ = failureText;
    OSRReadOnly_ = false;
}

int32_t CommonDialog::ShowColor(platform::WindowHandle frmObject, int32_t lngRGBInit)
{
    platform::ColorDialogRecord record;
    record.structSize = colorRecordSize;
    record.owner = frmObject;
    // The initial colour is passed as its unsigned bit pattern, and rgbInit is always added to the
    // caller's colour option bits.
    record.rgbResult = static_cast<uint32_t>(lngRGBInit);
    // Custom colours start black on every call; the ones the user defines are not kept.
    record.customColors.fill(0);
    record.flags = ColorFlags | platform::colorflag::rgbInit;
    if (!dialogs_.chooseColor(record))
        return -1;
    return static_cast<int32_t>(record.rgbResult);
}

bool CommonDialog::ShowFont(platform::WindowHandle frmObject, const std::string& strDefaultFontName,
                            int16_t intDefaultFontSize, bool bBold, bool bItalic, bool bUnderline, bool bStrikeThru)
{
    platform::LogicalFont font;
    font.weight = bBold ? boldWeight : normalWeight;
    font.italic = bItalic ? 1 : 0;
    font.underline = bUnderline ? 1 : 0;
    font.strikeOut = bStrikeThru ? 1 : 0;
    font.charSet = defaultCharSet;
    font.pitchAndFamily = romanFamily;
    // The face-name field is built from the default name; after the call it is read back up to its
    // first NUL.
    font.faceName = platform::faceNameField(strDefaultFontName, ' ');

    platform::FontDialogRecord record;
    record.structSize = fontRecordSize;
    record.owner = frmObject;
    record.logFont = &font;
    // The dialog takes sizes in tenths of a point, so 12 points go in as 120; an int16 times 10
    // always fits int32.
    record.pointSize = 10 * intDefaultFontSize;
    record.flags = fontDialogFlags;
    record.fontType = platform::regularFontType;
    record.sizeMin = smallestPointSize;
    record.sizeMax = largestPointSize;

    if (!dialogs_.chooseFont(record)) {
        FontName_ = failureText;
        FontSize_ = 0;
        FontBold_ = false;
        FontItalic_ = false;
        FontStrikeThru_ = false;
        FontUnderline_ = false;
        return false;
    }
    FontName_ = StripNull(font.faceName);
    FontSize_ = wholePoints(record.pointSize);
    // Any weight at or above the bold weight counts as bold, so heavier weights do too.
    FontBold_ = font.weight >= boldWeight;
    FontItalic_ = font.italic != 0;
    FontUnderline_ = font.underline != 0;
    FontStrikeThru_ = font.strikeOut != 0;
    return true;
}

bool CommonDialog::ShowPrint(platform::WindowHandle frmObject)
{
    // Only a return value of exactly 1 counts as confirmed; zero and any other value give false.
    return printDialog(frmObject, printFlags) == 1;
}

bool CommonDialog::ShowPrintSetup(platform::WindowHandle frmObject)
{
    return printDialog(frmObject, platform::printflag::printSetup) == 1;
}

int CommonDialog::printDialog(platform::WindowHandle frmObject, uint32_t flags)
{
    platform::PrintDialogRecord record;
    record.structSize = printRecordSize;
    record.owner = frmObject;
    record.flags = flags;
    return dialogs_.printDlg(record);
}

std::string CommonDialog::StripNull(const std::string& text)
{
    // find returns npos when there is no NUL, and substr then keeps the whole text.
    return text.substr(0, text.find('\0'));
}
