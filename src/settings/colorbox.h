#pragma once

#include <QAbstractButton>
#include <QColor>

// A graphical check box: a square filled with its colour, drawn raised while
// unchecked and pressed while checked.
class ColorBox : public QAbstractButton
{
    Q_OBJECT
public:
    ColorBox(const QColor& color, QWidget* parent);

    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
