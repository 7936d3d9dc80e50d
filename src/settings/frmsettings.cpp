/*
 * Builds the settings dialog, a fixed-size form whose controls are placed in twips, fills it from
 * the stored settings, and writes them back in one batch on OK. The constructor creates the
 * controls in tab order, connects them to the Click and Change handlers, centres the dialog and
 * then loads. Values set while loading go through the same handlers as the user's actions, so
 * captions and enabled states follow. LastSoundIndex keeps the selection a cancelled browse
 * returns to, and ColorClickBusy keeps each colour row to a single checked box.
 */
#include "settings/frmsettings.h"

#include "core/dialogs/commondialog.h"
#include "core/programwide.h"
#include "core/settings/readings.h"
#include "core/settings/settingsdialoglogic.h"
#include "core/settings/soundlist.h"
#include "platform/qt/qtcolor.h"
#include "platform/qt/qtsystemdialogs.h"
#include "platform/services.h"
#include "settings/colorbox.h"
#include "settings/settingssounds.h"
#include "settings/settingsstore.h"
#include "system/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace {

// The captions the design gives each label's width for; the font is narrowed
// until they fit, so the fixed layout holds with any desktop font.
struct LabelFit
{
    // Text as shown, with & marking the access key; the & is removed before measuring.
    const char* caption;
    // The width the matching label is given by place() in createControls.
    int widthTwips;
};
constexpr LabelFit kLabelFits[] = {
    {"&Frequency: 88", 1008},
    {"&Duration: 0.02 sec", 1260},
    {"Sou&nd:", 504},
    {"&Error Highlight Length: 0.5 sec", 2100},
};
// The font stops shrinking here even when the captions still do not fit.
constexpr qreal kSmallestPointSize = 6.0;

// Shrinks the font in quarter-point steps until every caption in kLabelFits fits its width at the
// dialog's horizontal DPI, or the floor is reached. For example, from 9 pt it tries 8.75, 8.5 and
// so on, and at worst stops at 6.
QFont fittedFont(const QWidget& dialog, QFont font)
{
    const auto fits = [&dialog](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const LabelFit& fit : kLabelFits) {
            if (metrics.horizontalAdvance(QString::fromLatin1(fit.caption).remove('&')) >
                twipsToPixels(fit.widthTwips, dialog.logicalDpiX()))
                return false;
        }
        return true;
    };
    // A font set in pixels has no point size (pointSizeF is -1), so the size it resolves to is
    // taken instead, giving the loop a number to step down from.
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    while (!fits(font) && font.pointSizeF() > kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

// Built from data and size, so the view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One flag per box of a row, in palette order, as colorWrites takes them.
std::array<bool, kPaletteSize> checkedBoxes(const std::array<ColorBox*, kPaletteSize>& row)
{
    std::array<bool, kPaletteSize> checked{};
    for (int i = 0; i < kPaletteSize; ++i)
        checked[i] = row[i]->isChecked();
    return checked;
}

void configureScrollBar(QScrollBar* bar, const ControlRange& range, int largeStep)
{
    bar->setRange(range.minimum, range.maximum);
    // The range is set first so the initial value is not clamped to the bar's default range.
    bar->setValue(range.initial);
    bar->setSingleStep(1);
    // How far a trough click or Page Up/Down moves: 5 for frequency and duration, 1 for the
    // highlight bar.
    bar->setPageStep(largeStep);
    // Change comes when a new value is set, not while the thumb is dragged.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

frmSettings::frmSettings(QWidget* owner, SettingsSounds& sounds)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      sounds_(sounds)
{
    setWindowTitle(QStringLiteral("Lumitap Settings"));
    setWindowIcon(owner->windowIcon());
    // Fixed size in twips, converted for this dialog; the controls are positioned in the same
    // units.
    setFixedSize(twipsSize(*this, 6396, 3312));
    // Fitted before any control exists, so every child inherits the narrowed font and the labels'
    // adjustSize measures with it.
    setFont(fittedFont(*this, font()));
    createControls();
    connectHandlers();
    // Centred on the available area of the owner's screen, not over the owner itself.
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), owner->screen()->availableGeometry()).topLeft());
    // Needs the controls and handlers in place: the values it sets run the handlers, which update
    // the captions and enabled states.
    Load();
    // The first tab stop is the audio group's selected button, which Tab alone can reach.
    for (QRadioButton* button : optAudio) {
        if (button->isChecked())
            button->setFocus();
    }
}

frmSettings::~frmSettings() = default;

bool frmSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's scroll bars take Left as a step right and Right as a step left;
    // here the arrows move the thumb the way they point.
    auto* bar = qobject_cast<QScrollBar*>(watched);
    // Only plain arrows count; the keypad flag is ignored, so keypad arrows count too, while
    // Shift, Ctrl or Alt arrows go on to the bar.
    if (bar && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            bar->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
            // Consumed, so the bar's own reversed handling never sees the key.
            return true;
        }
    }
    // A frame's access key moves to the row's checked colour, as it would to a group's selected option.
    if (event->type() == QEvent::Shortcut && (watched == Frame2 || watched == Frame3)) {
        for (ColorBox* box : watched == Frame2 ? chkNormalColor : chkHighColor) {
            if (box->isChecked())
                box->setFocus(Qt::ShortcutFocusReason);
        }
        // Handled whether or not a box in the row was checked.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSettings::createControls()
{
    // Controls are created in the order Tab visits them.
    const auto place = [this](QWidget* widget, const char* name, int left, int top, int width, int height) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(twipsRect(*this, left, top, width, height));
    };
    const auto tip = [](QWidget* widget, const char* text) { widget->setToolTip(QString::fromLatin1(text)); };
    // A horizontal scroll bar, the label before it leading to it.
    const auto scrollBar = [&](QWidget* parent, const char* name, int left, int top, int width,
                               const ControlRange& range, int largeStep, QLabel* label) {
        auto* bar = new QScrollBar(Qt::Horizontal, parent);
        place(bar, name, left, top, width, 252);
        configureScrollBar(bar, range, largeStep);
        label->setBuddy(bar);
        return bar;
    };

    Frame1 = new QGroupBox(QStringLiteral("Audio"), this);
    place(Frame1, "Frame1", 0, 0, 3732, 2532);

    optAudio[0] = new QRadioButton(QStringLiteral("&PC Speaker"), Frame1);
    place(optAudio[0], "optAudio0", 120, 240, 2052, 252);
    tip(optAudio[0], "Click to activate the PC speaker audio");
    // Checked from the start, so the group has a selection before Load picks the stored mode.
    optAudio[0]->setChecked(true);

    lblFrequency = new QLabel(Frame1);
    place(lblFrequency, "lblFrequency", 360, 510, 1008, 192);
    tip(lblFrequency, "Change the frequency of the sound (higher number=higher pitch)");
    hscFreq = scrollBar(Frame1, "hscFreq", 1440, 480, 2172, kFrequencyRange, 5, lblFrequency);
    // Shows the bar's starting value until Load or a value change replaces it.
    setCaption(lblFrequency, frequencyCaption(kFrequencyRange.initial));

    lblDuration = new QLabel(Frame1);
    place(lblDuration, "lblDuration", 360, 876, 1260, 192);
    tip(lblDuration, "Change the duration of the sound");
    hscDuration = scrollBar(Frame1, "hscDuration", 1680, 840, 1932, kDurationRange, 5, lblDuration);
    setCaption(lblDuration, durationCaption(kDurationRange.initial));

    optAudio[1] = new QRadioButton(QStringLiteral("&Sound Card"), Frame1);
    place(optAudio[1], "optAudio1", 120, 1200, 2052, 252);
    tip(optAudio[1], "Click to activate the sound card audio");

    const char* soundTip = "Change the sound played (select Browse... to pick a sound from your hard drive)";
    lblSound = new QLabel(Frame1);
    place(lblSound, "lblSound", 360, 1476, 504, 192);
    tip(lblSound, soundTip);
    // The sound controls start disabled; the audio mode's enables decide later.
    lblSound->setEnabled(false);
    cmbSound = new QComboBox(Frame1);
    place(cmbSound, "cmbSound", 960, 1440, 2652, 288);
    tip(cmbSound, soundTip);
    for (std::string_view item : kFixedSoundItems)
        cmbSound->addItem(qs(item));
    // Clears the selection the first addItem made, so Load's choice counts as a change once the
    // handler is connected.
    cmbSound->setCurrentIndex(-1);
    cmbSound->setEnabled(false);
    lblSound->setBuddy(cmbSound);
    setCaption(lblSound, "Sou&nd:");

    optAudio[2] = new QRadioButton(QStringLiteral("&Off"), Frame1);
    place(optAudio[2], "optAudio2", 120, 1800, 2052, 252);
    tip(optAudio[2], "Turn off all audio");

    cmdTest = new QPushButton(QStringLiteral("&Test"), Frame1);
    place(cmdTest, "cmdTest", 1386, 2040, 972, 372);
    tip(cmdTest, "Test the current audio settings");

    lblTab = new QLabel(this);
    place(lblTab, "lblTab", 0, 2676, 2100, 192);
    tip(lblTab, "Change the duration of the highlight when Tab, Pause, or Windows key is pressed");
    hscTab = scrollBar(this, "hscTab", 2160, 2640, 1572, kTabRange, 1, lblTab);
    setCaption(lblTab, errorHighlightCaption(kTabRange.initial));

    chkWinLock = new QCheckBox(QStringLiteral("&Lock the Windows key (and shortcuts)"), this);
    place(chkWinLock, "chkWinLock", 0, 3000, 3732, 252);
    tip(chkWinLock, "Check this to keep the Windows key from showing the Start Menu (also locks Ctrl-Esc, "
                    "Ctrl-Alt-Del, etc.)");
    // Checked by default; Load overrides it only with a reading inside kWinLockRange.
    chkWinLock->setChecked(true);

    const auto createRow = [&](ColorRow& row, QGroupBox* frame, const char* prefix, const char* tipStart) {
        for (int i = 0; i < kPaletteSize; ++i) {
            const PaletteColor& colour = paletteColor(i);
            row[i] = new ColorBox(toQColor(colour.value), frame);
            place(row[i], "", 120 + 480 * (i % 5), 240 + 480 * (i / 5), 372, 372);
            // Named here because place() was given an empty name; box 3 of the normal row becomes
            // chkNormalColor3.
            row[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
            row[i]->setToolTip(QStringLiteral("%1 %2").arg(QLatin1String(tipStart), qs(colour.name)));
            row[i]->setAccessibleName(qs(colour.name));
        }
    };
    // The frames' access keys lead to the colour rows, which have no captions of their own.
    Frame2 = new QGroupBox(QStringLiteral("No&rmal Color"), this);
    place(Frame2, "Frame2", 3840, 0, 2532, 1212);
    createRow(chkNormalColor, Frame2, "chkNormalColor", "Change the normal color to");
    // Set before the handlers are connected, so no click handler runs; this stays the row's only
    // checked box unless Load finds a palette colour.
    chkNormalColor[3]->setChecked(true);
    Frame3 = new QGroupBox(QStringLiteral("&Highlight Color"), this);
    place(Frame3, "Frame3", 3840, 1320, 2532, 1212);
    createRow(chkHighColor, Frame3, "chkHighColor", "Change the highlight color to");
    chkHighColor[6]->setChecked(true);
    // Lets eventFilter catch the frames' access-key shortcut events.
    Frame2->installEventFilter(this);
    Frame3->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    place(cmdOK, "cmdOK", 3960, 2880, 1092, 372);
    tip(cmdOK, "Save the changes");
    // Default button: Enter in the dialog presses OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    place(cmdCancel, "cmdCancel", 5160, 2880, 1092, 372);
    tip(cmdCancel, "Discard the changes");
}

void frmSettings::connectHandlers()
{
    // Handlers follow state changes, so a change made from code runs the same
    // handler as the user's action, once, and only when the state really changes.
    connect(hscFreq, &QScrollBar::valueChanged, this, &frmSettings::hscFreq_Change);
    connect(hscDuration, &QScrollBar::valueChanged, this, &frmSettings::hscDuration_Change);
    connect(hscTab, &QScrollBar::valueChanged, this, &frmSettings::hscTab_Change);
    // For the arrow-key handling in eventFilter.
    for (QScrollBar* bar : {hscFreq, hscDuration, hscTab})
        bar->installEventFilter(this);
    for (int i = 0; i < 3; ++i) {
        // toggled also fires for the button losing the check; only the newly checked one runs the
        // Click.
        connect(optAudio[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                optAudio_Click(i);
        });
    }
    // A user's click toggles the box before the handler runs, as a change from code does.
    for (int i = 0; i < kPaletteSize; ++i) {
        connect(chkNormalColor[i], &ColorBox::toggled, this, [this, i] { chkNormalColor_Click(i); });
        connect(chkHighColor[i], &ColorBox::toggled, this, [this, i] { chkHighColor_Click(i); });
    }
    // Raised for index changes made from code too, in Load, browseForSound and cmdOK_Click.
    connect(cmbSound, &QComboBox::currentIndexChanged, this, &frmSettings::cmbSound_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmSettings::cmdTest_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
}

void frmSettings::Load()
{
    // Created once and kept for browseForSound, which reuses it for each browse.
    commonDialog_ = std::make_unique<CommonDialog>(*platform::services().dialogs);

    // A value that does not convert or that the control cannot show leaves the control as it starts.
    if (const auto winLock = readingWithin(readSettingText(SettingKey::WinLock).toStdString(), kWinLockRange))
        chkWinLock->setChecked(*winLock == 1);
    if (const auto frequency = readingWithin(readSettingText(SettingKey::Frequency).toStdString(), kFrequencyRange))
        hscFreq->setValue(*frequency);
    if (const auto duration = readingWithin(readSettingText(SettingKey::Duration).toStdString(), kDurationRange))
        hscDuration->setValue(*duration);

    const QString sound = readSettingText(SettingKey::Sound);
    const StoredSoundChoice choice = storedSoundChoice(toSettingBytes(sound));
    // A stored file path becomes the list's file item; any other stored value gives an index into
    // the list.
    if (std::holds_alternative<std::string>(choice))
        selectFileItem(sound);
    else
        cmbSound->setCurrentIndex(std::get<int>(choice));
    // The selection a cancelled browse goes back to.
    LastSoundIndex = cmbSound->currentIndex();

    // Only an exactly true text selects a mode, and the PC speaker wins when both flags are true;
    // anything else turns audio off.
    if (isExactlyTrue(readSettingText(SettingKey::PCSpeaker).toStdString()))
        selectAudioMode(0);
    else if (isExactlyTrue(readSettingText(SettingKey::SoundCard).toStdString()))
        selectAudioMode(1);
    else
        selectAudioMode(2);

    checkStoredColor(chkNormalColor, SettingKey::NormalColor);
    checkStoredColor(chkHighColor, SettingKey::HighColor);

    if (const auto tab = readingWithin(readSettingText(SettingKey::TabDuration).toStdString(), kTabRange))
        hscTab->setValue(*tab);
}

void frmSettings::hscFreq_Change()
{
    setCaption(lblFrequency, frequencyCaption(hscFreq->value()));
}

void frmSettings::hscDuration_Change()
{
    setCaption(lblDuration, durationCaption(hscDuration->value()));
}

void frmSettings::hscTab_Change()
{
    setCaption(lblTab, errorHighlightCaption(hscTab->value()));
}

// index is the radio button's position: 0 PC speaker, 1 sound card, 2 off. The tone controls, the
// sound list and Test are each switched by their own flag.
void frmSettings::optAudio_Click(int index)
{
    const AudioModeEnables enables = audioModeEnables(index);
    lblFrequency->setEnabled(enables.tone);
    hscFreq->setEnabled(enables.tone);
    lblDuration->setEnabled(enables.tone);
    hscDuration->setEnabled(enables.tone);
    lblSound->setEnabled(enables.sound);
    cmbSound->setEnabled(enables.sound);
    cmdTest->setEnabled(enables.test);
}

void frmSettings::chkNormalColor_Click(int index)
{
    colorRowClick(chkNormalColor, index);
}

void frmSettings::chkHighColor_Click(int index)
{
    colorRowClick(chkHighColor, index);
}

void frmSettings::cmbSound_Click()
{
    // Choosing Browse opens the file dialog. When nothing is chosen, browseForSound has already
    // restored LastSoundIndex, which runs this handler again with that item, and this run stops.
    if (cmbSound->currentText() == qs(kBrowseItem) && !browseForSound())
        return;
    // Reached for any other item, and after a successful browse, which has already selected the
    // new file item.
    LastSoundIndex = cmbSound->currentIndex();
}

void frmSettings::cmdTest_Click()
{
    if (optAudio[0]->isChecked()) {
        // The values shown in the dialog, not the stored ones.
        const auto note = static_cast<int16_t>(hscFreq->value() + 100 * hscDuration->value());
        playNote(sounds_, note);
        return;
    }
    // For the sound card the choice comes from the list's index and text: a path plays that wave
    // file, a number plays that sound, and any other result plays nothing.
    const SoundTest test = soundTestFor(cmbSound->currentIndex(), toSettingBytes(cmbSound->currentText()));
    if (const auto* path = std::get_if<std::string>(&test))
        sounds_.playWaveFile(fromSettingBytes(*path));
    else if (const auto* id = std::get_if<int16_t>(&test))
        sounds_.BeginPlaySound(*id);
}

void frmSettings::cmdOK_Click()
{
    // Browse is no sound to save, so the click item takes its place before saving.
    if (cmbSound->currentText() == qs(kBrowseItem))
        cmbSound->setCurrentIndex(kClickItemIndex);
    const auto truth = [](bool on) { return QString::fromUtf8(truthText(on)); };
    // Off is saved as both the PCSpeaker and SoundCard flags false, which Load reads back as mode
    // 2.
    std::vector<std::pair<SettingKey, QString>> values{
        {SettingKey::WinLock, chkWinLock->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {SettingKey::Frequency, QString::number(hscFreq->value())},
        {SettingKey::Duration, QString::number(hscDuration->value())},
        {SettingKey::Sound,
         fromSettingBytes(soundSettingText(cmbSound->currentIndex(), toSettingBytes(cmbSound->currentText())))},
        {SettingKey::PCSpeaker, truth(optAudio[0]->isChecked())},
        {SettingKey::SoundCard, truth(optAudio[1]->isChecked())}};
    // colorWrites decides, from both rows' checked boxes, which colour keys are written and with
    // which values.
    for (const ColorWrite& write : colorWrites(checkedBoxes(chkNormalColor), checkedBoxes(chkHighColor)))
        values.emplace_back(write.highlight ? SettingKey::HighColor : SettingKey::NormalColor,
                            QString::number(write.value));
    values.emplace_back(SettingKey::TabDuration, QString::number(hscTab->value()));
    // One write: another instance saving at the same time never leaves a mix of the two saves.
    writeSettings(values);
    // Set only here, after the write, and before the dialog closes as accepted.
    SettingsSaved = true;
    accept();
}

void frmSettings::cmdCancel_Click()
{
    reject();
}

void frmSettings::selectAudioMode(int mode)
{
    // Selecting the button that is already selected changes nothing and raises
    // no Click, yet the mode's enabled states still apply.
    if (optAudio[mode]->isChecked())
        optAudio_Click(mode);
    else
        optAudio[mode]->setChecked(true);
}

void frmSettings::checkStoredColor(const ColorRow& row, SettingKey key)
{
    // A colour that does not convert or is no palette colour keeps the row's checked box.
    const auto value = integerReading(readSettingText(key).toStdString());
    if (!value)
        return;
    if (const auto index = paletteIndexOf(*value))
        row[*index]->setChecked(true);
}

void frmSettings::colorRowClick(const ColorRow& row, int index)
{
    // Checking and unchecking below raises this handler again; the flag makes those runs no-ops.
    if (ColorClickBusy)
        return;
    ColorClickBusy = true;
    // Every box but index is unchecked and index is checked, so clicking the already checked box
    // keeps it checked: the user's toggle off of box 3 runs this with index 3, and box 3 is
    // checked again.
    for (int i = 0; i < kPaletteSize; ++i)
        row[i]->setChecked(i == index);
    ColorClickBusy = false;
}

// Asks for a wave file; false when none was chosen and the previous selection came back.
bool frmSettings::browseForSound()
{
    const CommonDialog::TextArray filterNames{1, {"Wave Sound (*.wav)"}};
    const CommonDialog::TextArray filterTypes{1, {"*.wav"}};
    // Only an existing file in an existing folder can be chosen.
    commonDialog_->setOSPFileMustExist(true);
    commonDialog_->setOSPPathMustExist(true);
    commonDialog_->ShowOpen(platform::windowHandle(this), "", "", filterNames, filterTypes, 1, ".wav",
                            "Browse for Wave Sound");
    const QString path = fromSettingBytes(commonDialog_->OSRPathFile());
    // An empty path and the text Error both count as no choice.
    if (path.isEmpty() || path == QLatin1String("Error")) {
        // Restoring the previous item runs cmbSound_Click again with that item.
        cmbSound->setCurrentIndex(LastSoundIndex);
        return false;
    }
    // Walks from the end, so removing an item never shifts the ones still to check. Every earlier
    // file item goes, leaving just one after selectFileItem.
    for (int i = cmbSound->count() - 1; i >= 0; --i) {
        if (isFileItem(cmbSound->itemText(i).toStdString()))
            cmbSound->removeItem(i);
    }
    selectFileItem(path);
    return true;
}

void frmSettings::selectFileItem(const QString& path)
{
    // The path goes through the setting bytes form both ways to make the item's text.
    cmbSound->addItem(fromSettingBytes(fileItem(toSettingBytes(path))));
    // Selecting the new last item raises cmbSound_Click once the handlers are connected.
    cmbSound->setCurrentIndex(cmbSound->count() - 1);
}

void frmSettings::setCaption(QLabel* label, const std::string& caption)
{
    label->setText(QString::fromStdString(caption));
    // Labels are sized to their text.
    label->adjustSize();
}
