#!/usr/bin/env python3
"""Writes the sample product's JPEG pictures into a payload folder: the left picture pair
leftimage_rgb.jpg / leftimage_alp.jpg (the alpha image is the opacity: white is opaque,
as the installer takes 255 minus its byte for a pixel's transparency) and the billboards BillBoard1.jpg ... Each picture goes through a binary
PPM or PGM that the JPEG writer built with the product turns into a JPEG.

  make_pictures.py --jpeg PATH-OF-sample_jpeg OUTPUT-FOLDER"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artwork  # noqa: E402


def write_pnm(path, canvas, channel):
    """channel "rgb": the colour over white; "alpha": the opacity, grey."""
    with open(path, "wb") as f:
        if channel == "rgb":
            f.write(b"P6 %d %d 255\n" % (canvas.width, canvas.height))
            for row in canvas.rows():
                for r, g, b, a in row:
                    f.write(bytes(int(round(c * a / 255.0 + 255 * (1 - a / 255.0))) for c in (r, g, b)))
        else:
            f.write(b"P5 %d %d 255\n" % (canvas.width, canvas.height))
            for row in canvas.rows():
                f.write(bytes(px[3] for px in row))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jpeg", required=True)
    parser.add_argument("output")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    left = artwork.left_picture()
    jobs = [("leftimage_rgb.jpg", left, "rgb"), ("leftimage_alp.jpg", left, "alpha")]
    jobs += [("BillBoard%d.jpg" % (k + 1), artwork.billboard(k), "rgb") for k in range(3)]
    with tempfile.TemporaryDirectory() as work:
        for name, canvas, channel in jobs:
            pnm = os.path.join(work, name + ".pnm")
            write_pnm(pnm, canvas, channel)
            subprocess.run([args.jpeg, pnm, os.path.join(args.output, name)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
