#!/usr/bin/env python3
"""Draws each dialog of the sample's resources as a PNG, to look at a layout before the
installer's windows can show it: control rectangles with a rough likeness of each kind,
the skin pictures, and texts in the compiled fonts, wrapped as a label wraps them.

  preview_dialogs.py DATA-FOLDER OUTPUT-FOLDER     (DATA-FOLDER: build/sample/Setup files)"""

import os
import shlex
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import make_sample_resources as sample  # noqa: E402
from skin import Canvas, DARK, LINE, PAPER, WHITE, write_png  # noqa: E402

TEXT = (45, 47, 62)
# Controls the windows hide at their default settings: the setup type page shows Compact
# rather than Full.
HIDDEN = {13: {1003, 1009}}


class Font:
    """A font record of a compiled ".erf": widths and bottom-up coverage rows."""

    def __init__(self, data, ident):
        (record,) = struct.unpack_from(">I", data, 256 + 4 * ident)
        if record == 0xFFFFFFFF:
            (record,) = struct.unpack_from(">I", data, 256)
        self.height = struct.unpack_from(">I", data, record)[0]
        self.widths = struct.unpack_from(">256I", data, record + 4)
        offsets = struct.unpack_from(">256I", data, record + 1032)
        block = record + 2056
        self.glyphs = [data[block + o:block + o + w * self.height] for o, w in zip(offsets, self.widths)]

    def width(self, text):
        return sum(self.widths[ord(c)] if ord(c) < 256 else self.widths[63] for c in text)

    def line_break(self, text, room):
        """Units that fill a line: through a line feed, else to the last break that fits."""
        w, last = 0, 0
        for i, c in enumerate(text):
            if c == "\n":
                return i + 1
            w += self.widths[ord(c) if ord(c) < 256 else 63]
            if w > room:
                return last or i or 1
            if ord(c) < 0x21 or c == "-":
                last = i + 1
        return 0

    def draw(self, canvas, x, top, text, colour=TEXT, right=None):
        right = canvas.width if right is None else right
        for c in text:
            code = ord(c) if ord(c) < 256 else 63
            w = self.widths[code] if code >= 32 else self.widths[32]
            if x + w > right:
                break
            glyph = self.glyphs[code] if code >= 32 else b""
            for r in range(self.height):
                for col in range(w):
                    v = glyph[r * w + col] if glyph else 0
                    if v:
                        canvas.blend(x + col, top + self.height - 1 - r, colour, v / 255.0)
            x += w


def wrap(font, text, width):
    lines, p = [], 0
    while p < len(text):
        n = font.line_break(text[p:], width)
        take = n if n else len(text) - p
        line = text[p:p + take]
        lines.append(line.rstrip("\n"))
        p += take
        if n and not line.endswith("\n"):
            while p < len(text) and text[p] in " \t":
                p += 1
    return lines


def paste(canvas, x, y, part, width=None, height=None):
    """A picture part, stretched to width x height when given (nearest neighbour)."""
    width, height = width or part.width, height or part.height
    for py in range(height):
        for px in range(width):
            r, g, b, a = part.px[py * part.height // height][px * part.width // width]
            if a:
                canvas.blend(x + px, y + py, (r, g, b), a / 255.0)


def slices(canvas, cat, ids, x0, y0, x1, y1, state=0):
    left, mid, right = (cat[i][min(state, len(cat[i]) - 1)] for i in ids)
    paste(canvas, x0, y0, left, height=y1 - y0)
    paste(canvas, x0 + left.width, y0, mid, width=max(1, x1 - x0 - left.width - right.width), height=y1 - y0)
    paste(canvas, x1 - right.width, y0, right, height=y1 - y0)


def box(canvas, x0, y0, x1, y1, fill=WHITE, border=LINE):
    canvas.fill(border, x0, y0, x1, y1)
    canvas.fill(fill, x0 + 1, y0 + 1, x1 - 1, y1 - 1)


def parse(path):
    """Dialogs of a source: id -> (fields, [(kind, fields)]); nested blocks are skipped."""
    dialogs, current = {}, None
    for line in open(path, encoding="utf-8"):
        words = shlex.split(line, comments=True)
        if not words:
            continue
        fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
        for k, v in fields.items():
            fields[k] = v.encode("latin-1", "backslashreplace").decode("unicode_escape") if "\\u" in v else v
        if words[0] == "dialog":
            current = dialogs[int(words[1])] = (fields, [])
        elif words[0] == "control" and current is not None:
            current[1].append((words[1], fields))
    return dialogs


def render(ident, fields, controls, fonts, cat, licence):
    inset = 6 if int(fields.get("flags", "0"), 0) & 1 else 0
    caption = 14 if int(fields.get("flags", "0"), 0) & 2 else 0
    c = Canvas(int(fields["width"]), int(fields["height"]))
    c.fill(LINE)
    c.fill((214, 218, 228), inset, inset, c.width - inset, inset + caption)
    fonts[0].draw(c, inset + 4, inset + 1, fields.get("caption", ""))
    body = Canvas(c.width - 2 * inset, c.height - 2 * inset - caption)
    body.fill(PAPER)
    for kind, f in controls:
        x0, y0, x1, y1 = (int(v) for v in f["rect"].split(","))
        font = fonts[int(f.get("font", "0"))]
        text = f.get("text", "")
        hidden = int(f.get("flags", "0"), 0) & 1 or int(f["id"]) in HIDDEN.get(ident, ())
        if hidden:
            continue
        mid = lambda: y0 + (y1 - y0 - font.height) // 2  # noqa: E731
        if kind == "label":
            lines = wrap(font, text, x1 - x0) if y1 - y0 >= 2 * font.height else [text]
            for k, line in enumerate(lines):
                if y0 + (k + 1) * font.height >= y1 and k:
                    break
                font.draw(body, x0, y0 + k * font.height, line, right=x1)
        elif kind == "textbutton":
            slices(body, cat, (1, 2, 3), x0, y0, x1, y1)
            font.draw(body, x0 + (x1 - x0 - font.width(text)) // 2, mid(), text, right=x1)
        elif kind in ("radiobutton", "checkbox"):
            frame, inner = (13, 14) if kind == "radiobutton" else (72, 73)
            top = y0 + (y1 - y0 - cat[frame][0].height) // 2
            paste(body, x0, top, cat[frame][0])
            paste(body, x0 + 2, top + 2, cat[inner][0])
            font.draw(body, x0 + 20, mid(), text, right=x1)
        elif kind in ("edit", "updownedit"):
            box(body, x0, y0, x1, y1)
            font.draw(body, x0 + 4, mid(), "128" if kind == "updownedit" else "", right=x1)
        elif kind == "multilineedit":
            box(body, x0, y0, x1, y1)
            for k, line in enumerate(wrap(font, licence, x1 - x0 - 22)[:(y1 - y0 - 4) // font.height]):
                font.draw(body, x0 + 3, y0 + 2 + k * font.height, line, right=x1 - 18)
            body.fill((226, 228, 234), x1 - 15, y0 + 1, x1 - 1, y1 - 1)
        elif kind == "listbox":
            box(body, x0, y0, x1, y1)
            for k, (flag, name) in enumerate(((201, "English"), (202, "Français"))):
                paste(body, x0 + 6, y0 + 4 + k * 23 + 3, cat[flag][0])
                fonts[2].draw(body, x0 + 35, y0 + 4 + k * 23 + 5, name)
        elif kind == "picture":
            paste(body, x0, y0, cat[int(f["picture"])][0])
        elif kind == "progressbar":
            slices(body, cat, (128, 129, 130), x0, y0, x1, y1)
        elif kind == "hseparator":
            w = font.width(text)
            font.draw(body, x0, y0, text)
            body.fill(LINE, x0 + w + 6, (y0 + y1) // 2, x1, (y0 + y1) // 2 + 1)
        elif kind == "color":
            box(body, x0, y0, x1, y1, fill=(58, 118, 204), border=DARK)
        else:  # place holders the windows replace
            box(body, x0, y0, x1, y1, fill=(226, 228, 234), border=(170, 174, 186))
    paste(c, inset, inset + caption, body)
    return c


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    data, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    cat = sample.catalogue()
    for language, _ in sample.LANGUAGES:
        if not os.path.isdir(os.path.join(data, "Languages", language)):
            continue  # a language the sample does not ship
        erf = open(os.path.join(data, "Languages", language, "Setup.erf"), "rb").read()
        fonts = {i: Font(erf, i) for i in (0, 1, 2)}
        licence = open(os.path.join(HERE, "..", "product", "licence", language + ".txt"), encoding="utf-8").read()
        for ident, (fields, controls) in parse(os.path.join(HERE, language, "dialogs.wrc")).items():
            write_png(os.path.join(out, "%s-%d.png" % (language, ident)),
                      [render(ident, fields, controls, fonts, cat, licence)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
