#pragma once

#include "core/keymap/keymap.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class CommonDialog;
class KeyboardView;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

// The key map window: which keys of the keyboard have been tried and how
// each behaved. It never keeps a key: what is typed while it has the
// keyboard goes to the window that owns the keys.
class frmKeyMap : public QWidget
{
    Q_OBJECT
public:
    // keys: the map the main window feeds; clock: the time line of its events;
    // keyOwner: the window that gets the keys typed here.
    frmKeyMap(KeyMap& keys, const QElapsedTimer& clock, QWidget* keyOwner);
    ~frmKeyMap() override;

    // Reads the user's keyboard layout into the map: captions, and the board that goes with it.
    static void applyLayout(KeyMap& keys);

    // Draws what changed, once the window that owns the keys has painted.
    void keysChanged();

    // Handlers.
    void cmbBoard_Click();
    void cmdReset_Click();
    void cmdSave_Click();
    void cmdRollover_Click();
    void cmdNext_Click();
    void cmdStopTest_Click();
    void mnuMapSave_Click();
    void tmrLayout_Timer();
    void tmrStuck_Timer();

    KeyboardView* picKeyboard;
    QLabel* lblCount;
    QLabel* lblHeld;
    QLabel* lblLastKey;
    QLabel* lblRollover;
    QComboBox* cmbBoard;
    QPushButton* cmdReset;
    QPushButton* cmdSave;
    QPushButton* cmdRollover;
    QPushButton* cmdNext;
    QPushButton* cmdStopTest;
    QMenu* mnuMap;
    QAction* mnuMapReset;
    QAction* mnuMapSave;
    QAction* mnuMapRollover;
    QTimer tmrLayout;
    QTimer tmrStuck;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The map in both forms of the report, as it was at one moment.
    struct Report
    {
        std::string text;
        std::string json;
    };
    Report report() const;
    void showCounts();
    // Saves the report given, the map as it was when the user asked: the save dialog then takes the keyboard.
    // A file named .json gets the JSON form, any other the text.
    void saveReport(const Report& report);
    void writeReport(const QString& path, const std::string& report);

    KeyMap& keys_;
    const QElapsedTimer& clock_;
    QWidget* keyOwner_;
    std::unique_ptr<CommonDialog> commonDialog_;
    // The report as the map was when its menu opened (the menu takes the keyboard).
    std::optional<Report> menuReport_;
};
