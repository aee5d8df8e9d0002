#!/usr/bin/env python3
"""Draws the pictures of the in-view buttons and the orientation cube's face
labels: 128 x 128 RGBA glyphs on a transparent ground, the 100 x 100 ring
behind the arrow pad and the 96 x 40 tooltip box.

Needs Pillow (Debian: python3-pil) and, for the six face labels, the Noto
Sans CJK font (Debian: fonts-noto-cjk, SIL Open Font License). The build
does not run this script: the PNG files next to it are checked in. Run it
from any folder to redraw them:

    python3 resources/widgets3d/make_pictures.py [--font PATH]

Every picture keeps its colour in all pixels and draws its shape in the
alpha channel alone, so filtering a scaled texture never blends in a dark
fringe.
"""

import argparse
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))

# Glyphs are drawn this many times larger, then scaled down for smooth edges.
SUPER = 4

NORMAL = (231, 122, 14)
HOVER = (174, 200, 87)
RING = (240, 130, 40)
TOOLTIP = (227, 240, 252)
LABEL = (230, 150, 70)

DEFAULT_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
# Index of the Simplified Chinese face in the collection.
DEFAULT_FONT_INDEX = 2


def render(size, colour, paint):
    """A picture of size (w, h) in one colour whose alpha is drawn by
    paint(draw, s), where s scales picture pixels to drawing pixels."""
    w, h = size
    mask = Image.new("L", (w * SUPER, h * SUPER), 0)
    paint(ImageDraw.Draw(mask), SUPER)
    mask = mask.resize((w, h), Image.LANCZOS)
    picture = Image.new("RGBA", (w, h), colour + (0,))
    picture.putalpha(mask)
    return picture


def save(picture, name):
    # Always 8-bit RGBA (PNG colour type 6), never a palette.
    assert picture.mode == "RGBA"
    picture.save(os.path.join(HERE, name + ".png"), optimize=True)


def polyline(d, s, points, width):
    pts = [(x * s, y * s) for x, y in points]
    d.line(pts, fill=255, width=int(width * s), joint="curve")
    r = width * s / 2
    for x, y in (pts[0], pts[-1]):
        d.ellipse((x - r, y - r, x + r, y + r), fill=255)


def rect(d, s, x0, y0, x1, y1):
    d.rectangle((x0 * s, y0 * s, x1 * s, y1 * s), fill=255)


def ring(d, s, cx, cy, r, width):
    d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), outline=255,
              width=int(width * s))


def circled(paint):
    """The glyph inside a thin circle (buttons of the column)."""
    def both(d, s):
        ring(d, s, 64, 64, 60, 5)
        paint(d, s)
    return both


# --- glyphs -----------------------------------------------------------------

def chevron(direction):
    # Drawn pointing up, then turned.
    base = [(26, 84), (64, 44), (102, 84)]

    def turned(p):
        x, y = p
        if direction == "up":
            return x, y
        if direction == "down":
            return x, 128 - y
        if direction == "left":
            return y, x
        return 128 - y, x

    def paint(d, s):
        polyline(d, s, [turned(p) for p in base], 20)
    return paint


def house(d, s):
    # Roof, walls and a door.
    polyline(d, s, [(18, 62), (64, 20), (110, 62)], 12)
    rect(d, s, 32, 58, 96, 106)
    d.rectangle((56 * s, 78 * s, 72 * s, 106 * s), fill=0)
    rect(d, s, 84, 26, 94, 48)  # chimney


def corner_brackets(d, s, lo=34, hi=94, arm=16, width=7):
    for cx, cy, dx, dy in ((lo, lo, 1, 1), (hi, lo, -1, 1), (lo, hi, 1, -1), (hi, hi, -1, -1)):
        polyline(d, s, [(cx + dx * arm, cy), (cx, cy), (cx, cy + dy * arm)], width)


def focus(d, s):
    corner_brackets(d, s)
    d.ellipse((58 * s, 58 * s, 70 * s, 70 * s), fill=255)


def plus(d, s):
    corner_brackets(d, s)
    polyline(d, s, [(48, 64), (80, 64)], 9)
    polyline(d, s, [(64, 48), (64, 80)], 9)


def minus(d, s):
    corner_brackets(d, s)
    polyline(d, s, [(48, 64), (80, 64)], 9)


def align(d, s):
    # Bars of different lengths against a vertical line on the left.
    polyline(d, s, [(36, 30), (36, 98)], 7)
    rect(d, s, 42, 38, 94, 50)
    rect(d, s, 42, 58, 78, 70)
    rect(d, s, 42, 78, 86, 90)


def lay_down_square(d, s):
    rect(d, s, 44, 40, 84, 80)
    polyline(d, s, [(30, 92), (98, 92)], 7)


def lay_down_diamond(d, s):
    d.polygon([(64 * s, 30 * s), (88 * s, 58 * s), (64 * s, 86 * s), (40 * s, 58 * s)], fill=255)
    polyline(d, s, [(30, 96), (98, 96)], 7)


# --- the other pictures -----------------------------------------------------

def background(d, s):
    ring(d, s, 50, 50, 48, 2)


def tooltip(d, s):
    # A rounded box with a pointer on its left side.
    d.rounded_rectangle((8 * s, 1 * s, 95 * s, 39 * s), radius=6 * s, fill=255)
    d.polygon([(0, 20 * s), (9 * s, 13 * s), (9 * s, 27 * s)], fill=255)


def label(font, char):
    def paint(d, s):
        box = d.textbbox((0, 0), char, font=font)
        w, h = box[2] - box[0], box[3] - box[1]
        x = (128 * s - w) / 2 - box[0]
        y = (128 * s - h) / 2 - box[1]
        d.text((x, y), char, font=font, fill=255)
    return paint


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--font", default=DEFAULT_FONT)
    parser.add_argument("--font-index", type=int, default=DEFAULT_FONT_INDEX)
    args = parser.parse_args()

    glyphs = {
        "up": chevron("up"),
        "down": chevron("down"),
        "left": chevron("left"),
        "right": chevron("right"),
        "home": house,
        "focus": circled(focus),
        "plus": circled(plus),
        "minus": circled(minus),
        "laydown1": circled(lay_down_square),
        "laydown2": circled(lay_down_diamond),
    }
    for name, paint in glyphs.items():
        save(render((128, 128), NORMAL, paint), name)
        save(render((128, 128), HOVER, paint), "h_" + name)
    # The align button is checkable; its second picture is the hover one.
    save(render((128, 128), NORMAL, circled(align)), "align1")
    save(render((128, 128), HOVER, circled(align)), "align2")

    save(render((100, 100), RING, background), "background")
    save(render((96, 40), TOOLTIP, tooltip), "tooltip")

    font = ImageFont.truetype(args.font, 104 * SUPER, index=args.font_index)
    labels = {"qian": "\u524d", "hou": "\u540e", "zuo": "\u5de6",
              "you": "\u53f3", "shang": "\u4e0a", "xia": "\u4e0b"}
    for name, char in labels.items():
        save(render((128, 128), LABEL, label(font, char)), "text_" + name)


if __name__ == "__main__":
    main()
