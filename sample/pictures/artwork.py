"""The sample product's own pictures, drawn with the framework's skin helpers: the wizard's
left picture (colour and transparency), the billboards shown while installing, the
language flags in the order of the language page's table, and the skin pieces a product
ships beyond the framework's test set (the bump frame; the drop-down list's shadow, shared
with the test set)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures",
                                "resources"))
sys.dont_write_bytecode = True  # run from the source tree, leaves nothing in it

from skin import (FACE_BOTTOM, Canvas, LINE, WHITE, circle, drop_shadow_pieces, mix, nine_slices, polygon,  # noqa: E402
                  ring, rounded)

LEFT_SIZE = (113, 353)
DEEP = (22, 52, 110)
SKY = (120, 170, 235)


def stamp(canvas, x, y, small):
    """Blends a small canvas onto a bigger one with its top-left at (x, y)."""
    for sy, row in enumerate(small.px):
        for sx, (r, g, b, a) in enumerate(row):
            if a:
                canvas.blend(x + sx, y + sy, (r, g, b), a / 255.0)


def disc(radius, colour, opacity=1.0, hole=0.0):
    size = int(2 * radius + 2)
    c = Canvas(size, size)
    outer = circle(size / 2.0, size / 2.0, radius)
    c.shape(ring(outer, circle(size / 2.0, size / 2.0, hole)) if hole else outer, colour, opacity)
    return c


def left_picture():
    """RGBA: a deep blue band with light bubbles and a mark near the top; the corners on the
    page side are rounded off through the transparency."""
    w, h = LEFT_SIZE
    c = Canvas(w, h)
    c.vertical_gradient(SKY, DEEP, rounded(0, 0, w, h, 10))
    for cx, cy, r, o in ((20, 300, 30, 0.10), (92, 250, 22, 0.12), (40, 190, 14, 0.16), (84, 150, 9, 0.2),
                         (30, 120, 6, 0.25)):
        stamp(c, cx - r, cy - r, disc(r, WHITE, o))
    mark = Canvas(64, 64)
    mark.shape(rounded(2, 2, 62, 62, 14), WHITE, 0.92)
    mark.shape(ring(circle(32, 32, 20), circle(32, 32, 12)), (58, 118, 204))
    mark.shape(polygon([(32, 18), (44, 40), (20, 40)]), DEEP, 0.85)
    stamp(c, (w - 64) // 2, 28, mark)
    return c


BILLBOARD_SIZE = (360, 240)
BILLBOARD_TONES = (((120, 170, 235), (22, 52, 110)), ((240, 190, 110), (150, 60, 40)),
                   ((150, 215, 160), (30, 100, 70)))


def billboard(index):
    """One slide of the install's slide show: a gradient, a large ring and a few dots."""
    w, h = BILLBOARD_SIZE
    top, bottom = BILLBOARD_TONES[index % len(BILLBOARD_TONES)]
    c = Canvas(w, h)
    c.vertical_gradient(top, bottom)
    stamp(c, 40 + 60 * index, 30, disc(90, WHITE, 0.35, hole=60))
    for k in range(5):
        r = 6 + 3 * k
        stamp(c, 220 + 24 * k - r, 170 - 18 * k - r, disc(r, mix(WHITE, top, 0.3), 0.8))
    return c


def flags():
    """Pictures 201-204 as the language page pairs them with its bits: 201 English (bit 1),
    202 French (bit 2), 203 Japanese (bit 8), 204 German (bit 4)."""
    out = {}
    for ident in (201, 202, 203, 204):
        c = Canvas(24, 16)
        if ident == 201:
            c.fill((40, 60, 140))
            c.shape(lambda x, y: abs(x - 12) < 2 or abs(y - 8) < 2, WHITE)
            c.shape(lambda x, y: abs(x - 12) < 1 or abs(y - 8) < 1, (200, 40, 50))
        elif ident == 202:
            for k, col in enumerate(((40, 70, 160), WHITE, (200, 40, 50))):
                c.fill(col, 8 * k, 0, 8 * k + 8, 16)
        elif ident == 203:
            c.fill(WHITE)
            c.shape(circle(12, 8, 4.5), (200, 30, 40))
        else:
            for k, col in enumerate(((20, 20, 20), (200, 30, 30), (240, 200, 40))):
                c.fill(col, 0, 16 * k // 3, 24, 16 * (k + 1) // 3 + 1)
        c.shape(ring(lambda x, y: True, rounded(0.5, 0.5, 23.5, 15.5, 0)), LINE, 0.6)
        out[ident] = [c]
    return out


def extra_skin():
    """Bump frame 78-85 (a raised rim) and the drop-down list's shadow 163-172 (a soft
    shade along the right and bottom edges)."""
    out = {}
    rim = Canvas(24, 24)
    rim.shape(ring(rounded(0.5, 0.5, 23.5, 23.5, 5), rounded(2.5, 2.5, 21.5, 21.5, 3)), WHITE)
    rim.shape(ring(rounded(1.5, 1.5, 23.5, 23.5, 5), rounded(2.5, 2.5, 22.5, 22.5, 4)), FACE_BOTTOM)
    rim.shape(ring(rounded(0.5, 0.5, 23.5, 23.5, 5), rounded(1.2, 1.2, 22.8, 22.8, 4.5)), LINE)
    b = nine_slices(rim, 6)
    for ident, key in ((84, "tl"), (85, "tr"), (79, "bl"), (80, "br"), (83, "top"), (78, "bottom"), (81, "left"),
                       (82, "right")):
        out[ident] = [b[key]]
    out.update(drop_shadow_pieces())
    return out
