#pragma once

#include <QRect>
#include <QSize>

// Where a second window opens so that it hides nothing of the first: to its
// right where the screen's free area has room, else below it, else to its
// left, at the size it wants; where no side has room for that, on the side
// with the most room, made smaller (never below its smallest size). Where no
// side holds even that, the first window moves to the top of the free area
// and the second goes below it; only where that fails too, it lies over the
// first. Always within the free area. All rectangles are frames, in screen
// coordinates.
struct Placement
{
    QPoint firstAt; // where the first window's frame is to be (where it is, unless it has to move)
    QRect second;
};
Placement placeBeside(const QRect& first, QSize wanted, QSize smallest, const QRect& available, int gap);
