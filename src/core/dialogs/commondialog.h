#pragma once

#include "core/dialogs/systemdialogs.h"

#include <cstdint>
#include <string>
#include <vector>

// The system's standard dialogs behind one object: open and save, colour, font,
// print and print setup. Set the options, call a Show operation with the owner
// window and the initial values, then read the results.
class CommonDialog
{
public:
    // A one-dimensional array of texts whose first index is lowerBound.
    struct TextArray
    {
        int lowerBound = 0;
        std::vector<std::string> items;

        int upperBound() const { return lowerBound + static_cast<int>(items.size()) - 1; }
        const std::string& at(int index) const { return items.at(static_cast<std::size_t>(index - lowerBound)); }
    };

    explicit CommonDialog(platform::SystemDialogs& dialogs) : dialogs_(dialogs) {}

    /// Allow the user to select any color.
    bool CPAnyColor() const { return hasBit(ColorFlags, platform::colorflag::anyColor); }
    void setCPAnyColor(bool blnValue) { setBit(ColorFlags, platform::colorflag::anyColor, blnValue); }

    /// Automatically display the Define Custom Colors half of the dialog box.
    bool CPFullOpen() const { return hasBit(ColorFlags, platform::colorflag::fullOpen); }
    void setCPFullOpen(bool blnValue) { setBit(ColorFlags, platform::colorflag::fullOpen, blnValue); }

    /// Disable the button that displays the Define Custom Colors half of the dialog box.
    bool CPDisableFullOpen() const { return hasBit(ColorFlags, platform::colorflag::preventFullOpen); }
    void setCPDisableFullOpen(bool blnValue) { setBit(ColorFlags, platform::colorflag::preventFullOpen, blnValue); }

    /// Only allow the user to select solid colors. If the user attempts to select a non-solid color, convert it to
    /// the closest solid color.
    bool CPSolidColorsOnly() const { return hasBit(ColorFlags, platform::colorflag::solidColor); }
    void setCPSolidColorsOnly(bool blnValue) { setBit(ColorFlags, platform::colorflag::solidColor, blnValue); }

    /// The selected font name.
    const std::string& FontName() const { return FontName_; }
    /// The selected font size.
    int16_t FontSize() const { return FontSize_; }
    /// The selected bold setting.
    bool FontBold() const { return FontBold_; }
    /// The selected italic setting.
    bool FontItalic() const { return FontItalic_; }
    /// The selected strikethru setting.
    bool FontStrikeThru() const { return FontStrikeThru_; }
    /// The selected underline setting.
    bool FontUnderline() const { return FontUnderline_; }

    /// The path name, file name, and extension of the selected file.
    const std::string& OSRPathFile() const { return OSRPathFile_; }
    /// The path name only of the selected file.
    const std::string& OSRPath() const { return OSRPath_; }
    /// The file name and extension only of the selected file.
    const std::string& OSRFile() const { return OSRFile_; }
    /// The extension only of the selected file.
    const std::string& OSRExtension() const { return OSRExtension_; }
    /// The 8.3 file name and extension only of the selected file.
    const std::string& OSR83File() const { return OSR83File_; }
    /// The 8.3 path name, file name, and extension of the selected file.
    const std::string& OSR83PathFile() const { return OSR83PathFile_; }
    /// The read-only attribute of the selected file.
    bool OSRReadOnly() const { return OSRReadOnly_; }

    /// Prompt if a non-existing file is chosen.
    bool OSPPromptCreateIfNotExists() const { return hasBit(OpenSaveFlags, platform::fileflag::createPrompt); }
    void setOSPPromptCreateIfNotExists(bool blnValue)
    {
        setBit(OpenSaveFlags, platform::fileflag::createPrompt, blnValue);
    }

    /// Only allow the selection of existing files.
    bool OSPFileMustExist() const { return hasBit(OpenSaveFlags, platform::fileflag::fileMustExist); }
    void setOSPFileMustExist(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::fileMustExist, blnValue); }

    /// Hide the Open As Read Only check box.
    bool OSPHideReadOnly() const { return hasBit(OpenSaveFlags, platform::fileflag::hideReadOnly); }
    void setOSPHideReadOnly(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::hideReadOnly, blnValue); }

    /// Don't change Windows's current directory to match the one chosen in the dialog box.
    bool OSPPreserveCurrentDirectory() const { return hasBit(OpenSaveFlags, platform::fileflag::noChangeDir); }
    void setOSPPreserveCurrentDirectory(bool blnValue)
    {
        setBit(OpenSaveFlags, platform::fileflag::noChangeDir, blnValue);
    }

    /// If a shortcut file (.lnk or .pif) is chosen, return the shortcut file itself instead of the file or
    /// directory it points to.
    bool OSPReturnShortcutFile() const { return hasBit(OpenSaveFlags, platform::fileflag::noDereferenceLinks); }
    void setOSPReturnShortcutFile(bool blnValue)
    {
        setBit(OpenSaveFlags, platform::fileflag::noDereferenceLinks, blnValue);
    }

    /// Hide and disable the Network button in the dialog box.
    bool OSPHideNetworkButton() const { return hasBit(OpenSaveFlags, platform::fileflag::noNetworkButton); }
    void setOSPHideNetworkButton(bool blnValue)
    {
        setBit(OpenSaveFlags, platform::fileflag::noNetworkButton, blnValue);
    }

    /// Do not create a test file before the box closes. Normally, this check is done to verify that the disk exists,
    /// that there is sufficient disk space, etc. However, this check should not be used on a create-nonmodify
    /// network share. Setting this flag to True skips the check.
    bool OSPNoTestFile() const { return hasBit(OpenSaveFlags, platform::fileflag::noTestFileCreate); }
    void setOSPNoTestFile(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::noTestFileCreate, blnValue); }

    /// Don't check the filename for invalid characters.
    bool OSPNoValidate() const { return hasBit(OpenSaveFlags, platform::fileflag::noValidate); }
    void setOSPNoValidate(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::noValidate, blnValue); }

    /// Prompt the user if the chosen file already exists.
    bool OSPPromptIfExists() const { return hasBit(OpenSaveFlags, platform::fileflag::overwritePrompt); }
    void setOSPPromptIfExists(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::overwritePrompt, blnValue); }

    /// Only allow the selection of existing paths.
    bool OSPPathMustExist() const { return hasBit(OpenSaveFlags, platform::fileflag::pathMustExist); }
    void setOSPPathMustExist(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::pathMustExist, blnValue); }

    /// Check the Open As Read Only box.
    bool OSPCheckReadOnly() const { return hasBit(OpenSaveFlags, platform::fileflag::readOnly); }
    void setOSPCheckReadOnly(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::readOnly, blnValue); }

    /// Ignore any file sharing violations.
    bool OSPIgnoreSharing() const { return hasBit(OpenSaveFlags, platform::fileflag::shareAware); }
    void setOSPIgnoreSharing(bool blnValue) { setBit(OpenSaveFlags, platform::fileflag::shareAware, blnValue); }

    /// Shows the Open File dialog box.
    ///
    /// True when the user confirmed a file: the OSR results then describe it. False when the dialog was cancelled
    /// or failed: the OSR texts are then "Error". The two filter arrays pair a display name with a pattern by
    /// index; intFilterIndex 1 selects the first pair. Throws ProgramError 1000 when the arrays' bounds differ,
    /// before any dialog is shown.
    bool ShowOpen(platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                  const std::string& strDefaultFolder, const TextArray& strFilterNames, const TextArray& strFilterTypes,
                  int16_t intFilterIndex, const std::string& strDefaultExt, const std::string& strDialogTitle);

    bool ShowPrint(platform::WindowHandle frmObject);
    bool ShowPrintSetup(platform::WindowHandle frmObject);

    /// Shows the Save File dialog box.
    ///
    /// The same arguments, results and error as ShowOpen.
    bool ShowSave(platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                  const std::string& strDefaultFolder, const TextArray& strFilterNames, const TextArray& strFilterTypes,
                  int16_t intFilterIndex, const std::string& strDefaultExt, const std::string& strDialogTitle);

    /// Shows the Choose Color dialog box.
    ///
    /// Returns the chosen colour (0x00BBGGRR), or -1 when the dialog was cancelled or failed.
    int32_t ShowColor(platform::WindowHandle frmObject, int32_t lngRGBInit);

    /// Shows the Choose Font dialog box.
    ///
    /// True when the user confirmed a font: the Font results then describe it. False otherwise: FontName is then
    /// "Error" and the other Font results 0 or false.
    bool ShowFont(platform::WindowHandle frmObject, const std::string& strDefaultFontName, int16_t intDefaultFontSize,
                  bool bBold, bool bItalic, bool bUnderline, bool bStrikeThru);

private:
    static bool hasBit(uint32_t word, uint32_t bit) { return (word & bit) != 0; }
    static void setBit(uint32_t& word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

    bool showFileDialog(bool save, platform::WindowHandle frmObject, const std::string& strDefaultFileName,
                        const std::string& strDefaultFolder, const TextArray& strFilterNames,
                        const TextArray& strFilterTypes, int16_t intFilterIndex, const std::string& strDefaultExt,
                        const std::string& strDialogTitle);
    void takeFileResults();
    void setFileFailure();
    int printDialog(platform::WindowHandle frmObject, uint32_t flags);

    // The text up to its first NUL; the whole text when it has none.
    static std::string StripNull(const std::string& text);

    platform::SystemDialogs& dialogs_;

    uint32_t OpenSaveFlags = 0;
    uint32_t ColorFlags = 0;
    // Shared by the open and save dialogs for the life of the instance.
    platform::FileDialogRecord fileRecord_;

    std::string OSRPathFile_;
    std::string OSRPath_;
    std::string OSRFile_;
    std::string OSRExtension_;
    std::string OSR83File_;
    std::string OSR83PathFile_;
    bool OSRReadOnly_ = false;

    std::string FontName_;
    int16_t FontSize_ = 0;
    bool FontBold_ = false;
    bool FontItalic_ = false;
    bool FontStrikeThru_ = false;
    bool FontUnderline_ = false;
};
