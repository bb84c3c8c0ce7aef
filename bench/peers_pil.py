#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The PIL side of bench/peers.py: decodes a C16 sprite or a BLK background
with numpy, as a Python user would, and saves PNGs with PIL's defaults.
Usage: peers_pil.py c16|blk INPUT OUTDIR"""
import os
import struct
import sys

import numpy as np
from PIL import Image


def rgb565(words):
    r, g, b = (words >> 11) & 31, (words >> 5) & 63, words & 31
    return np.dstack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)]).astype(np.uint8)


def c16(data, out):
    count = struct.unpack_from("<H", data, 4)[0]
    pos = 6
    for f in range(count):
        first, width, height = struct.unpack_from("<IHH", data, pos)
        pos += 8
        lines = [first] + list(struct.unpack_from("<%dI" % (height - 1), data, pos))
        pos += 4 * (height - 1)
        words = np.zeros((height, width), np.uint16)
        alpha = np.zeros((height, width), np.uint8)
        for y, at in enumerate(lines):
            x = 0
            while x < width:
                token = struct.unpack_from("<H", data, at)[0]
                at += 2
                if token == 0:
                    break
                run = token >> 1
                if token & 1:
                    words[y, x:x + run] = np.frombuffer(data, "<u2", run, at)
                    alpha[y, x:x + run] = 255
                    at += 2 * run
                x += run
        rgba = np.dstack([rgb565(words), alpha])
        Image.fromarray(rgba, "RGBA").save(os.path.join(out, "walk_%04d.png" % f))


def blk(data, out):
    columns, rows, count = struct.unpack_from("<HHH", data, 4)
    pos = 10 + 8 * count
    tiles = np.frombuffer(data, "<u2", count * 128 * 128, pos).reshape(columns, rows, 128, 128)
    words = tiles.transpose(1, 2, 0, 3).reshape(rows * 128, columns * 128)
    Image.fromarray(rgb565(words), "RGB").save(os.path.join(out, "bg.png"))


kind, path, out = sys.argv[1:4]
os.makedirs(out, exist_ok=True)
with open(path, "rb") as f:
    data = f.read()
(c16 if kind == "c16" else blk)(data, out)
