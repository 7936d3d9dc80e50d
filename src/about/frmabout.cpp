#include "about/frmabout.h"

#include "core/about/abouttext.h"
#include "core/about/sysinfo.h"
#include "platform/services.h"
#include "settings/settingsstore.h"
#include "system/twips.h"
#include "version.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The etched separator above the buttons: a grey line with a white one under it.
struct SeparatorLine
{
    int left, top, right; // twips
    int widthPixels;
    QColor color;
};
const SeparatorLine kLine1[] = {
    {105, 2466, 5660, 2, Qt::white},
    {90, 2451, 5660, 1, QColor(0x80, 0x80, 0x80)},
};

// Wrapped text that does not fit its fixed label is set a little smaller,
// since fonts wider than the one the layout was measured for would cut it off.
void shrinkToFit(QLabel* label)
{
    QFont f = label->font();
    while (f.pointSizeF() > 6 && label->heightForWidth(label->width()) > label->height()) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        label->setFont(f);
    }
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(twipsSize(*this, 5736, 3684));
    // The layout was measured for an 8-point sans font: the usage paragraph
    // fills its label at that size.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);
    // The program's icon, as the main window shows it.
    setWindowIcon(owner ? owner->window()->windowIcon() : QApplication::windowIcon());

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(*this, 4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(twipsRect(*this, 4260, 3075, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(*this, 240, 840, 5412, 1572));
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    // The active window border's colour: in the desktop palette that is the
    // face colour of windows and dialogs.
    QPalette textPalette = Text1->palette();
    textPalette.setColor(QPalette::Base, palette().color(QPalette::Active, QPalette::Window));
    Text1->setPalette(textPalette);
    Text1->setPlainText(QString::fromStdString(helpText()));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // The 32 x 32 icon: the picture box takes the picture's size.
    const QRect iconPlace = twipsRect(*this, 240, 240, 480, 480);
    picIcon->setPixmap(windowIcon().pixmap(iconPlace.size()));
    picIcon->setGeometry(iconPlace);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->move(twipsRect(*this, 1080, 480, 0, 0).topLeft());

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(twipsRect(*this, 1056, 240, 0, 0).topLeft());
    QFont titleFont(QStringLiteral("Sans Serif"));
    titleFont.setStyleHint(QFont::SansSerif);
    titleFont.setPointSizeF(9.6);
    lblTitle->setFont(titleFont);
    setTextColor(lblTitle, Qt::black);

    lblDisclaimer = new QLabel(QString::fromUtf8(kUsageParagraph.data(), qsizetype(kUsageParagraph.size())), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setGeometry(twipsRect(*this, 252, 2628, 3960, 1068));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(lblDisclaimer, Qt::black);

    cmdOK->setFocus();

    // Centred on the screen of the owner, or the primary one.
    const QScreen* onScreen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (onScreen)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), onScreen->availableGeometry()));

    Load();
}

void frmAbout::Load()
{
    setWindowTitle(QString::fromStdString(aboutCaption(version::title)));
    lblVersion->setText(QString::fromStdString(versionText(version::major, version::minor, version::revision)));
    lblVersion->adjustSize();
    lblTitle->setText(QString::fromUtf8(version::title));
    lblTitle->adjustSize();
    lblDisclaimer->setText(QString::fromStdString(usageParagraph(lblDisclaimer->text().toStdString(),
                                                                 readIntegerOrDefault(SettingKey::NormalColor),
                                                                 readIntegerOrDefault(SettingKey::HighColor))));
    shrinkToFit(lblDisclaimer);
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (const SeparatorLine& line : kLine1) {
        // The end point itself is not drawn.
        const int left = twipsToPixels(line.left, logicalDpiX());
        const int right = twipsToPixels(line.right, logicalDpiX());
        painter.fillRect(left, twipsToPixels(line.top, logicalDpiY()), right - left, line.widthPixels, line.color);
    }
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    platform::Services& s = platform::services();
    StartSysInfo(*s.registry, *s.shell);
}
