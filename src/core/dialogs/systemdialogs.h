#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// The window that owns a dialog. The toolkit layer keeps its own window pointer
// in it; the plain logic only passes it on.
struct OwnerWindow;
using WindowHandle = OwnerWindow*;

// Bits of FileDialogRecord::flags.
namespace fileflag {
inline constexpr uint32_t readOnly = 0x1;
inline constexpr uint32_t overwritePrompt = 0x2;
inline constexpr uint32_t hideReadOnly = 0x4;
inline constexpr uint32_t noChangeDir = 0x8;
inline constexpr uint32_t noValidate = 0x100;
inline constexpr uint32_t pathMustExist = 0x800;
inline constexpr uint32_t fileMustExist = 0x1000;
inline constexpr uint32_t createPrompt = 0x2000;
inline constexpr uint32_t shareAware = 0x4000;
inline constexpr uint32_t noTestFileCreate = 0x10000;
inline constexpr uint32_t noNetworkButton = 0x20000;
inline constexpr uint32_t noDereferenceLinks = 0x100000;
} // namespace fileflag

// What the open and save dialogs are given and fill back. Texts are UTF-8 and
// carry their NULs: a dialog reads a text up to its first NUL.
struct FileDialogRecord
{
    uint32_t structSize = 0;
    WindowHandle owner = nullptr;
    // Pairs of display name and pattern, each followed by a NUL; the list ends
    // at an empty name. Several patterns in one pair are separated by ';'.
    std::string filter;
    // The selected pair, 1 for the first; the dialog writes back the one the user left selected.
    uint32_t filterIndex = 0;
    // In: the initial file name. Out: the chosen full path and a NUL, written
    // over the start of the buffer, which keeps its length maxFile.
    std::string file;
    uint32_t maxFile = 0;
    // Out: the chosen file's name and a NUL, written over the start of the buffer.
    std::string fileTitle;
    uint32_t maxFileTitle = 0;
    std::string initialDir;
    std::string title;
    // In: the options. Out: readOnly tells whether the read-only box was checked.
    uint32_t flags = 0;
    // Out: positions in `file` of the file name and of its extension (the
    // character after the dot; the NUL after the name when it has none).
    uint32_t fileOffset = 0;
    uint32_t fileExtension = 0;
    // Added to a typed name that has no extension.
    std::string defaultExt;
};

// Bits of ColorDialogRecord::flags.
namespace colorflag {
inline constexpr uint32_t rgbInit = 0x1;
inline constexpr uint32_t fullOpen = 0x2;
inline constexpr uint32_t preventFullOpen = 0x4;
inline constexpr uint32_t solidColor = 0x80;
inline constexpr uint32_t anyColor = 0x100;
} // namespace colorflag

inline constexpr int customColorCount = 16;

// What the colour chooser is given and fills back. Colours are 0x00BBGGRR.
struct ColorDialogRecord
{
    uint32_t structSize = 0;
    WindowHandle owner = nullptr;
    // In: the colour selected when the dialog opens (with rgbInit). Out: the chosen colour.
    uint32_t rgbResult = 0;
    // The user's custom colours, read and written back by the dialog.
    std::array<uint32_t, customColorCount> customColors{};
    uint32_t flags = 0;
};

inline constexpr int faceNameSize = 32;

// A font described the way the font chooser starts from and answers with.
struct LogicalFont
{
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0; // 400 normal, 700 bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    // The family name and a NUL, always faceNameSize characters long.
    std::string faceName = std::string(faceNameSize, '\0');
};

// Bits of FontDialogRecord::flags.
namespace fontflag {
inline constexpr uint32_t screenFonts = 0x1;
inline constexpr uint32_t printerFonts = 0x2;
inline constexpr uint32_t initToLogFont = 0x40;
inline constexpr uint32_t effects = 0x100;
inline constexpr uint32_t limitSize = 0x2000;
inline constexpr uint32_t forceFontExist = 0x10000;
} // namespace fontflag

inline constexpr uint16_t regularFontType = 0x400;

// What the font chooser is given and fills back.
struct FontDialogRecord
{
    uint32_t structSize = 0;
    WindowHandle owner = nullptr;
    LogicalFont* logFont = nullptr;
    // In and out: the size in tenths of a point.
    int32_t pointSize = 0;
    uint32_t flags = 0;
    uint32_t colors = 0;
    uint16_t fontType = 0;
    // Point sizes the user may choose from, with limitSize.
    int32_t sizeMin = 0;
    int32_t sizeMax = 0;
};

// Bits of PrintDialogRecord::flags.
namespace printflag {
inline constexpr uint32_t noSelection = 0x4;
inline constexpr uint32_t noPageNums = 0x8;
inline constexpr uint32_t printSetup = 0x40;
inline constexpr uint32_t hidePrintToFile = 0x100000;
inline constexpr uint32_t noNetworkButton = 0x200000;
} // namespace printflag

// What the print dialog is given.
struct PrintDialogRecord
{
    uint32_t structSize = 0;
    WindowHandle owner = nullptr;
    uint32_t flags = 0;
};

// The system's standard dialogs. Each shows one dialog, modal over the record's
// owner, and returns when the user has closed it.
class SystemDialogs
{
public:
    virtual ~SystemDialogs() = default;

    // True when the user confirmed a file; the record then holds it.
    virtual bool getOpenFileName(FileDialogRecord& record) = 0;
    virtual bool getSaveFileName(FileDialogRecord& record) = 0;

    // Writes the short form of a path into `buffer` (whose size is its
    // capacity) and returns its length; returns the length it needs when it does
    // not fit, and 0 when the path has no short form.
    virtual uint32_t getShortPathName(const std::string& longPath, std::string& buffer) = 0;

    // True when the user chose a colour; it is then in rgbResult.
    virtual bool chooseColor(ColorDialogRecord& record) = 0;

    // True when the user chose a font; *logFont and pointSize then describe it.
    virtual bool chooseFont(FontDialogRecord& record) = 0;

    // 1 when the user confirmed the dialog.
    virtual int printDlg(PrintDialogRecord& record) = 0;
};

// Fills a file record the way the dialogs answer a confirmed `path`: the path
// and the file name over the start of their buffers, the two positions, and the
// read-only bit. False, leaving the record alone, when the path does not fit
// the file buffer.
bool fillFileRecord(FileDialogRecord& record, const std::string& path, bool readOnly);

// A LogicalFont face name: `name` and a NUL, padded with `pad` to faceNameSize.
// The name is cut between characters, never inside one, so the NUL always fits.
std::string faceNameField(const std::string& name, char pad);

} // namespace platform
