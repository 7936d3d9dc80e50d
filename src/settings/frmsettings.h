#pragma once

#include "core/settings/palette.h"
#include "core/settings/settingkeys.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class ColorBox;
class CommonDialog;
class SettingsSounds;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

// The settings dialog: edits every setting, tries out the audio through the
// sounds it is given, and writes all of them on OK.
class frmSettings : public QDialog
{
    Q_OBJECT
public:
    // Creates the dialog over its owner and loads the stored settings into it;
    // Test plays through `sounds`.
    frmSettings(QWidget* owner, SettingsSounds& sounds);
    ~frmSettings() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ColorRow = std::array<ColorBox*, kPaletteSize>;

    void createControls();
    void connectHandlers();
    void Load();

    void hscFreq_Change();
    void hscDuration_Change();
    void hscTab_Change();
    void optAudio_Click(int index);
    void chkNormalColor_Click(int index);
    void chkHighColor_Click(int index);
    void cmbSound_Click();
    void cmdTest_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    void selectAudioMode(int mode);
    void checkStoredColor(const ColorRow& row, SettingKey key);
    void colorRowClick(const ColorRow& row, int index);
    bool browseForSound();
    void selectFileItem(const QString& path);
    static void setCaption(QLabel* label, const std::string& caption);

    SettingsSounds& sounds_;

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> optAudio{};
    QLabel* lblFrequency = nullptr;
    QScrollBar* hscFreq = nullptr;
    QLabel* lblDuration = nullptr;
    QScrollBar* hscDuration = nullptr;
    QLabel* lblSound = nullptr;
    QComboBox* cmbSound = nullptr;
    QPushButton* cmdTest = nullptr;
    QLabel* lblTab = nullptr;
    QScrollBar* hscTab = nullptr;
    QCheckBox* chkWinLock = nullptr;
    QGroupBox* Frame2 = nullptr;
    ColorRow chkNormalColor{};
    QGroupBox* Frame3 = nullptr;
    ColorRow chkHighColor{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool ColorClickBusy = false;
    // The list item selected after the last completed selection; a cancelled browse returns to it.
    int32_t LastSoundIndex = -1;
    std::unique_ptr<CommonDialog> commonDialog_;
};
