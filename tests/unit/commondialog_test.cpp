/*
 * Tests CommonDialog against FakeSystemDialogs, which records each request the dialog makes and
 * answers as each test scripts it. A test sets options and calls the Show methods. It then checks
 * the records the fake received (flag words, NUL-separated strings, buffer sizes) and the results
 * CommonDialog reports afterwards. File results are compared as FileResults snapshots, against
 * expected values or against failure, the all-Error state a cancelled or failed file dialog
 * leaves. The option tests run once per options entry, reaching each option's getter and setter
 * through member pointers.
 */
#include "core/dialogs/commondialog.h"
#include "core/dialogs/programerror.h"
#include "fakes/fakesystemdialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Returns the address of the same function-local static on every call, so each record's owner can
// be compared with it.
platform::WindowHandle owner()
{
    static int window;
    return reinterpret_cast<platform::WindowHandle>(&window);
}

// Filter arrays with lower bound 1 and one entry each; names and types must agree in bounds and
// size, or the Show methods raise error 1000.
const CommonDialog::TextArray waveNames{1, {"Wave Sound (*.wav)"}};
const CommonDialog::TextArray waveTypes{1, {"*.wav"}};

// The settings dialog's request for a wave file.
bool openWave(CommonDialog& dialog, const std::string& defaultName = "")
{
    return dialog.ShowOpen(owner(), defaultName, "/home/user", waveNames, waveTypes, 1, "", "Choose a sound");
}

struct FileResults
{
    std::string pathFile, path, file, extension, file83, pathFile83;
    bool readOnly;

    static FileResults of(const CommonDialog& d)
    {
        // Gathers the seven file results in the field order of FileResults.
        return {d.OSRPathFile(), d.OSRPath(),       d.OSRFile(),    d.OSRExtension(),
                d.OSR83File(),   d.OSR83PathFile(), d.OSRReadOnly()};
    }
    // A defaulted comparison lets EXPECT_EQ compare whole snapshots, and the PrintTo below shows
    // every field on failure.
    bool operator==(const FileResults&) const = default;
};

void PrintTo(const FileResults& r, std::ostream* os)
{
    *os << "{" << r.pathFile << " | " << r.path << " | " << r.file << " | " << r.extension << " | " << r.file83 << " | "
        << r.pathFile83 << " | " << r.readOnly << "}";
}

// Every text result reads Error and the read-only flag is false.
const FileResults failure{"Error", "Error", "Error", "Error", "Error", "Error", false};

class CommonDialogTest : public ::testing::Test
{
protected:
    // Declared before dialog, so it is constructed first and exists when dialog is built from it.
    FakeSystemDialogs layer;
    CommonDialog dialog{layer};
};

TEST_F(CommonDialogTest, ANewInstanceHasEveryOptionOffAndEveryResultEmpty)
{
    EXPECT_FALSE(dialog.CPAnyColor() || dialog.CPFullOpen() || dialog.CPDisableFullOpen() ||
                 dialog.CPSolidColorsOnly());
    EXPECT_FALSE(dialog.OSPPromptCreateIfNotExists() || dialog.OSPFileMustExist() || dialog.OSPHideReadOnly() ||
                 dialog.OSPPreserveCurrentDirectory() || dialog.OSPReturnShortcutFile() ||
                 dialog.OSPHideNetworkButton() || dialog.OSPNoTestFile() || dialog.OSPNoValidate() ||
                 dialog.OSPPromptIfExists() || dialog.OSPPathMustExist() || dialog.OSPCheckReadOnly() ||
                 dialog.OSPIgnoreSharing());
    EXPECT_EQ(FileResults::of(dialog), (FileResults{"", "", "", "", "", "", false}));
    EXPECT_EQ(dialog.FontName(), "");
    EXPECT_EQ(dialog.FontSize(), 0);
    EXPECT_FALSE(dialog.FontBold() || dialog.FontItalic() || dialog.FontStrikeThru() || dialog.FontUnderline());

    openWave(dialog);
    ASSERT_EQ(layer.openRecords.size(), 1u);
    EXPECT_EQ(layer.openRecords[0].flags, 0u);
    dialog.ShowColor(owner(), 0);
    ASSERT_EQ(layer.colorRecords.size(), 1u);
    // Even with every option off, a colour request carries rgbInit, so ShowColor sets that bit
    // itself.
    EXPECT_EQ(layer.colorRecords[0].flags, platform::colorflag::rgbInit);
}

// Each option, its bit and its word: writing it sets or clears that bit alone.
struct Option
{
    const char* name;
    bool (CommonDialog::*read)() const;
    void (CommonDialog::*write)(bool);
    // True when the bit belongs to the file dialogs' word, false for the colour dialog's.
    bool fileWord;
    uint32_t bit;
};

// The bits 0x2, 0x4 and 0x100 each belong to one colour option and to one file option, so a bit
// value alone does not identify an option.
const Option options[] = {
    {"CPAnyColor", &CommonDialog::CPAnyColor, &CommonDialog::setCPAnyColor, false, 0x100},
    {"CPFullOpen", &CommonDialog::CPFullOpen, &CommonDialog::setCPFullOpen, false, 0x2},
    {"CPDisableFullOpen", &CommonDialog::CPDisableFullOpen, &CommonDialog::setCPDisableFullOpen, false, 0x4},
    {"CPSolidColorsOnly", &CommonDialog::CPSolidColorsOnly, &CommonDialog::setCPSolidColorsOnly, false, 0x80},
    {"OSPPromptCreateIfNotExists", &CommonDialog::OSPPromptCreateIfNotExists,
     &CommonDialog::setOSPPromptCreateIfNotExists, true, 0x2000},
    {"OSPFileMustExist", &CommonDialog::OSPFileMustExist, &CommonDialog::setOSPFileMustExist, true, 0x1000},
    {"OSPHideReadOnly", &CommonDialog::OSPHideReadOnly, &CommonDialog::setOSPHideReadOnly, true, 0x4},
    {"OSPPreserveCurrentDirectory", &CommonDialog::OSPPreserveCurrentDirectory,
     &CommonDialog::setOSPPreserveCurrentDirectory, true, 0x8},
    {"OSPReturnShortcutFile", &CommonDialog::OSPReturnShortcutFile, &CommonDialog::setOSPReturnShortcutFile, true,
     0x100000},
    {"OSPHideNetworkButton", &CommonDialog::OSPHideNetworkButton, &CommonDialog::setOSPHideNetworkButton, true,
     0x20000},
    {"OSPNoTestFile", &CommonDialog::OSPNoTestFile, &CommonDialog::setOSPNoTestFile, true, 0x10000},
    {"OSPNoValidate", &CommonDialog::OSPNoValidate, &CommonDialog::setOSPNoValidate, true, 0x100},
    {"OSPPromptIfExists", &CommonDialog::OSPPromptIfExists, &CommonDialog::setOSPPromptIfExists, true, 0x2},
    {"OSPPathMustExist", &CommonDialog::OSPPathMustExist, &CommonDialog::setOSPPathMustExist, true, 0x800},
    {"OSPCheckReadOnly", &CommonDialog::OSPCheckReadOnly, &CommonDialog::setOSPCheckReadOnly, true, 0x1},
    {"OSPIgnoreSharing", &CommonDialog::OSPIgnoreSharing, &CommonDialog::setOSPIgnoreSharing, true, 0x4000},
};

void PrintTo(const Option& option, std::ostream* os)
{
    *os << option.name;
}

class OptionTest : public CommonDialogTest, public ::testing::WithParamInterface<Option>
{
protected:
    // The two flag words as the dialogs receive them.
    std::pair<uint32_t, uint32_t> words()
    {
        openWave(dialog);
        dialog.ShowColor(owner(), 0);
        // Each call adds a record, so back() is this call's. rgbInit is masked off the colour word
        // because ShowColor sets it whatever the options.
        return {layer.openRecords.back().flags, layer.colorRecords.back().flags & ~platform::colorflag::rgbInit};
    }
    // Every option except this one, on.
    void setAllOthers()
    {
        for (const Option& other : options)
            if (other.name != GetParam().name)
                (dialog.*other.write)(true);
    }
    uint32_t othersInWord(bool fileWord)
    {
        // The bits of every other option of the given word, ORed together.
        uint32_t word = 0;
        for (const Option& other : options)
            if (other.name != GetParam().name && other.fileWord == fileWord)
                word |= other.bit;
        return word;
    }
};

TEST_P(OptionTest, WritesTouchOnlyTheOptionsOwnBitOfItsOwnWord)
{
    // Written true twice: a write sets the bit rather than toggling it, so the second write must
    // leave it on.
    const Option& option = GetParam();
    (dialog.*option.write)(true);
    (dialog.*option.write)(true);
    EXPECT_TRUE((dialog.*option.read)());
    const auto [fileWord, colorWord] = words();
    EXPECT_EQ(fileWord, option.fileWord ? option.bit : 0u);
    EXPECT_EQ(colorWord, option.fileWord ? 0u : option.bit);

    // The options of the other word with the same bit value stay off.
    for (const Option& other : options) {
        if (other.name != option.name) {
            EXPECT_FALSE((dialog.*other.read)()) << other.name;
        }
    }

    (dialog.*option.write)(false);
    EXPECT_FALSE((dialog.*option.read)());
    // Clearing the option must return both words to zero.
    EXPECT_EQ(words(), std::make_pair(0u, 0u));
}

TEST_P(OptionTest, ClearingLeavesEveryOtherBitAsItWas)
{
    const Option& option = GetParam();
    setAllOthers();
    (dialog.*option.write)(false);
    // With all other options on, clearing this one, whether it was off or had just been set, must
    // leave exactly the others' bits in each word.
    EXPECT_EQ(words(), std::make_pair(othersInWord(true), othersInWord(false)));
    (dialog.*option.write)(true);
    (dialog.*option.write)(false);
    EXPECT_EQ(words(), std::make_pair(othersInWord(true), othersInWord(false)));
}

INSTANTIATE_TEST_SUITE_P(EveryOption, OptionTest, ::testing::ValuesIn(options),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonDialogTest, TheSettingsDialogsRequestReachesTheDialogAsOneFilterPair)
{
    dialog.setOSPFileMustExist(true);
    dialog.setOSPPathMustExist(true);
    dialog.setCPFullOpen(true);
    openWave(dialog);

    ASSERT_EQ(layer.openRecords.size(), 1u);
    const platform::FileDialogRecord& record = layer.openRecords[0];
    EXPECT_EQ(record.structSize, 76u);
    EXPECT_EQ(record.owner, owner());
    // Each name and each type is followed by a NUL, and one more NUL closes the list.
    EXPECT_EQ(record.filter, "Wave Sound (*.wav)\0*.wav\0\0"s);
    EXPECT_EQ(record.filterIndex, 1u);
    // 0x1800 is 0x1000 and 0x800, the two file options set above; CPFullOpen belongs to the colour
    // word and adds nothing here.
    EXPECT_EQ(record.flags, 0x1800u);
    // The file buffer is the default name, 1024 spaces and two NULs, and maxFile is its length: 0
    // + 1024 + 2 = 1026 here, 8 + 1024 + 2 = 1034 for ding.wav below. The title buffer is a NUL,
    // 512 spaces and two NULs, 515 bytes.
    EXPECT_EQ(record.file, std::string(1024, ' ') + "\0\0"s);
    EXPECT_EQ(record.maxFile, 1026u);
    EXPECT_EQ(record.fileTitle, "\0"s + std::string(512, ' ') + "\0\0"s);
    EXPECT_EQ(record.maxFileTitle, 515u);
    // The initial folder and the default extension end in two NULs, so an empty extension is just
    // those two.
    EXPECT_EQ(record.initialDir, "/home/user\0\0"s);
    EXPECT_EQ(record.defaultExt, "\0\0"s);
    EXPECT_EQ(record.title, "Choose a sound");
}

TEST_F(CommonDialogTest, TheRecordCarriesTheDefaultNameAndEveryPairInOrder)
{
    const CommonDialog::TextArray names{0, {"Wave Sound (*.wav)", "All Files"}};
    const CommonDialog::TextArray types{0, {"*.wav", "*.*"}};
    dialog.ShowSave(owner(), "ding.wav", "/tmp", names, types, 2, "wav", "");

    ASSERT_EQ(layer.saveRecords.size(), 1u);
    const platform::FileDialogRecord& record = layer.saveRecords[0];
    EXPECT_EQ(record.filter, "Wave Sound (*.wav)\0*.wav\0All Files\0*.*\0\0"s);
    // The filter index reaches the record as given, 2 here, though these arrays start at 0.
    EXPECT_EQ(record.filterIndex, 2u);
    EXPECT_EQ(record.file, "ding.wav" + std::string(1024, ' ') + "\0\0"s);
    EXPECT_EQ(record.maxFile, 1034u);
    EXPECT_EQ(record.defaultExt, "wav\0\0"s);
    EXPECT_TRUE(layer.openRecords.empty());
}

struct ConfirmedFile
{
    const char* description;
    const char* chosen;
    bool readOnly;
    FileResults results;
};

void PrintTo(const ConfirmedFile& file, std::ostream* os)
{
    *os << file.chosen;
}

class ConfirmedFileTest : public CommonDialogTest, public ::testing::WithParamInterface<ConfirmedFile>
{
};

TEST_P(ConfirmedFileTest, ResultsAreThePartsOfTheChosenPath)
{
    layer.userPicks(GetParam().chosen, GetParam().readOnly);
    EXPECT_TRUE(openWave(dialog, "previous.wav"));
    // The default name previous.wav has no effect on the results, which come from the chosen path
    // alone.
    EXPECT_EQ(FileResults::of(dialog), GetParam().results);

    // A fresh dialog answered by ShowSave with the same pick must report the same parts.
    CommonDialog saving{layer};
    EXPECT_TRUE(saving.ShowSave(owner(), "", "", waveNames, waveTypes, 1, "wav", ""));
    EXPECT_EQ(FileResults::of(saving), GetParam().results);
}

// The path result keeps its trailing slash. The extension is what follows the last dot of the file
// name, never a dot in a folder name, and a name whose only dot leads, as in .chime, has none. The
// short-form results stay empty in these cases.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfirmedFileTest,
    ::testing::Values(
        ConfirmedFile{"AFileInAFolder",
                      "/home/user/Sounds/Ding.wav",
                      false,
                      {"/home/user/Sounds/Ding.wav", "/home/user/Sounds/", "Ding.wav", "wav", "", "", false}},
        ConfirmedFile{"AFileWithoutExtension",
                      "/home/user/Sounds/Ding",
                      false,
                      {"/home/user/Sounds/Ding", "/home/user/Sounds/", "Ding", "", "", "", false}},
        ConfirmedFile{"AFileInTheRootFolder", "/Ding.wav", false, {"/Ding.wav", "/", "Ding.wav", "wav", "", "", false}},
        ConfirmedFile{"AHiddenFileWithoutExtension",
                      "/home/user/.chime",
                      false,
                      {"/home/user/.chime", "/home/user/", ".chime", "", "", "", false}},
        ConfirmedFile{"AFileWithSeveralDots",
                      "/home/user/a.b/bell.tar.wav",
                      false,
                      {"/home/user/a.b/bell.tar.wav", "/home/user/a.b/", "bell.tar.wav", "wav", "", "", false}},
        ConfirmedFile{"AFileOpenedReadOnly",
                      "/srv/Klänge/Glöckchen.wav",
                      true,
                      {"/srv/Klänge/Glöckchen.wav", "/srv/Klänge/", "Glöckchen.wav", "wav", "", "", true}}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(CommonDialogTest, TheShortFormIsTakenInLowerCaseWhenItFitsItsBuffer)
{
    layer.userPicks("/home/user/Sounds/Ding Dong.wav");
    const struct
    {
        std::string shortForm;
        std::string pathFile83, file83;
    } cases[] = {
        {"/HOME/USER/SOUNDS/DINGDO~1.WAV", "/home/user/sounds/dingdo~1.wav", "dingdo~1.wav"},
        {"DINGDO~1.WAV", "dingdo~1.wav", "dingdo~1.wav"},
        {"/" + std::string(126, 'A'), "/" + std::string(126, 'a'), std::string(126, 'a')},
        {"/" + std::string(127, 'A'), "", ""},
        {"/" + std::string(300, 'A'), "", ""},
    };
    for (const auto& c : cases) {
        // Sets the short form the fake gives back for the chosen path. It is lowered and kept when
        // it fits: 127 characters, a slash and 126 letters, are taken, while 128 or more leave
        // both short results empty. The long path result is unaffected either way.
        layer.shortForm = c.shortForm;
        EXPECT_TRUE(openWave(dialog));
        EXPECT_EQ(layer.shortPathRequests.back(), "/home/user/Sounds/Ding Dong.wav");
        EXPECT_EQ(dialog.OSR83PathFile(), c.pathFile83) << c.shortForm;
        EXPECT_EQ(dialog.OSR83File(), c.file83) << c.shortForm;
        EXPECT_EQ(dialog.OSRPathFile(), "/home/user/Sounds/Ding Dong.wav");
    }
}

// A cancel turns the results of an earlier success into failure, for ShowOpen and for ShowSave
// alike.
TEST_F(CommonDialogTest, ACancelAfterASuccessReportsErrorInEveryFileResult)
{
    layer.userPicks("/home/user/Sounds/Ding.wav", true);
    ASSERT_TRUE(openWave(dialog));
    layer.userCancels();
    EXPECT_FALSE(openWave(dialog));
    EXPECT_EQ(FileResults::of(dialog), failure);

    layer.userPicks("/home/user/Sounds/Ding.wav");
    ASSERT_TRUE(dialog.ShowSave(owner(), "", "", waveNames, waveTypes, 1, "", ""));
    layer.userCancels();
    EXPECT_FALSE(dialog.ShowSave(owner(), "", "", waveNames, waveTypes, 1, "", ""));
    EXPECT_EQ(FileResults::of(dialog), failure);
}

TEST_F(CommonDialogTest, APathLongerThanTheFileBufferIsAFailedDialog)
{
    // With an empty default name maxFile is 1026: a chosen path of 1026 characters fails, while
    // one of 1025 succeeds and gives a 1024-character file name.
    layer.userPicks("/" + std::string(1025, 'x'));
    EXPECT_FALSE(openWave(dialog));
    EXPECT_EQ(FileResults::of(dialog), failure);
    layer.userPicks("/" + std::string(1024, 'x'));
    EXPECT_TRUE(openWave(dialog));
    EXPECT_EQ(dialog.OSRFile(), std::string(1024, 'x'));
}

TEST_F(CommonDialogTest, FilterArraysWithDifferentBoundsRaiseError1000AndChangeNothing)
{
    layer.userPicks("/home/user/Sounds/Ding.wav");
    ASSERT_TRUE(openWave(dialog));
    const FileResults before = FileResults::of(dialog);

    const CommonDialog::TextArray zeroToOne{0, {"Wave Sound (*.wav)", "All Files"}};
    const CommonDialog::TextArray oneToTwo{1, {"*.wav", "*.*"}};
    const CommonDialog::TextArray oneToOne{1, {"*.wav"}};
    const struct
    {
        const CommonDialog::TextArray& names;
        const CommonDialog::TextArray& types;
    } mismatches[] = {{zeroToOne, oneToTwo}, {oneToTwo, oneToOne}, {oneToOne, oneToTwo}};

    // Cancelled, so any call that got past the check would record a request and reset the results
    // to failure. The results must still equal the earlier success and only the first open record
    // may exist.
    layer.userCancels();
    for (const auto& m : mismatches) {
        for (const bool save : {false, true}) {
            try {
                if (save)
                    dialog.ShowSave(owner(), "", "", m.names, m.types, 1, "", "");
                else
                    dialog.ShowOpen(owner(), "", "", m.names, m.types, 1, "", "");
                ADD_FAILURE() << "no error raised";
            } catch (const ProgramError& error) {
                EXPECT_EQ(error.number(), 1000);
                EXPECT_EQ(error.source(), save ? "ShowSave" : "ShowOpen");
                EXPECT_EQ(error.description(), "The boundaries and sizes of the Filter arrays must be the same.");
            }
        }
    }
    EXPECT_EQ(layer.openRecords.size(), 1u);
    EXPECT_TRUE(layer.saveRecords.empty());
    EXPECT_EQ(FileResults::of(dialog), before);
}

TEST_F(CommonDialogTest, EqualBoundsWithEmptyEntriesAreNotExaminedFurther)
{
    const CommonDialog::TextArray blanks{3, {"", ""}};
    const CommonDialog::TextArray none{0, {}};
    EXPECT_NO_THROW(dialog.ShowOpen(owner(), "", "", blanks, blanks, 1, "", ""));
    EXPECT_NO_THROW(dialog.ShowOpen(owner(), "", "", none, none, 1, "", ""));
    ASSERT_EQ(layer.openRecords.size(), 2u);
    // Two empty pairs give four NULs plus the closing one, five in all; no pairs give only the
    // closing NUL.
    EXPECT_EQ(layer.openRecords[0].filter, "\0\0\0\0\0"s);
    EXPECT_EQ(layer.openRecords[1].filter, "\0"s);
}

TEST_F(CommonDialogTest, ColorReturnsTheChoiceOrMinusOneAndStartsWithBlackCustomColors)
{
    dialog.setCPFullOpen(true);
    // Called before any colour pick is scripted, it returns -1.
    EXPECT_EQ(dialog.ShowColor(owner(), 0x0000FF), -1);
    layer.userPicksColor(0x00FF8000);
    EXPECT_EQ(dialog.ShowColor(owner(), 0x00C0C0C0), 0x00FF8000);
    EXPECT_EQ(dialog.ShowColor(owner(), 0x00FFFFFF), 0x00FF8000);

    ASSERT_EQ(layer.colorRecords.size(), 3u);
    const uint32_t initial[] = {0x0000FF, 0x00C0C0C0, 0x00FFFFFF};
    for (std::size_t call = 0; call < 3; ++call) {
        const platform::ColorDialogRecord& record = layer.colorRecords[call];
        EXPECT_EQ(record.structSize, 36u);
        EXPECT_EQ(record.owner, owner());
        // Each record starts from the colour passed to its own call, not from the earlier pick.
        EXPECT_EQ(record.rgbResult, initial[call]);
        EXPECT_EQ(record.flags, 0x3u);
        for (uint32_t custom : record.customColors)
            EXPECT_EQ(custom, 0u) << "call " << call;
    }
    // Colour calls leave the file results as a new dialog has them.
    EXPECT_EQ(FileResults::of(dialog), (FileResults{"", "", "", "", "", "", false}));
}

TEST_F(CommonDialogTest, FontRecordDescribesTheInitialFont)
{
    dialog.ShowFont(owner(), "Times New Roman", 12, true, false, true, false);
    dialog.ShowFont(owner(), std::string(40, 'F'), 8, false, true, false, true);
    // A name cut at 31 bytes would split the last 'é'.
    dialog.ShowFont(owner(), std::string(30, 'a') + "é", 8, false, false, false, false);

    ASSERT_EQ(layer.fontRecords.size(), 3u);
    const platform::FontDialogRecord& record = layer.fontRecords[0];
    EXPECT_EQ(record.structSize, 60u);
    EXPECT_EQ(record.owner, owner());
    // The record holds tenths of a point: a size of 12 gives 120.
    EXPECT_EQ(record.pointSize, 120);
    EXPECT_EQ(record.flags, 0x12143u);
    EXPECT_EQ(record.fontType, 0x400);
    EXPECT_EQ(record.sizeMin, 1);
    EXPECT_EQ(record.sizeMax, 255);

    const platform::LogicalFont& bold = layer.fontsGiven[0];
    // A bold request gives weight 700 and a plain one 400.
    EXPECT_EQ(bold.weight, 700);
    EXPECT_EQ(std::tuple(bold.italic, bold.underline, bold.strikeOut), std::tuple(0, 1, 0));
    EXPECT_EQ(std::tuple(bold.height, bold.width, bold.escapement, bold.orientation), std::tuple(0, 0, 0, 0));
    EXPECT_EQ(bold.charSet, 1);
    EXPECT_EQ(bold.pitchAndFamily, 16);
    // The face name is always 32 bytes: the name cut to at most 31 bytes without splitting a UTF-8
    // sequence, a NUL, then spaces to fill, as 15 + 1 + 16, 31 + 1 and 30 + 1 + 1.
    EXPECT_EQ(bold.faceName, "Times New Roman\0"s + std::string(16, ' '));

    const platform::LogicalFont& italic = layer.fontsGiven[1];
    EXPECT_EQ(italic.weight, 400);
    EXPECT_EQ(std::tuple(italic.italic, italic.underline, italic.strikeOut), std::tuple(1, 0, 1));
    EXPECT_EQ(italic.faceName, std::string(31, 'F') + '\0');
    EXPECT_EQ(layer.fontsGiven[2].faceName, std::string(30, 'a') + "\0 "s);
}

TEST_F(CommonDialogTest, FontResultsComeFromTheChosenFont)
{
    const struct
    {
        int32_t pointSize;
        int32_t weight;
        int16_t size;
        bool bold;
    } cases[] = {
        {105, 400, 10, false}, {115, 600, 12, false}, {125, 700, 12, true},
        {100, 800, 10, true},  {104, 699, 10, false}, {106, 1000, 11, true},
    };
    // Sizes are tenths of a point rounded to the nearest whole point, halves to the even one: 105
    // gives 10, 115 and 125 give 12, 106 gives 11. A weight of 700 or more is bold, so 699 is not.
    // Styles come from the chosen font, not from the initial one passed.
    for (const auto& c : cases) {
        layer.userPicksFont({"DejaVu Serif", c.pointSize, c.weight, true, false, true});
        EXPECT_TRUE(dialog.ShowFont(owner(), "Sans", 10, false, false, false, false));
        EXPECT_EQ(dialog.FontSize(), c.size) << c.pointSize;
        EXPECT_EQ(dialog.FontBold(), c.bold) << c.weight;
        EXPECT_EQ(dialog.FontName(), "DejaVu Serif");
        EXPECT_TRUE(dialog.FontItalic());
        EXPECT_FALSE(dialog.FontUnderline());
        EXPECT_TRUE(dialog.FontStrikeThru());
    }

    layer.userCancels();
    EXPECT_FALSE(dialog.ShowFont(owner(), "Sans", 10, true, true, true, true));
    // A cancelled font dialog leaves the name Error, size 0 and every style off, whatever the
    // initial font.
    EXPECT_EQ(dialog.FontName(), "Error");
    EXPECT_EQ(dialog.FontSize(), 0);
    EXPECT_FALSE(dialog.FontBold() || dialog.FontItalic() || dialog.FontStrikeThru() || dialog.FontUnderline());
}

TEST_F(CommonDialogTest, PrintDialogsAreConfirmedOnlyByAnAnswerOfOne)
{
    for (const int answer : {1, 0, 2, -1}) {
        layer.printAnswer = answer;
        // Only an answer of exactly 1 confirms; 0, 2 and -1 all fail.
        EXPECT_EQ(dialog.ShowPrint(owner()), answer == 1);
        EXPECT_EQ(dialog.ShowPrintSetup(owner()), answer == 1);
    }
    // Each answer makes one ShowPrint and one ShowPrintSetup record, eight in all, alternating, so
    // index 0 is from ShowPrint and index 1 from ShowPrintSetup, each with its own flags.
    ASSERT_EQ(layer.printRecords.size(), 8u);
    EXPECT_EQ(layer.printRecords[0].structSize, 66u);
    EXPECT_EQ(layer.printRecords[0].owner, owner());
    EXPECT_EQ(layer.printRecords[0].flags, 0x30000Cu);
    EXPECT_EQ(layer.printRecords[1].flags, 0x40u);
}

} // namespace
