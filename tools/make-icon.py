#!/usr/bin/env python3
"""Draws the program's icon, a clock face, and writes it as a 32 x 32, 16-colour Windows icon
(the window's icon) and as a PNG of the same picture (for the desktop menu).

Run it to regenerate resources/MAINICON.ico and resources/MAINICON.png; the build uses the files
kept in the repository.
"""
import math
import struct
import sys
import zlib

SIZE = 32
# The standard 16-colour palette (R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, RED, BLUE, WHITE = 0, 4, 8, 9, 12, 15
TRANSPARENT = None


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x - centre, y - centre)
            if r <= 15.6:
                pixels[y][x] = NAVY if r > 13.6 else (BLUE if r > 12.6 else WHITE)
    # Hour marks at 12, 3, 6 and 9.
    for angle in range(0, 360, 90):
        for r in (10.5, 11.5):
            x = round(centre + r * math.sin(math.radians(angle)))
            y = round(centre - r * math.cos(math.radians(angle)))
            pixels[y][x] = GREY

    def hand(angle, length, colour):
        for step in range(int(length * 4)):
            r = step / 4
            x = round(centre + r * math.sin(math.radians(angle)))
            y = round(centre - r * math.cos(math.radians(angle)))
            pixels[y][x] = colour

    hand(300, 7, BLACK)   # ten o'clock
    hand(60, 10, BLACK)   # ten past
    hand(180, 9, RED)     # the second hand
    for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        pixels[int(centre) + dy][int(centre) + dx] = RED
    return pixels


def ico(pixels):
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        for x in range(0, SIZE, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            xor.append(a << 4 | b)
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for row in pixels:
        rows += b"\0" + b"".join(
            bytes((0, 0, 0, 0)) if p is None else bytes(PALETTE[p]) + b"\xff" for p in row)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources"
    picture = draw()
    with open(folder + "/MAINICON.ico", "wb") as out:
        out.write(ico(picture))
    with open(folder + "/MAINICON.png", "wb") as out:
        out.write(png(picture))
