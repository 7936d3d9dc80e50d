#pragma once

#include "core/dialogs/systemdialogs.h"

class QWidget;

namespace platform {

// The owner handle of a window, and back.
inline WindowHandle windowHandle(QWidget* window)
{
    return reinterpret_cast<WindowHandle>(window);
}
inline QWidget* ownerWidget(WindowHandle handle)
{
    return reinterpret_cast<QWidget*>(handle);
}

// The standard dialogs as Qt's own (not the desktop's) file, colour, font and
// print dialogs, so they look and behave the same everywhere, offscreen included.
class QtSystemDialogs : public SystemDialogs
{
public:
    bool getOpenFileName(FileDialogRecord& record) override;
    bool getSaveFileName(FileDialogRecord& record) override;
    // Linux file systems have no short names: always 0.
    uint32_t getShortPathName(const std::string& longPath, std::string& buffer) override;
    bool chooseColor(ColorDialogRecord& record) override;
    bool chooseFont(FontDialogRecord& record) override;
    // Without any printer the user is told so and no dialog shows: there is
    // nothing to confirm.
    int printDlg(PrintDialogRecord& record) override;

protected:
    virtual bool printerInstalled() const;
};

} // namespace platform
