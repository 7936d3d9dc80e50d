#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: title, version, a usage paragraph that names the current
// colours, the help text, and a way to the system-information program.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    void Load();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();

    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
    QPlainTextEdit* Text1;
    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDisclaimer;
};
