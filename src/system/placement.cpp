#include "system/placement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

enum class Side
{
    Right,
    Below,
    Left
};

// The free area on one side of the first window.
QRect roomOn(Side side, const QRect& first, const QRect& available, int gap)
{
    switch (side) {
    case Side::Right:
        return QRect(QPoint(first.right() + 1 + gap, available.top()), available.bottomRight());
    case Side::Below:
        return QRect(QPoint(available.left(), first.bottom() + 1 + gap), available.bottomRight());
    case Side::Left:
        return QRect(available.topLeft(), QPoint(first.left() - 1 - gap, available.bottom()));
    }
    return {};
}

// A window of the size in the room, next to the first window and as much in line with it as the room allows.
QRect placedIn(Side side, const QRect& room, const QRect& first, QSize size)
{
    const int x = side == Side::Right ? room.left()
                  : side == Side::Left
                      ? room.right() + 1 - size.width()
                      : std::clamp(first.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = side == Side::Below
                      ? room.top()
                      : std::clamp(first.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

bool holds(const QRect& room, QSize size)
{
    return room.width() >= size.width() && room.height() >= size.height();
}

// The second window beside the first as it is, or nothing where no side holds even its smallest size.
std::optional<QRect> besideAsItIs(const QRect& first, QSize wanted, QSize smallest, const QRect& available, int gap)
{
    constexpr std::array kSides{Side::Right, Side::Below, Side::Left};
    for (const Side side : kSides) {
        const QRect room = roomOn(side, first, available, gap);
        if (holds(room, wanted))
            return placedIn(side, room, first, wanted);
    }
    // Smaller, keeping its shape, on the side where it can stay largest.
    double bestScale = 0;
    Side best = Side::Below;
    QSize bestSize;
    for (const Side side : kSides) {
        const QRect room = roomOn(side, first, available, gap);
        if (room.width() <= 0 || room.height() <= 0)
            continue;
        const double scale = std::min(double(room.width()) / wanted.width(), double(room.height()) / wanted.height());
        const QSize size = QSize(int(wanted.width() * scale), int(wanted.height() * scale)).expandedTo(smallest);
        if (scale > bestScale && holds(room, size)) {
            bestScale = scale;
            best = side;
            bestSize = size;
        }
    }
    if (bestScale > 0)
        return placedIn(best, roomOn(best, first, available, gap), first, bestSize);
    return std::nullopt;
}

} // namespace

Placement placeBeside(const QRect& first, QSize wanted, QSize smallest, const QRect& available, int gap)
{
    wanted = wanted.boundedTo(available.size()).expandedTo(smallest);
    if (const auto second = besideAsItIs(first, wanted, smallest, available, gap))
        return {first.topLeft(), *second};
    // The first window at the top, where it leaves the most room below it.
    const QRect moved = first.translated(0, available.top() - first.top());
    if (const auto second = besideAsItIs(moved, wanted, smallest, available, gap))
        return {moved.topLeft(), *second};
    // Nowhere: below, over the first window's lower part, within the screen.
    const QSize size = wanted.boundedTo(available.size());
    const int x = std::clamp(first.left(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(first.bottom() + 1 + gap, available.top(), available.bottom() + 1 - size.height());
    return {first.topLeft(), QRect(QPoint(x, y), size)};
}
