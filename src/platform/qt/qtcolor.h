#pragma once

#include "core/settings/palette.h"

#include <QColor>

#include <cstdint>

// A colour value (red in the low byte, then green and blue) as Qt's colour, and back.
inline QColor toQColor(ColorValue value)
{
    return QColor(redOf(value), greenOf(value), blueOf(value));
}

inline uint32_t fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<uint32_t>(rgb.red()) | static_cast<uint32_t>(rgb.green()) << 8 |
           static_cast<uint32_t>(rgb.blue()) << 16;
}
