#!/usr/bin/env python3
"""Draws the program icon: a lit green key on the red window.

Writes resources/icons/lumitap-<size>.png for every size below,
resources/icons/lumitap.svg, and resources/windows/lumitap.ico (the
Windows program's icon, with the PNG images of the sizes Windows asks for). The shapes are laid out on a 16-unit grid, so
at 16 and 32 pixels every edge falls on a pixel boundary and stays sharp.
Python standard library only; run it again after changing the shapes.
"""

import os
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")

# (left, top, right, bottom, corner radius) in grid units, colour, opacity; painted in order.
SHAPES = (
    ((0, 0, 16, 16, 3.5), "#7a0a10", 1.0),  # window edge
    ((1, 1, 15, 15, 2.5), "#e4161c", 1.0),  # window, the normal colour
    ((3, 3, 13, 14, 2.0), "#0a4f1a", 1.0),  # key outline
    ((4, 4, 12, 13, 1.5), "#1fa83a", 1.0),  # key side
    ((4, 4, 12, 11, 1.5), "#4cf26a", 1.0),  # key top, the highlight colour
    ((5, 5, 11, 6, 0.5), "#c8ffd2", 0.7),  # shine
)

SUPERSAMPLE = 8


def rgb(hex_colour):
    return tuple(int(hex_colour[i : i + 2], 16) for i in (1, 3, 5))


def inside(shape, x, y):
    left, top, right, bottom, r = shape
    if not (left <= x < right and top <= y < bottom):
        return False
    # Distance to the corner circle's centre, for points in a corner square.
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def render(size):
    scale = 16.0 / size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            # Premultiplied accumulation over the subsamples.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) * scale
                    y = (py + (sy + 0.5) / SUPERSAMPLE) * scale
                    colour, alpha = (0.0, 0.0, 0.0), 0.0
                    for shape, hex_colour, opacity in SHAPES:
                        if inside(shape, x, y):
                            c = rgb(hex_colour)
                            colour = tuple(c[i] * opacity + colour[i] * (1 - opacity) for i in range(3))
                            alpha = opacity + alpha * (1 - opacity)
                    for i in range(3):
                        acc[i] += colour[i]
                    acc[3] += alpha
            n = SUPERSAMPLE * SUPERSAMPLE
            a = acc[3] / n
            if a > 0:
                row.append(tuple(round(acc[i] / n / a) if a else 0 for i in range(3)) + (round(a * 255),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">']
    for (left, top, right, bottom, r), colour, opacity in SHAPES:
        extra = f' fill-opacity="{opacity}"' if opacity < 1 else ""
        parts.append(f'  <rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}" rx="{r}"'
                     f' fill="{colour}"{extra}/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


ICO_SIZES = (16, 24, 32, 48, 64, 256)


def ico(images):
    """An icon file holding the given PNG images, {size: bytes}; Windows reads PNG entries since Vista."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images.items():
        side = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(OUT, f"lumitap-{size}.png"), "wb") as f:
            f.write(png(render(size)))
    with open(os.path.join(OUT, "lumitap.svg"), "w") as f:
        f.write(svg())
    images = {}
    for size in ICO_SIZES:
        with open(os.path.join(OUT, f"lumitap-{size}.png"), "rb") as f:
            images[size] = f.read()
    windows = os.path.join(OUT, "..", "windows")
    os.makedirs(windows, exist_ok=True)
    with open(os.path.join(windows, "lumitap.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
