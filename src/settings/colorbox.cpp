#include "settings/colorbox.h"

#include <QPainter>
#include <qdrawutil.h>

ColorBox::ColorBox(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ColorBox::sizeHint() const
{
    return {25, 25};
}

void ColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = isChecked() || isDown();
    if (!pressed) {
        const QBrush fill(color_);
        qDrawWinButton(&painter, rect(), palette(), false, &fill);
    } else {
        // Pressed in: a sunken frame around a smaller swatch moved down and right, as a held button looks.
        qDrawWinButton(&painter, rect(), palette(), true, &palette().brush(QPalette::Button));
        painter.fillRect(rect().adjusted(4, 4, -3, -3), color_);
    }
    if (hasFocus()) {
        // A dotted frame that stays visible on dark and light colours alike.
        painter.setPen(QPen(color_.lightness() > 128 ? Qt::black : Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(5, 5, -6, -6));
    }
}
