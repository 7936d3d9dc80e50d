#include "main_window/frmmain.h"

#include "main_window/twips.h"
#include "platform/services.h"
#include "settings/settingsstore.h"

frmMain::frmMain(QWidget* parent) : QWidget(parent), sound_(*platform::services().audio)
{
    setWindowTitle(QStringLiteral("Lumitap 1.3"));
    setAutoFillBackground(true);
    setBackColor(255);
    resize(twipsSize(*this, 3744, 2460));
}

void frmMain::Load()
{
    setBackColor(readIntegerOrDefault(SettingKey::NormalColor));
}

void frmMain::setBackColor(int32_t color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(color));
    setPalette(p);
}
