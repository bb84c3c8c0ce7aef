#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs tessaloom-cli side by side with what a user would otherwise run (PIL,
gifsicle, ImageMagick) on the same inputs, interleaved, and prints medians,
ratios and file sizes. Usage: peers.py BUILD_DIR WORK_DIR [ROUNDS]"""
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time

import numpy as np
from PIL import Image, ImageDraw

BUILD, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
CLI = os.path.join(BUILD, "tessaloom-cli")
HERE = os.path.dirname(os.path.abspath(__file__))
ONE_CORE = ["taskset", "-c", "2"]


def run(args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)


def timed(args):
    """Wall time of one run and the peak resident memory of any child so far."""
    start = time.perf_counter()
    run(args)
    return time.perf_counter() - start


def figure(side, f):
    im = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    cx = side // 2 + f % 7 - 3
    r = side * 15 // 32
    for y in range(side):
        shade = 60 + 120 * y // side
        d.line((cx - r // 2, y, cx + r // 2, y), fill=(shade, 80 + (f * 7) % 40, 200 - shade // 2, 255))
    mask = Image.new("L", (side, side), 0)
    ImageDraw.Draw(mask).ellipse((cx - r // 2, side // 2 - r, cx + r // 2, side // 2 + r), fill=255)
    out = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    out.paste(im, (0, 0), mask)
    return out


def painted(width, height):
    """An opaque painted-looking background in RGB565 colours, never black."""
    y, x = np.mgrid[0:height, 0:width].astype(np.int32)
    rng = np.random.default_rng(12345)
    grain = rng.integers(-4, 4, size=(height, width), dtype=np.int32)
    r = 60 + x * 90 // width + y * 40 // height
    g = 90 + y * 100 // height
    b = 140 - y * 90 // height
    bx, by = x % 512 - 256, y % 384 - 192
    rock = bx * bx + by * by * 2 < 150 * 150
    shade = (bx + by) // 6
    r = np.where(rock, 110 - shade, r) + grain
    g = np.where(rock, 100 - shade, g) + grain
    b = np.where(rock, 90 - shade, b) + grain

    def q(v, bits):
        k = np.clip(v, 8, 255) >> (8 - bits)
        return ((k << (8 - bits)) | (k >> (2 * bits - 8))).astype(np.uint8)

    return Image.fromarray(np.dstack([q(r, 5), q(g, 6), q(b, 5)]), "RGB")


def prepare():
    os.makedirs(WORK, exist_ok=True)
    os.chdir(WORK)
    if not os.path.exists("walk2000.c16"):
        os.makedirs("frames64", exist_ok=True)
        names = []
        for f in range(2000):
            names.append("frames64/f%04d.png" % f)
            figure(64, f).save(names[-1])
        run([CLI, "convert", *names, "-o", "walk2000.c16"])
    if not os.path.exists("bg.blk"):
        painted(8192, 4096).save("bg.png")
        run([CLI, "convert", "bg.png", "-o", "bg.blk"])
    if not os.path.exists("walk12.s32"):
        names = []
        for i in range(12):
            im = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
            d = ImageDraw.Draw(im)
            x = 20 + i * 3
            d.ellipse((x, 20, x + 30, 80), fill=(180, 120, 60, 255))
            d.rectangle((x + 5 + (i % 4) * 2, 70, x + 12 + (i % 4) * 2, 92), fill=(60, 40, 30, 255))
            d.rectangle((x + 18 - (i % 4) * 2, 70, x + 25 - (i % 4) * 2, 92), fill=(60, 40, 30, 255))
            d.ellipse((x + 8, 30, x + 14, 36), fill=(255, 255, 255, 255))
            names.append("walk12_%02d.png" % i)
            im.save(names[-1])
        run([CLI, "convert", *names, "-o", "walk12.s32"])
    if not os.path.exists("gradient200.s32") or not os.path.exists("grad128.txt"):
        names = []
        for i in range(200):
            # 128 colours a frame, shifting by one column each frame.
            a = np.zeros((64, 128, 3), np.uint8)
            xs = (np.arange(128) + i) % 128
            a[:, :, 0] = xs * 2
            a[:, :, 1] = 255 - xs * 2
            a[:, :, 2] = 90
            names.append("grad_%03d.png" % i)
            Image.fromarray(a, "RGB").save(names[-1])
        run([CLI, "convert", *names, "-o", "gradient200.s32"])
        open("grad128.txt", "w").write("128 colours a frame\n")


def median_pairs(jobs):
    """Runs each job's commands in turn, ROUNDS times interleaved; medians."""
    times = {name: [] for name, _, _ in jobs}
    for _ in range(ROUNDS):
        for name, args, clean in jobs:
            shutil.rmtree(clean, ignore_errors=True)
            # Each job starts with nothing of another's left to write: a
            # program that syncs its own files would otherwise also write out
            # the files the job before it left in memory.
            os.sync()
            times[name].append(timed(args))
    return {name: statistics.median(t) for name, t in times.items()}


def size_of(folder):
    return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))


def main():
    prepare()
    pil = [sys.executable, os.path.join(HERE, "peers_pil.py")]
    print("load average before: %.1f %.1f %.1f on %d cores" % (*os.getloadavg(), os.cpu_count()))

    print("\n## C16 of 2,000 frames of 64 x 64 -> PNG frames on disk (median of %d)" % ROUNDS)
    t = median_pairs([
        ("tessaloom all cores", [CLI, "export", "walk2000.c16", "out_t"], "out_t"),
        ("PIL", pil + ["c16", "walk2000.c16", "out_p"], "out_p"),
        ("tessaloom one core", ONE_CORE + [CLI, "export", "walk2000.c16", "out_t1"], "out_t1"),
        ("PIL one core", ONE_CORE + pil + ["c16", "walk2000.c16", "out_p1"], "out_p1"),
    ])
    for k, v in t.items():
        print("  %-22s %7.3f s" % (k, v))
    print("  PIL / tessaloom: all cores %.2f x, one core %.2f x (targets 3 and 1.5)" %
          (t["PIL"] / t["tessaloom all cores"], t["PIL one core"] / t["tessaloom one core"]))
    print("  bytes: tessaloom %d, PIL %d" % (size_of("out_t"), size_of("out_p")))

    print("\n## BLK 8192 x 4096 -> one PNG (median of %d)" % ROUNDS)
    t = median_pairs([
        ("tessaloom all cores", [CLI, "export", "bg.blk", "bg_t"], "bg_t"),
        ("PIL", pil + ["blk", "bg.blk", "bg_p"], "bg_p"),
        ("tessaloom one core", ONE_CORE + [CLI, "export", "bg.blk", "bg_t1"], "bg_t1"),
    ])
    for k, v in t.items():
        print("  %-22s %7.3f s" % (k, v))
    ours, theirs = size_of("bg_t"), size_of("bg_p")
    print("  PIL / tessaloom: all cores %.2f x (target 4), one core %.2f x" %
          (t["PIL"] / t["tessaloom all cores"], t["PIL"] / t["tessaloom one core"]))
    print("  file: tessaloom %d bytes, PIL %d bytes (%.3f of PIL's)" % (ours, theirs, ours / theirs))
    with Image.open(os.path.join("bg_t", os.listdir("bg_t")[0])) as a, \
            Image.open(os.path.join("bg_p", os.listdir("bg_p")[0])) as b:
        print("  same pixels in PIL's reading: %s (modes %s, %s)" % (a.convert("RGB").tobytes() ==
                                                                   b.convert("RGB").tobytes(), a.mode, b.mode))

    print("\n## Peak memory (max resident set of one child, all runs so far): %.0f MiB" %
          (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))

    print("\n## GIF: ours, gifsicle -O3 of ours, ImageMagick -layers Optimize")
    for name in ("walk12", "gradient200"):
        run([CLI, "export", name + ".s32", "--gif", name + ".gif"])
        run(["gifsicle", "-O3", name + ".gif", "-o", name + "_O3.gif"])
        run(["convert", name + ".gif", "-layers", "Optimize", name + "_im.gif"])
        ours, o3, im = (os.path.getsize(name + s) for s in (".gif", "_O3.gif", "_im.gif"))
        exact = run_exact(name)
        print("  %-12s ours %7d bytes, gifsicle -O3 %7d (ours / O3 %.3f), ImageMagick %7d; frames exact: %s" %
              (name, ours, o3, ours / o3, im, exact))
    print("\nload average after: %.1f %.1f %.1f" % os.getloadavg())


def run_exact(name):
    """Whether PIL reads every frame of our GIF as the frame given."""
    frames = sorted(f for f in os.listdir(".") if f.startswith(("walk12_", "grad_")) and f.endswith(".png")
                    and f.startswith("walk12_" if name == "walk12" else "grad_"))
    with Image.open(name + ".gif") as gif:
        for i, f in enumerate(frames):
            gif.seek(i)
            got = np.asarray(gif.convert("RGBA"))
            want = np.asarray(Image.open(f).convert("RGBA"))
            shown = want[:, :, 3] >= 128
            if not np.array_equal(got[:, :, 3] >= 128, shown) or not np.array_equal(got[shown][:, :3],
                                                                                 want[shown][:, :3]):
                return "no (frame %d)" % i
    return "yes"


if __name__ == "__main__":
    main()
