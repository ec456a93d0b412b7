#!/usr/bin/env python3
"""Draws the about box's logo (bitmap 201) and writes it as an 8-bit .bmp file.

The resource must be exactly 5290 bytes once the resource compiler drops the
14-byte file header: a 40-byte header, a 256-entry colour table, 32 rows of
132 bytes and two trailing bytes. Run: make_logo.py tempomark_logo.bmp
"""
import struct
import sys

WIDTH, HEIGHT = 130, 32
STRIDE = (WIDTH + 3) & ~3
TRAILING = 2

# 5x7 capitals for the name, 3x5 digits for the time code under it.
BIG = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
}
SMALL = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "5": ["111", "100", "111", "001", "111"],
    ":": ["000", "010", "000", "010", "000"],
}

# Colour table: 0-63 a night-blue ramp for the background, 64-127 an amber
# ramp for the time code, 128-255 greys; index 255 is white.
def palette():
    colours = []
    for i in range(64):
        colours.append((12 + i // 2, 20 + i // 2, 48 + i))
    for i in range(64):
        colours.append((160 + i, 96 + i, 16 + i // 4))
    for i in range(128):
        g = i * 2 + 1
        colours.append((g, g, g))
    return colours


def draw():
    pixels = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[y][x] = 8 + (y * 40) // HEIGHT  # top-down, darker at the top

    def glyphs(text, font, left, top, scale, colour, gap):
        x = left
        for ch in text:
            rows = font[ch]
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                pixels[top + gy * scale + sy][x + gx * scale + sx] = colour
            x += len(rows[0]) * scale + gap
        return x - gap

    name = "TEMPOMARK"
    name_width = len(name) * 12 - 2
    glyphs(name, BIG, (WIDTH - name_width) // 2, 3, 2, 255, 2)
    code = "01:00:00:25"
    code_width = len(code) * 4 - 1
    left = (WIDTH - code_width) // 2
    glyphs(code, SMALL, left, 21, 1, 120, 1)
    for x in range(8, WIDTH - 8):  # a rule between name and time code
        pixels[18][x] = 64 + (x * 63) // WIDTH
    for y in (0, HEIGHT - 1):
        for x in range(WIDTH):
            pixels[y][x] = 200
    for y in range(HEIGHT):
        pixels[y][0] = pixels[y][WIDTH - 1] = 200
    return pixels


def bitmap_bytes():
    colours = palette()
    assert len(colours) == 256
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, 0, 2834, 2834, 0, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    rows = draw()
    bits = b"".join(bytes(rows[y]) + bytes(STRIDE - WIDTH) for y in reversed(range(HEIGHT)))
    resource = info + table + bits + bytes(TRAILING)
    assert len(resource) == 5290
    header = struct.pack("<2sIHHI", b"BM", 14 + len(resource), 0, 0, 14 + len(info) + len(table))
    return header + resource


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_logo.py OUTPUT.bmp")
    with open(sys.argv[1], "wb") as out:
        out.write(bitmap_bytes())
