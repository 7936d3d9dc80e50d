#include "settings/colorbox.h"

#include <QPainter>

namespace {

// One ring of a 3D frame, drawn as filled strips one pixel wide, so that it
// grows with the device pixel ratio as the box does (lines would stay one
// device pixel thin).
void drawRing(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
}

// A button face with the classic two-ring frame, raised or pressed in.
void drawButton(QPainter& painter, const QRect& r, const QPalette& palette, bool sunken, const QBrush& fill)
{
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Shadow);
    const QColor face = palette.color(QPalette::Button);
    const QColor dark = palette.color(QPalette::Dark);
    painter.fillRect(r.adjusted(2, 2, -2, -2), fill);
    drawRing(painter, r, sunken ? shadow : light, sunken ? light : shadow);
    drawRing(painter, r.adjusted(1, 1, -1, -1), sunken ? dark : face, sunken ? face : dark);
}

} // namespace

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
        drawButton(painter, rect(), palette(), false, QBrush(color_));
    } else {
        // Pressed in: a sunken frame around a smaller swatch moved down and right, as a held button looks.
        drawButton(painter, rect(), palette(), true, palette().brush(QPalette::Button));
        painter.fillRect(rect().adjusted(4, 4, -3, -3), color_);
    }
    if (hasFocus()) {
        // A dotted frame that stays visible on dark and light colours alike.
        painter.setPen(QPen(color_.lightness() > 128 ? Qt::black : Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(5, 5, -6, -6));
    }
}
