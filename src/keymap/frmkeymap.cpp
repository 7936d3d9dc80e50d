/*
 * A tool window that shows on a drawn keyboard which keys were tried, while every key typed into
 * it is passed on to the owning window through event(). The buttons, the menu and two timers
 * change the shared KeyMap, and each change ends in keysChanged, which refreshes the labels
 * through showCounts and repaints the board, but only while the window is shown. Showing the
 * window starts the layout and stuck-key timers, and hiding it stops them. report() takes a
 * snapshot of both report forms, which saveReport writes through a save dialog and a QSaveFile.
 */
#include "keymap/frmkeymap.h"

#include "core/dialogs/commondialog.h"
#include "keymap/keyboardview.h"
#include "platform/physicalkey.h"
#include "platform/qt/qtsystemdialogs.h"
#include "platform/services.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// A layout switch shows on the caps within this time.
constexpr int kLayoutPollMs = 1000;
// How often held keys are looked at for being stuck.
constexpr int kStuckPollMs = 250;

} // namespace

frmKeyMap::frmKeyMap(KeyMap& keys, const QElapsedTimer& clock, QWidget* keyOwner)
    : QWidget(keyOwner, Qt::Window), keys_(keys), clock_(clock), keyOwner_(keyOwner)
{
    setWindowTitle(QStringLiteral("Lumitap Key Map"));
    // The keys stay with their owner: where the desktop honours it, this window never gets them.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Together with WindowDoesNotAcceptFocus above, the key owner stays active when this window
    // appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    keys_.setScanCodes(platform::kNativeCodesAreScanCodes);

    picKeyboard = new KeyboardView(keys_, this);
    lblCount = new QLabel(this);
    QFont bigger = lblCount->font();
    // The count and held lines are a quarter larger than the default font: 10 pt becomes 12.5 pt.
    bigger.setPointSizeF(bigger.pointSizeF() * 1.25);
    lblCount->setFont(bigger);
    lblHeld = new QLabel(this);
    lblHeld->setFont(bigger);
    lblHeld->setToolTip(
        QStringLiteral("Keys down now and the most down at once: how many the keyboard reports together"));
    lblLastKey = new QLabel(this);
    // The codes can be copied, to name a key the board lacks.
    lblLastKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmbBoard = new QComboBox(this);
    // The combo's items follow kBoards in order; setCurrentIndex(board()) and cmbBoard_Click rely
    // on a board's value being its position there.
    for (const Board board : kBoards)
        cmbBoard->addItem(QString::fromStdString(boardName(board)));
    cmbBoard->setToolTip(QStringLiteral("The keyboard drawn"));
    cmdReset = new QPushButton(QStringLiteral("Reset"), this);
    cmdReset->setToolTip(QStringLiteral("Forget every key tried"));
    cmdSave = new QPushButton(QStringLiteral("Save Report..."), this);
    cmdRollover = new QPushButton(QStringLiteral("Rollover Test..."), this);
    cmdRollover->setToolTip(QStringLiteral("Hold given sets of keys: how many the keyboard reports together"));
    cmdNext = new QPushButton(QStringLiteral("Next"), this);
    cmdNext->setToolTip(QStringLiteral("On to the next set (Enter does the same)"));
    cmdStopTest = new QPushButton(QStringLiteral("Stop Test"), this);
    cmdStopTest->setToolTip(QStringLiteral("End the rollover test with the sets tried so far (Esc does the same)"));
    lblRollover = new QLabel(this);
    lblRollover->setWordWrap(true);
    // Room for the instructions and a short result from the start: the board keeps its place as the test runs.
    lblRollover->setMinimumHeight(3 * lblRollover->fontMetrics().lineSpacing());
    lblRollover->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblRollover->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Buttons without the keyboard: a Space or Enter typed for the test never presses them.
    for (QWidget* control : std::initializer_list<QWidget*>{cmbBoard, cmdReset, cmdSave, cmdRollover, cmdNext,
                                                            cmdStopTest, lblCount, lblHeld, lblLastKey, lblRollover})
        control->setFocusPolicy(Qt::NoFocus);

    // The count on a line of its own: the window may be as narrow as the board allows.
    lblCount->setWordWrap(true);
    // Next and Stop Test sit at the left and show only while a rollover test runs (see
    // showCounts); the stretch pushes the rest to the right.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdStopTest);
    buttons->addStretch(1);
    buttons->addWidget(cmbBoard);
    buttons->addWidget(cmdReset);
    buttons->addWidget(cmdRollover);
    buttons->addWidget(cmdSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picKeyboard, 1);
    layout->addWidget(lblCount);
    layout->addWidget(lblHeld);
    layout->addWidget(lblLastKey);
    layout->addWidget(lblRollover);
    layout->addLayout(buttons);

    // The right-click menu repeats Reset, Save and Rollover; its Save goes through
    // mnuMapSave_Click to use the snapshot taken when the menu opened.
    mnuMap = new QMenu(this);
    mnuMapReset = mnuMap->addAction(QStringLiteral("&Reset"));
    mnuMapSave = mnuMap->addAction(QStringLiteral("&Save Report..."));
    mnuMapRollover = mnuMap->addAction(QStringLiteral("Rollover &Test..."));

    // activated fires only on the user's choice, not on setCurrentIndex, so when code sets the
    // combo to match the map, the board is not set a second time.
    connect(cmbBoard, &QComboBox::activated, this, &frmKeyMap::cmbBoard_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmKeyMap::cmdReset_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmKeyMap::cmdSave_Click);
    connect(mnuMapReset, &QAction::triggered, this, &frmKeyMap::cmdReset_Click);
    connect(mnuMapSave, &QAction::triggered, this, &frmKeyMap::mnuMapSave_Click);
    connect(cmdRollover, &QPushButton::clicked, this, &frmKeyMap::cmdRollover_Click);
    connect(mnuMapRollover, &QAction::triggered, this, &frmKeyMap::cmdRollover_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmKeyMap::cmdNext_Click);
    connect(cmdStopTest, &QPushButton::clicked, this, &frmKeyMap::cmdStopTest_Click);
    // The timers are only set up here; event() starts them on Show and stops them on Hide.
    tmrLayout.setInterval(kLayoutPollMs);
    connect(&tmrLayout, &QTimer::timeout, this, &frmKeyMap::tmrLayout_Timer);
    tmrStuck.setInterval(kStuckPollMs);
    connect(&tmrStuck, &QTimer::timeout, this, &frmKeyMap::tmrStuck_Timer);

    // showCounts does not check visibility the way keysChanged does, so the labels are filled even
    // before the first show.
    cmbBoard->setCurrentIndex(static_cast<int>(keys_.board()));
    showCounts();
}

frmKeyMap::~frmKeyMap() = default;

void frmKeyMap::applyLayout(KeyMap& keys)
{
    // Without a key label service, the map keeps its captions and board.
    platform::KeyLabels* labels = platform::services().keyLabels.get();
    if (!labels)
        return;
    platform::KeyboardLayout layout = labels->currentLayout();
    // A new layout brings its board; the user's own choice holds until then.
    if (layout.name != keys.layoutName())
        keys.setBoard(boardForLayout(layout.name));
    // The captions are stored even when the name is unchanged; the name is moved only after the
    // comparison above has used it.
    keys.setLayout(std::move(layout.name), std::move(layout.captions));
}

void frmKeyMap::keysChanged()
{
    // A hidden window skips the work; the Show case in event() calls this again, so it catches up.
    if (!isVisible())
        return;
    showCounts();
    picKeyboard->update();
}

void frmKeyMap::showCounts()
{
    lblCount->setText(QString::fromStdString(keys_.countLine()));
    lblHeld->setText(QString::fromStdString(keys_.heldLine()));
    lblLastKey->setText(QString::fromStdString(keys_.lastKeyLine()));
    const std::string rollover = keys_.rolloverStatus();
    // An empty status means no test has run, so the label tells how to start one.
    lblRollover->setText(rollover.empty() ? QStringLiteral("Rollover Test... asks you to hold sets of keys together "
                                                           "and tells how many the keyboard reports at once.")
                                          : QString::fromStdString(rollover));
    // While a test runs, only Next and Stop Test are offered, and starting another test from the
    // button or the menu is disabled.
    const bool running = keys_.rolloverTest().running();
    cmdNext->setVisible(running);
    cmdStopTest->setVisible(running);
    cmdRollover->setEnabled(!running);
    mnuMapRollover->setEnabled(!running);
}

void frmKeyMap::cmbBoard_Click()
{
    // The clamp keeps an index of -1 (an empty combo) or one past the end from indexing kBoards;
    // -1 picks the first board.
    keys_.setBoard(kBoards[std::clamp(cmbBoard->currentIndex(), 0, static_cast<int>(std::size(kBoards)) - 1)]);
    keysChanged();
}

void frmKeyMap::cmdReset_Click()
{
    keys_.reset();
    keysChanged();
}

void frmKeyMap::cmdRollover_Click()
{
    keys_.rolloverTest().start();
    keysChanged();
}

void frmKeyMap::cmdNext_Click()
{
    keys_.rolloverTest().next();
    keysChanged();
}

void frmKeyMap::cmdStopTest_Click()
{
    keys_.rolloverTest().stop();
    keysChanged();
}

void frmKeyMap::tmrLayout_Timer()
{
    platform::KeyLabels* labels = platform::services().keyLabels.get();
    // layoutChanged is asked first, so an unchanged layout is not read again; applyLayout may pick
    // a new board, which the combo is then set to show.
    if (!labels || !labels->layoutChanged())
        return;
    applyLayout(keys_);
    cmbBoard->setCurrentIndex(static_cast<int>(keys_.board()));
    keysChanged();
}

void frmKeyMap::tmrStuck_Timer()
{
    // tick gets the same clock the key events are timed on, and the window is redrawn only when
    // tick reports a change.
    if (keys_.tick(clock_.elapsed()))
        keysChanged();
}

frmKeyMap::Report frmKeyMap::report() const
{
    // The keyboard that sent the most keys, where the desktop names it.
    std::string keyboard;
    // With no name service, or no names listed, an empty keyboard name goes into both reports.
    if (const platform::KeyboardNames* names = platform::services().keyboardNames.get()) {
        if (const std::vector<std::string> keyboards = names->keyboards(); !keyboards.empty())
            keyboard = keyboards.front();
    }
    return {keys_.report(keyboard), keys_.jsonReport(keyboard)};
}

void frmKeyMap::cmdSave_Click()
{
    saveReport(report());
}

void frmKeyMap::mnuMapSave_Click()
{
    // The snapshot from the menu's opening is used if there is one, and it is cleared so that a
    // later save makes its own; value_or still builds a fresh report either way.
    const Report saved = menuReport_.value_or(report());
    menuReport_.reset();
    saveReport(saved);
}

void frmKeyMap::saveReport(const Report& report)
{
    platform::SystemDialogs* dialogs = platform::services().dialogs.get();
    if (!dialogs)
        return;
    // The dialog wrapper is made on the first save and reused after that.
    if (!commonDialog_)
        commonDialog_ = std::make_unique<CommonDialog>(*dialogs);
    const CommonDialog::TextArray filterNames{1, {"Text Files (*.txt)", "JSON Files (*.json)"}};
    const CommonDialog::TextArray filterTypes{1, {"*.txt", "*.json"}};
    commonDialog_->setOSPPathMustExist(true);
    commonDialog_->setOSPPromptIfExists(true);
    commonDialog_->ShowSave(platform::windowHandle(this), "lumitap-keys.txt", "", filterNames, filterTypes, 1, ".txt",
                            "Save Key Map Report");
    const QString path = QString::fromStdString(commonDialog_->OSRPathFile());
    // An empty path, or the text "Error" from the dialog, means nothing is written.
    if (path.isEmpty() || path == QLatin1String("Error"))
        return;
    // The extension the dialog reports decides the form, in any letter case: "json" gets
    // report.json, anything else report.text.
    const bool json =
        QString::fromStdString(commonDialog_->OSRExtension()).compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
    writeReport(path, json ? report.json : report.text);
}

void frmKeyMap::writeReport(const QString& path, const std::string& report)
{
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file as it was.
    QSaveFile file(path);
    const QByteArray text = QByteArray::fromStdString(report);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return;
    // errorString gives the reason from whichever of open, write or commit failed.
    QMessageBox::warning(this, QStringLiteral("Lumitap"),
                         QStringLiteral("The report could not be saved to %1.\n\n%2").arg(path, file.errorString()));
}

void frmKeyMap::contextMenuEvent(QContextMenuEvent* event)
{
    // Keys held now are let go once the menu has the keyboard: a report saved from it says what was held.
    menuReport_ = report();
    // popup returns at once; a Save chosen later in the menu uses the snapshot above.
    mnuMap->popup(event->globalPos());
}

bool frmKeyMap::event(QEvent* event)
{
    switch (event->type()) {
    // Accepting ShortcutOverride makes each key arrive as a KeyPress for forwarding, before any
    // shortcut of this window can take it.
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Handled exactly as where the keys belong.
        QCoreApplication::sendEvent(keyOwner_, event);
        // Returning true keeps this window from handling the key itself.
        return true;
    case QEvent::Show:
        // The layout is checked at once rather than a second later, and keysChanged brings the
        // labels up to date with changes made while the window was hidden.
        tmrLayout_Timer();
        tmrLayout.start();
        tmrStuck.start();
        keysChanged();
        return QWidget::event(event);
    case QEvent::Hide:
        // No timer fires while the window is hidden; the next Show restarts both.
        tmrLayout.stop();
        tmrStuck.stop();
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}
