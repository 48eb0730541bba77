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


def read_licence(source):
    with open(source, encoding="utf-8") as f:
        return f.read()


def place(made, folder):
    """Moves a whole language folder into place; a folder there before keeps the files this
    run does not make."""
    if not os.path.isdir(folder):
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        shutil.move(made, folder)
        return
    for entry in os.listdir(made):
        shutil.move(os.path.join(made, entry), os.path.join(folder, entry))


def build(wynrc, name, data_folder, sources=HERE, licences=None, only=None):
    """Every language is made in a work folder first and placed only once all are whole, so
    a failed run leaves the data folder as it was."""
    cat = catalogue()
    licences = licences or os.path.join(HERE, "..", "product", "licence")
    chosen = [(language, number) for language, number in LANGUAGES if not only or language in only]
    texts = {language: read_licence(os.path.join(licences, language + ".txt")) for language, _ in chosen}
    with tempfile.TemporaryDirectory() as work:
        for language, number in chosen:
            made = os.path.join(work, "Languages", language)
            shared = make_resources.write_picture_source(os.path.join(work, "pictures", language), cat, FONTS, number)
            inputs = [shared] + [os.path.join(sources, language, s) for s in SOURCES]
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
    parser.add_argument("--languages", help="comma-separated language folders to build (default: all)")
    parser.add_argument("data_folder", nargs="?")
    args = parser.parse_args()
    if args.sheet:
        make_resources.sheet(args.sheet, catalogue())
        return 0
    if not args.wynrc or not args.data_folder:
        parser.error("--wynrc PATH and the data folder are needed")
    only = args.languages.split(",") if args.languages else None
    try:
        build(args.wynrc, args.name, args.data_folder, args.sources, args.licences, only)
    except subprocess.CalledProcessError:
        return 1  # wynrc has said what is wrong
    except OSError as e:
        print("%s: %s" % (parser.prog, e if e.filename is None else "%s: %s" % (e.filename, e.strerror)),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
