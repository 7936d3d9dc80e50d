#pragma once

#include "core/dialogs/systemdialogs.h"

#include <optional>
#include <string>
#include <vector>

// Stands in for the system dialogs: each dialog answers at once with what the
// test said the user does, until the test says otherwise (at first the user
// cancels everything), and every record handed over is kept as it came in.
// Widget tests put one into platform::services().dialogs and keep a pointer:
//     dialogs->userPicks("/home/user/ding.wav");   or   dialogs->userCancels();
class FakeSystemDialogs : public platform::SystemDialogs
{
public:
    struct FontChoice
    {
        std::string face;
        int32_t pointSize = 100; // tenths of a point
        int32_t weight = 400;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
    };

    // In open and save dialogs the user picks this full path.
    void userPicks(const std::string& path, bool readOnlyChecked = false)
    {
        file = path;
        readOnly = readOnlyChecked;
    }
    void userPicksColor(uint32_t color) { this->color = color; }
    void userPicksFont(const FontChoice& choice) { font = choice; }
    void userConfirmsPrint() { printAnswer = 1; }
    // Every dialog is cancelled from now on.
    void userCancels()
    {
        file.reset();
        color.reset();
        font.reset();
        printAnswer = 0;
    }

    bool getOpenFileName(platform::FileDialogRecord& record) override
    {
        openRecords.push_back(record);
        return answerFile(record);
    }
    bool getSaveFileName(platform::FileDialogRecord& record) override
    {
        saveRecords.push_back(record);
        return answerFile(record);
    }
    uint32_t getShortPathName(const std::string& longPath, std::string& buffer) override
    {
        shortPathRequests.push_back(longPath);
        if (!shortForm)
            return 0;
        if (shortForm->size() + 1 > buffer.size())
            return static_cast<uint32_t>(shortForm->size() + 1);
        buffer.replace(0, shortForm->size() + 1, *shortForm + '\0');
        return static_cast<uint32_t>(shortForm->size());
    }
    bool chooseColor(platform::ColorDialogRecord& record) override
    {
        colorRecords.push_back(record);
        // What the user defined in the dialog goes back into the table.
        record.customColors.fill(0x00FFFFFF);
        if (!color)
            return false;
        record.rgbResult = *color;
        return true;
    }
    bool chooseFont(platform::FontDialogRecord& record) override
    {
        fontRecords.push_back(record);
        fontRecords.back().logFont = nullptr;
        fontsGiven.push_back(*record.logFont);
        if (!font)
            return false;
        platform::LogicalFont& out = *record.logFont;
        out.faceName = font->face.substr(0, platform::faceNameSize - 1) + '\0';
        out.faceName.resize(platform::faceNameSize, '\0');
        out.weight = font->weight;
        out.italic = font->italic;
        out.underline = font->underline;
        out.strikeOut = font->strikeOut;
        record.pointSize = font->pointSize;
        return true;
    }
    int printDlg(platform::PrintDialogRecord& record) override
    {
        printRecords.push_back(record);
        return printAnswer;
    }

    // The answers.
    std::optional<std::string> file;
    bool readOnly = false;
    std::optional<std::string> shortForm; // none: the path has no short form
    std::optional<uint32_t> color;
    std::optional<FontChoice> font;
    int printAnswer = 0;

    // The records as the dialogs were given them.
    std::vector<platform::FileDialogRecord> openRecords;
    std::vector<platform::FileDialogRecord> saveRecords;
    std::vector<std::string> shortPathRequests;
    std::vector<platform::ColorDialogRecord> colorRecords;
    std::vector<platform::FontDialogRecord> fontRecords; // without their logFont: see fontsGiven
    std::vector<platform::LogicalFont> fontsGiven;
    std::vector<platform::PrintDialogRecord> printRecords;

private:
    bool answerFile(platform::FileDialogRecord& record)
    {
        return file && platform::fillFileRecord(record, *file, readOnly);
    }
};
