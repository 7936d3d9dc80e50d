#pragma once

#include "core/keymap/keymap.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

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
    void tmrLayout_Timer();
    void tmrStuck_Timer();

    KeyboardView* picKeyboard;
    QLabel* lblCount;
    QComboBox* cmbBoard;
    QPushButton* cmdReset;
    QPushButton* cmdSave;
    QMenu* mnuMap;
    QAction* mnuMapReset;
    QAction* mnuMapSave;
    QTimer tmrLayout;
    QTimer tmrStuck;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showCounts();
    void saveReport(const QString& path);

    KeyMap& keys_;
    const QElapsedTimer& clock_;
    QWidget* keyOwner_;
    std::unique_ptr<CommonDialog> commonDialog_;
};
