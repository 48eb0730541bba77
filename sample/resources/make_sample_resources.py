#!/usr/bin/env python3
"""Builds the sample product's language folders: for each language, the six resource files
<NAME>.erb .erf .erd .erm .era .ers compiled by wynrc from that language's dialogs.wrc,
strings.wrc and menus.wrc and from the pictures and fonts that every language shares, and
the licence as the installer reads it (UTF-16 after a byte-order mark).

  make_sample_resources.py --wynrc PATH --name Setup DATA-FOLDER
        writes DATA-FOLDER/Languages/<Language>/... for each language folder of the sources
  make_sample_resources.py ... --sources FOLDER --licences FOLDER --languages English,German
        the same from another product's FOLDER/<Language>/*.wrc and FOLDER/<Language>.txt
  make_sample_resources.py ... --languages Japanese --cjk-font FILE.ttf
        Japanese fonts take their CJK glyphs from a face that has them
  make_sample_resources.py --sheet FILE.png      every picture on one sheet, to look at

The languages are the installer's: English, French, German and Japanese. A language it does
not know, or one whose sources or licence are missing, is refused and nothing is written. A
licence character the fonts cannot draw (it would show as "?") is warned about with its line;
wynrc does the same for the texts of the sources."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "fixtures", "resources"))
sys.path.insert(0, os.path.join(HERE, "..", "pictures"))

import artwork  # noqa: E402
import make_resources  # noqa: E402
import pictures  # noqa: E402

PROG = os.path.basename(__file__)
# Folder name and resource language word of each language the installer knows; the words
# are the ones its resource files and fonts are read by.
LANGUAGES = (("English", 0), ("French", 1), ("German", 2), ("Japanese", 3))
JAPANESE = 3  # the one language whose fonts carry the CJK blocks
SOURCES = ("dialogs.wrc", "strings.wrc", "menus.wrc")
FONTS = ((0, make_resources.FONT, 12), (1, make_resources.FONT_BOLD, 16), (2, make_resources.FONT, 13))
LEFT_PICTURE = 205  # what picture control 1200 shows when no left picture was read
LICENCE_FILE = "License.txt"


class Refused(Exception):
    """What stops a run before anything is written: one message a line."""


def catalogue():
    """The framework's skin with the product's flags, skin pieces and left picture."""
    cat = pictures.catalogue()
    cat.update(artwork.flags())
    cat.update(artwork.extra_skin())
    cat[LEFT_PICTURE] = [artwork.left_picture()]
    return cat


def drawable(code, japanese):
    """Whether the installer's bitmap fonts draw the character `code` by a glyph of its own
    rather than "?" (a character past U+FFFF shows as "??"). The rule belongs to the
    framework's fonts, WYNFont::Draws in WYNGUI/drawing/WYNFont.h; this copy must say the
    same, which a test of the tools compares code by code."""
    if code == 0x0192:  # drawn from the Latin table's 0x83
        return True
    return code < 0x100 or (japanese and (0x3000 <= code < 0xA000 or 0xF900 <= code < 0xFFF0))


def undrawable(path, text, japanese):
    """A warning for each character of a licence the fonts cannot draw, once a line."""
    warnings = []
    for number, line in enumerate(text.split("\n"), 1):
        told = set()
        for ch in line:
            code = ord(ch)
            if drawable(code, japanese) or ch in told:
                continue
            told.add(ch)
            shown = "??" if code > 0xFFFF else "?"
            hint = " (only the Japanese resources draw it)" if drawable(code, True) else ""
            warnings.append('%s:%d: "%s" (U+%04X) cannot be drawn by the fonts; it shows as "%s"%s'
                            % (path, number, ch, code, shown, hint))
    return warnings


def read_licence(source):
    # A byte-order mark some editors put before UTF-8 is not part of the text.
    try:
        with open(source, encoding="utf-8-sig") as f:
            return f.read()
    except UnicodeDecodeError as e:
        raise Refused(["%s: not UTF-8 text (byte %d)" % (source, e.start)])


def choose(sources, licences, only, cjk_font):
    """The (language, word) pairs to make: those asked for, else each language the sources
    hold a folder for. Refused, with one message per language, unless every one is known
    and has its three sources, its licence and (Japanese) a CJK face."""
    known = dict(LANGUAGES)
    problems = []
    names = list(dict.fromkeys(name.strip() for name in only or () if name.strip()))
    if names:
        for name in names:
            if name not in known:
                problems.append("%s: not a language the installer knows (English, French, German, Japanese)" % name)
        chosen = [(name, known[name]) for name in names if name in known]
    else:
        chosen = [(name, word) for name, word in LANGUAGES if os.path.isdir(os.path.join(sources, name))]
        if not chosen:
            problems.append("%s: no language folder to make (English, French, German or Japanese)" % sources)
    for language, word in chosen:
        needed = [os.path.join(sources, language, s) for s in SOURCES] + [os.path.join(licences, language + ".txt")]
        if word == JAPANESE and cjk_font:
            needed.append(cjk_font)
        missing = [path for path in needed if not os.path.isfile(path)]
        if missing:
            problems.append("%s: missing %s" % (language, ", ".join(missing)))
        elif word == JAPANESE and not cjk_font:
            problems.append("%s: its fonts need a face with Japanese glyphs; name one with --cjk-font FILE" % language)
    if problems:
        raise Refused(problems)
    return chosen


def write_font_source(folder, word, cjk_font):
    """The fonts of a language as a wynrc source; Japanese ones with their CJK blocks."""
    def quoted(path):
        return '"%s"' % path.replace("\\", "\\\\").replace('"', '\\"')

    lines = ["language %d" % word]
    for ident, face, height in FONTS:
        cjk = " cjk %s" % quoted(cjk_font) if word == JAPANESE else ""
        lines.append("font %d %s %d%s" % (ident, quoted(face), height, cjk))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "fonts.wrc")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def place(made, folder):
    """Moves a whole language folder into place; a folder there before keeps the files this
    run does not make."""
    if not os.path.isdir(folder):
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        shutil.move(made, folder)
        return
    for entry in os.listdir(made):
        shutil.move(os.path.join(made, entry), os.path.join(folder, entry))


def build(wynrc, name, data_folder, sources=HERE, licences=None, only=None, cjk_font=None):
    """Every language is made in a work folder first and placed only once all are whole, so
    a failed run leaves the data folder as it was."""
    licences = os.path.normpath(licences or os.path.join(HERE, "..", "product", "licence"))
    cjk_font = cjk_font and os.path.abspath(cjk_font)  # the font source lies in the work folder
    chosen = choose(sources, licences, only, cjk_font)
    texts = {}
    for language, word in chosen:
        path = os.path.join(licences, language + ".txt")
        texts[language] = read_licence(path)
        for warning in undrawable(path, texts[language], word == JAPANESE):
            print("%s: warning: %s" % (PROG, warning), file=sys.stderr)
    cat = catalogue()
    with tempfile.TemporaryDirectory() as work:
        for language, word in chosen:
            made = os.path.join(work, "Languages", language)
            shared = os.path.join(work, "shared", language)
            pictures_source = make_resources.write_picture_source(shared, cat, (), word)
            inputs = [pictures_source, write_font_source(shared, word, cjk_font)]
            inputs += [os.path.join(sources, language, s) for s in SOURCES]
            subprocess.run([wynrc] + inputs + [os.path.join(made, name)], check=True)
            with open(os.path.join(made, LICENCE_FILE), "wb") as f:
                f.write(texts[language].encode("utf-16"))  # the machine's byte order after its mark
        for language, _ in chosen:
            place(os.path.join(work, "Languages", language), os.path.join(data_folder, "Languages", language))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wynrc")
    parser.add_argument("--name", default="Setup")
    parser.add_argument("--sheet")
    parser.add_argument("--sources", default=HERE, help="folder of <Language>/dialogs.wrc, strings.wrc, menus.wrc")
    parser.add_argument("--licences", help="folder of <Language>.txt licence texts")
    parser.add_argument("--languages",
                        help="comma-separated languages to build (default: each language folder of the sources)")
    parser.add_argument("--cjk-font", help="a font file with Japanese glyphs, for the Japanese fonts' CJK blocks")
    parser.add_argument("data_folder", nargs="?")
    args = parser.parse_args()
    if args.sheet:
        make_resources.sheet(args.sheet, catalogue())
        return 0
    if not args.wynrc or not args.data_folder:
        parser.error("--wynrc PATH and the data folder are needed")
    only = args.languages.split(",") if args.languages else None
    try:
        build(args.wynrc, args.name, args.data_folder, args.sources, args.licences, only, args.cjk_font)
    except Refused as e:
        for line in e.args[0]:
            print("%s: %s" % (parser.prog, line), file=sys.stderr)
        return 1
    except subprocess.CalledProcessError:
        return 1  # wynrc has said what is wrong
    except OSError as e:
        print("%s: %s" % (parser.prog, e if e.filename is None else "%s: %s" % (e.filename, e.strerror)),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
