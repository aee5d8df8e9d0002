#!/usr/bin/env python3
"""Draws the login dialog's pictures: the background, the still slide and
three small animated slides. Plain Python (zlib only), so it runs anywhere.
Run it from this folder to regenerate the files next to it."""

import math
import struct
import zlib


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, table, nxt = min_size + 1, {}, end + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        put(prefix)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table, nxt, size = {}, end + 1, min_size + 1
        prefix = k
    put(prefix)
    put(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(path, width, height, palette, frames, delay_cs):
    pal = bytearray()
    for c in palette + [(0, 0, 0)] * (256 - len(palette)):
        pal.extend(c)
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + pal
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        data += b"\x21\xF9\x04\x04" + struct.pack("<H", delay_cs) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        packed = lzw(frame, 8)
        data.append(8)
        for i in range(0, len(packed), 255):
            block = packed[i:i + 255]
            data.append(len(block))
            data += block
        data.append(0)
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(data)


def background():
    top, bottom = (250, 251, 253), (228, 234, 242)
    png("background.png", 850, 411, lambda x, y: lerp(top, bottom, y / 410))


def still_slide():
    a, b = (38, 110, 190), (90, 190, 220)

    def pixel(x, y):
        c = lerp(a, b, (x + y) / (501 + 411))
        # a print bed seen from the front, with one cube standing on it
        if 290 <= y <= 300 and 80 <= x <= 420:
            return (235, 240, 245)
        if 190 <= y < 290 and 200 <= x <= 300:
            return (250, 160, 60)
        return c

    png("bg0.png", 501, 411, pixel)


def animated_slide(name, base, accent, shape):
    w, h, n = 167, 137, 8
    palette = [lerp(base, (255, 255, 255), i / 63) for i in range(64)]
    palette += [lerp(accent, (255, 255, 255), i / 63) for i in range(64)]
    frames = []
    for f in range(n):
        t = f / n
        frame = bytearray()
        for y in range(h):
            for x in range(w):
                shade = int(20 * y / h)
                if shape(x - w / 2, y - h / 2, t):
                    frame.append(64 + shade)
                else:
                    frame.append(shade)
        frames.append(frame)
    gif(name, w, h, palette, frames, 20)


def ring(dx, dy, t):
    r = math.hypot(dx, dy)
    return abs(r - (20 + 30 * t)) < 4


def spinner(dx, dy, t):
    a = math.atan2(dy, dx) - 2 * math.pi * t
    return 18 < math.hypot(dx, dy) < 40 and (a % (2 * math.pi)) < 1.2


def layers(dx, dy, t):
    level = int(t * 8)
    return abs(dx) < 40 and 0 <= (30 - dy) / 8 < level + 1 and dy <= 30 and dy > 30 - 8 * (level + 1)


if __name__ == "__main__":
    background()
    still_slide()
    animated_slide("bg1.gif", (30, 90, 160), (255, 190, 70), ring)
    animated_slide("bg2.gif", (40, 120, 90), (250, 250, 250), spinner)
    animated_slide("bg3.gif", (110, 60, 140), (120, 220, 240), layers)
