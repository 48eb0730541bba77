#!/usr/bin/env python3
"""Builds the sample product's language folders: for each language, the six resource files
<NAME>.erb .erf .erd .erm .era .ers compiled by wynrc from that language's dialogs.wrc,
strings.wrc and menus.wrc and from the pictures and fonts that every language shares, and
the licence as the installer reads it (UTF-16 after a byte-order mark).

  make_sample_resources.py --wynrc PATH --name Setup DATA-FOLDER
        writes DATA-FOLDER/Languages/<Language>/...
  make_sample_resources.py ... --sources FOLDER --licences FOLDER --languages English
        the same from another product's FOLDER/<Language>/*.wrc and FOLDER/<Language>.txt
  make_sample_resources.py --sheet FILE.png      every picture on one sheet, to look at"""

import argparse
import os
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

# Folder name and language word of each language the product ships.
LANGUAGES = (("English", 0), ("French", 1))
SOURCES = ("dialogs.wrc", "strings.wrc", "menus.wrc")
FONTS = ((0, make_resources.FONT, 12), (1, make_resources.FONT_BOLD, 16), (2, make_resources.FONT, 13))
LEFT_PICTURE = 205  # what picture control 1200 shows when no left picture was read
LICENCE_FILE = "License.txt"


def catalogue():
    """The framework's skin with the product's flags, skin pieces and left picture."""
    cat = pictures.catalogue()
    cat.update(artwork.flags())
    cat.update(artwork.extra_skin())
    cat[LEFT_PICTURE] = [artwork.left_picture()]
    return cat


def write_licence(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    with open(target, "wb") as f:
        f.write(text.encode("utf-16"))  # the machine's byte order after its mark


def build(wynrc, name, data_folder, sources=HERE, licences=None, only=None):
    cat = catalogue()
    licences = licences or os.path.join(HERE, "..", "product", "licence")
    for language, number in LANGUAGES:
        if only and language not in only:
            continue
        folder = os.path.join(data_folder, "Languages", language)
        os.makedirs(folder, exist_ok=True)
        with tempfile.TemporaryDirectory() as work:
            shared = make_resources.write_picture_source(work, cat, FONTS, number)
            texts = [shared] + [os.path.join(sources, language, s) for s in SOURCES]
            subprocess.run([wynrc] + texts + [os.path.join(folder, name)], check=True)
        write_licence(os.path.join(licences, language + ".txt"), os.path.join(folder, LICENCE_FILE))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wynrc")
    parser.add_argument("--name", default="Setup")
    parser.add_argument("--sheet")
    parser.add_argument("--sources", default=HERE, help="folder of <Language>/dialogs.wrc, strings.wrc, menus.wrc")
    parser.add_argument("--licences", help="folder of <Language>.txt licence texts")
    parser.add_argument("--languages", help="comma-separated language folders to build (default: all)")
    parser.add_argument("data_folder", nargs="?")
    args = parser.parse_args()
    if args.sheet:
        make_resources.sheet(args.sheet, catalogue())
        return 0
    if not args.wynrc or not args.data_folder:
        parser.error("--wynrc PATH and the data folder are needed")
    only = args.languages.split(",") if args.languages else None
    build(args.wynrc, args.name, args.data_folder, args.sources, args.licences, only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
