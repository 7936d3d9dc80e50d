/*
 * Converts twip measures to device pixels with each axis's logical DPI, rounding to the nearest
 * pixel.
 */
#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QSize>

#include <cmath>

// Layout measures are given in twips (1/1440 inch): 15 twips per pixel at 96 DPI.
inline int twipsToPixels(int twips, int logicalDpi)
{
    // Example: 1440 twips at 96 DPI gives 96 pixels; 7 twips gives 0.467, which rounds to 0.
    return static_cast<int>(std::lround(twips * static_cast<double>(logicalDpi) / 1440.0));
}

inline QSize twipsSize(const QPaintDevice& device, int width, int height)
{
    return {twipsToPixels(width, device.logicalDpiX()), twipsToPixels(height, device.logicalDpiY())};
}

inline QRect twipsRect(const QPaintDevice& device, int left, int top, int width, int height)
{
    // Each part is rounded alone, so left plus width can differ by a pixel from a rounded right
    // edge.
    return {twipsToPixels(left, device.logicalDpiX()), twipsToPixels(top, device.logicalDpiY()),
            twipsToPixels(width, device.logicalDpiX()), twipsToPixels(height, device.logicalDpiY())};
}
