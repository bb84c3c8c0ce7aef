#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Decodes a PNG with PIL, an encoder-independent reader, and writes its
pixels as RGBA bytes; prints the PNG's mode and size."""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as picture:
    picture.load()  # the whole stream, checked to its end
    print(picture.format, picture.mode, picture.size[0], picture.size[1])
    with open(sys.argv[2], "wb") as out:
        out.write(picture.convert("RGBA").tobytes())
