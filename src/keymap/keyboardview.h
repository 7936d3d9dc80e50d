#pragma once

#include "core/keymap/keymap.h"

#include <QWidget>

// The board drawn to scale, each key in the colour and mark of its state,
// with a row below for keys the board lacks.
class KeyboardView : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardView(const KeyMap& keys, QWidget* parent = nullptr);

    // Where a key is drawn, in the view's pixels; empty for a key not drawn.
    QRectF keyRect(PhysicalKey key) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // The fill of each state: none of them tells a state by its hue alone.
    static QColor fillOf(KeyState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double unit() const;
    QPointF origin() const;
    void drawKey(QPainter& painter, PhysicalKey key, const QRectF& rect) const;
    void drawCap(QPainter& painter, const QRectF& rect, KeyState state, const QString& caption,
                 const QString& counts) const;
    void drawLegend(QPainter& painter, QPointF at) const;
    // The frame of a key the rollover test asks to hold.
    void drawToHold(QPainter& painter, const QRectF& rect) const;
    PhysicalKey keyAt(QPointF position) const;

    const KeyMap& keys_;
};
