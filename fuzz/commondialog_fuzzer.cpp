// The common dialog's results from whatever the system dialogs hand back: an
// arbitrary file buffer with arbitrary name and extension offsets and flags, an
// arbitrary short form and length, an arbitrary font record. The file results
// must be NUL-free pieces of what came back; nothing may read outside it.
#include "core/dialogs/commondialog.h"

#include "check.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool noNul(const std::string& text)
{
    return text.find('\0') == std::string::npos;
}

// A system that answers every dialog from the fuzzer's bytes. Half the time the
// file dialog answers the way the real layer does, through fillFileRecord.
class FuzzedDialogs : public platform::SystemDialogs
{
public:
    explicit FuzzedDialogs(FuzzedDataProvider& in) : in_(in) {}

    bool getOpenFileName(platform::FileDialogRecord& record) override { return answerFile(record); }
    bool getSaveFileName(platform::FileDialogRecord& record) override { return answerFile(record); }

    uint32_t getShortPathName(const std::string&, std::string& buffer) override
    {
        const std::string form = in_.ConsumeRandomLengthString(buffer.size());
        buffer.replace(0, form.size(), form);
        return in_.ConsumeIntegral<uint32_t>();
    }

    bool chooseColor(platform::ColorDialogRecord& record) override
    {
        record.rgbResult = in_.ConsumeIntegral<uint32_t>();
        return in_.ConsumeBool();
    }

    bool chooseFont(platform::FontDialogRecord& record) override
    {
        platform::LogicalFont& font = *record.logFont;
        font.faceName = in_.ConsumeRandomLengthString(64);
        font.weight = in_.ConsumeIntegral<int32_t>();
        font.italic = in_.ConsumeIntegral<uint8_t>();
        font.underline = in_.ConsumeIntegral<uint8_t>();
        font.strikeOut = in_.ConsumeIntegral<uint8_t>();
        record.pointSize = in_.ConsumeIntegral<int32_t>();
        return in_.ConsumeBool();
    }

    int printDlg(platform::PrintDialogRecord&) override { return in_.ConsumeIntegral<int>(); }

    std::string lastPath;
    bool lastFilled = false;

private:
    bool answerFile(platform::FileDialogRecord& record)
    {
        lastFilled = in_.ConsumeBool();
        if (lastFilled) {
            lastPath = in_.ConsumeRandomLengthString(2048);
            return platform::fillFileRecord(record, lastPath, in_.ConsumeBool());
        }
        record.file = in_.ConsumeRandomLengthString(4096);
        record.fileOffset = in_.ConsumeIntegral<uint32_t>();
        record.fileExtension = in_.ConsumeIntegral<uint32_t>();
        record.flags = in_.ConsumeIntegral<uint32_t>();
        return in_.ConsumeBool();
    }

    FuzzedDataProvider& in_;
};

void checkFileResults(const CommonDialog& dialog, const FuzzedDialogs& dialogs, bool confirmed)
{
    for (const std::string* text : {&dialog.OSRPathFile(), &dialog.OSRPath(), &dialog.OSRFile(), &dialog.OSRExtension(),
                                    &dialog.OSR83File(), &dialog.OSR83PathFile()})
        FUZZ_CHECK(confirmed || *text == "Error");
    if (!confirmed)
        return;
    for (const std::string* text :
         {&dialog.OSRPathFile(), &dialog.OSRPath(), &dialog.OSRFile(), &dialog.OSRExtension()})
        FUZZ_CHECK(noNul(*text));
    // The short form is taken as long as the layer says it is, within its buffer.
    FUZZ_CHECK(dialog.OSR83PathFile().size() < 128);
    FUZZ_CHECK(dialog.OSR83PathFile().ends_with(dialog.OSR83File()));
    // What the real layer fills in comes back as the parts of the chosen path.
    if (dialogs.lastFilled && noNul(dialogs.lastPath)) {
        FUZZ_CHECK(dialog.OSRPathFile() == dialogs.lastPath);
        FUZZ_CHECK(dialogs.lastPath.starts_with(dialog.OSRPath()));
        FUZZ_CHECK(dialogs.lastPath.ends_with(dialog.OSRFile()));
        FUZZ_CHECK(dialogs.lastPath.ends_with(dialog.OSRExtension()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzedDialogs dialogs(in);
    CommonDialog dialog(dialogs);
    const CommonDialog::TextArray names{1, {"Wave files"}};
    const CommonDialog::TextArray types{1, {"*.wav"}};
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const bool save = in.ConsumeBool();
            const std::string name = in.ConsumeRandomLengthString(300);
            const bool confirmed = save ? dialog.ShowSave(nullptr, name, "", names, types, 1, "wav", "")
                                        : dialog.ShowOpen(nullptr, name, "", names, types, 1, "wav", "");
            checkFileResults(dialog, dialogs, confirmed);
            break;
        }
        case 1: {
            const int32_t color = dialog.ShowColor(nullptr, in.ConsumeIntegral<int32_t>());
            (void)color;
            break;
        }
        case 2: {
            const bool confirmed =
                dialog.ShowFont(nullptr, in.ConsumeRandomLengthString(64), in.ConsumeIntegral<int16_t>(),
                                in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool(), in.ConsumeBool());
            FUZZ_CHECK(noNul(dialog.FontName()));
            FUZZ_CHECK(confirmed || (dialog.FontName() == "Error" && dialog.FontSize() == 0));
            break;
        }
        default:
            (void)dialog.ShowPrint(nullptr);
            break;
        }
    }
    return 0;
}
