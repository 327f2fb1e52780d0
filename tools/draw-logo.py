#!/usr/bin/env python3
"""Draws the header logo: a 7 x 7 pad grid whose lit pads spell an M, on a transparent ground.

Writes Source/Resources/header_logo.png (1500 x 1500, 8-bit RGBA, one IDAT chunk) with the
standard library only, so the logo can be redrawn on any machine: python3 tools/draw-logo.py
"""

import pathlib
import struct
import zlib

SIZE = 1500
CELLS = 7
PITCH = 200  # one pad plus its gap
PAD = 170
MARGIN = (SIZE - CELLS * PITCH + (PITCH - PAD)) // 2
OUTLINE = 12

ACCENT = bytes((0x5C, 0xDC, 0xFF, 0xFF))
DIM = bytes((0x33, 0x33, 0x33, 0xFF))
CLEAR = bytes((0, 0, 0, 0))

LETTER = (
    "X.....X",
    "XX...XX",
    "X.X.X.X",
    "X..X..X",
    "X.....X",
    "X.....X",
    "X.....X",
)


def pad_span(index):
    start = MARGIN + index * PITCH
    return start, start + PAD


def row_bytes(y):
    """One scan line: lit pads are solid accent, unlit pads a dim outline."""
    pixels = [CLEAR] * SIZE

    for row in range(CELLS):
        top, bottom = pad_span(row)
        if not top <= y < bottom:
            continue
        on_edge_row = y < top + OUTLINE or y >= bottom - OUTLINE

        for column in range(CELLS):
            left, right = pad_span(column)
            if LETTER[row][column] == "X":
                pixels[left:right] = [ACCENT] * PAD
            elif on_edge_row:
                pixels[left:right] = [DIM] * PAD
            else:
                pixels[left:left + OUTLINE] = [DIM] * OUTLINE
                pixels[right - OUTLINE:right] = [DIM] * OUTLINE

    return b"\x00" + b"".join(pixels)  # filter type 0 per line


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    raw = b"".join(row_bytes(y) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

    target = pathlib.Path(__file__).resolve().parent.parent / "Source" / "Resources" / "header_logo.png"
    target.write_bytes(png)
    print(f"{target}: {len(png)} bytes")


if __name__ == "__main__":
    main()
