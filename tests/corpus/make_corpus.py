#!/usr/bin/env python3
"""Writes the hostile fixtures of tests/corpus/files/ that are built rather than
found: the files of the bug reports, headers claiming huge sizes, offsets into
the header or past the end, and every fuzz seed cut short at several lengths.
Run from anywhere; the files it writes are committed. Crashers a fuzzer found
are copied into files/ by hand and never rewritten here."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = os.path.join(HERE, "files")
SEEDS = os.path.join(HERE, "..", "..", "fuzz", "seeds")


def write(name, data):
    with open(os.path.join(FILES, name), "wb") as f:
        f.write(data)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, idat=b"\x78\x9c\x03\x00\x00\x00\x00\x01"):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b"")


def s32(frames):
    out = struct.pack("<IH", 4, len(frames))
    offset = 6 + 8 * len(frames)
    for data, w, h in frames:
        out += struct.pack("<IHH", offset, w, h)
        offset += len(data)
    return out + b"".join(d for d, _, _ in frames)


def main():
    os.makedirs(FILES, exist_ok=True)
    # The reports' files.
    tga = bytes.fromhex("000101000002001800000000010001001000000000000000ffff")
    write("report-tga-index-ffff.png", tga)  # named .png: never read as TGA
    write("report-tga-index-ffff.tga", tga)
    header = bytes([0, 0, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + struct.pack("<HH", 20000, 20000) + bytes([32, 0])
    write("report-tga-type84-20000.tga", header)
    for kind in (0x05, 0x08, 0x23):
        write("report-tga-type%02x.tga" % kind, bytes([0, 0, kind]) + header[3:])
    write("report-tga-claims-20000.tga", bytes([0, 0, 2]) + header[3:])
    bmhd = struct.pack(">HHhhBBBBHBBhh", 30000, 30000, 0, 0, 8, 0, 1, 0, 0, 1, 1, 30000, 30000)
    iff = b"FORM" + struct.pack(">I", 4 + 8 + len(bmhd) + 8 + 8) + b"ILBM" + b"BMHD" + struct.pack(">I", len(bmhd)) + bmhd
    write("report-iff-30000.iff", iff + b"BODY" + struct.pack(">I", 8) + b"\0" * 8)
    pcx = bytearray(128)
    pcx[0:4] = bytes([0x0A, 5, 1, 8])
    pcx[4:12] = struct.pack("<HHHH", 0, 0, 9999, 9999)
    pcx[65] = 3
    pcx[66:68] = struct.pack("<H", 10000)
    write("report-pcx-128.pcx", bytes(pcx))
    write("report-blk-grid-65535x4096.blk", struct.pack("<IHHH", 1, 65535, 4096, 1) + struct.pack("<IHH", 14, 1, 1) + b"\x1f\x00")
    write("report-png-bomb-16384.png", png(16384, 16384))
    write("report-s32-bomb.s32", s32([(png(16384, 16384), 16384, 16384)] * 4))
    five = struct.pack("<IH", 3, 5)
    # Five 2048 x 2048 C16 frames whose lines all share one empty line.
    records = b""
    line_at = 6 + 5 * (8 + 4 * 2047)
    for _ in range(5):
        records += struct.pack("<IHH", line_at, 2048, 2048) + struct.pack("<I", line_at) * 2047
    write("report-c16-five-frames-over-budget.c16", five + records + b"\0\0\0\0")

    # Sizes beyond any picture and offsets that point into the header or past the end.
    write("huge-s16-65535.s16", struct.pack("<IHIHH", 1, 1, 14, 65535, 65535))
    write("huge-bmp-70000.bmp", b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 70000, 70000, 1, 24, 0, 0, 0, 0, 0, 0))
    write("huge-gif-65535.gif", b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\0\0\0;")
    write("huge-webp-16384.webp", b"RIFF" + struct.pack("<I", 22) + b"WEBPVP8X" + struct.pack("<I", 10) + b"\0" * 4 + (16383).to_bytes(3, "little") * 2)
    write("huge-jpeg-65535.jpg", bytes.fromhex("ffd8ffc0000b08ffffffff01011100ffd9"))
    write("huge-tiff-70000.tif", b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", 2) + struct.pack("<HHII", 256, 4, 1, 70000) + struct.pack("<HHII", 257, 4, 1, 70000) + b"\0\0\0\0")
    small = png(2, 2, zlib.compress(b"\0" + b"\xff" * 8 + b"\0" + b"\xff" * 8))
    write("offset-s32-into-header.s32", struct.pack("<IHIHH", 4, 1, 2, 2, 2) + small)
    write("offset-s32-past-end.s32", struct.pack("<IHIHH", 4, 1, 5000, 2, 2) + small)
    write("offset-s16-past-end.s16", struct.pack("<IHIHH", 1, 1, 5000, 2, 2) + b"\x1f\x00" * 4)
    write("offset-c16-line-past-end.c16", struct.pack("<IHIHHI", 3, 1, 18, 2, 2, 9000) + b"\x05\x00\x1f\x00\x1f\x00\0\0\0\0")
    write("offset-blk32-tile-past-end.blk32", struct.pack("<IHHH", 4, 1, 1, 1) + struct.pack("<IHH", 9000, 128, 128) + small)

    # SPR: a frame past the end, a record into the header, and many frames
    # sharing one small block of pixels to claim more than the limit.
    write("offset-spr-past-end.spr", struct.pack("<HIHH", 1, 5000, 2, 2) + b"\x01" * 4)
    write("offset-spr-into-header.spr", struct.pack("<HIHH", 1, 0, 2, 2) + b"\x01" * 4)
    write("claims-spr-shared-pixels.spr",
          struct.pack("<H", 1100) + struct.pack("<IHH", 2 + 8 * 1100, 128, 128) * 1100 + b"\x07" * (128 * 128))

    containers()

    # Every seed cut short: after its first byte, inside its header, half way, one byte short.
    for folder in sorted(os.listdir(SEEDS)):
        for name in sorted(os.listdir(os.path.join(SEEDS, folder))):
            with open(os.path.join(SEEDS, folder, name), "rb") as f:
                data = f.read()
            base, ext = os.path.splitext(name)
            if folder == "fuzz_blk":
                ext = ".blk32" if "32" in base else ".blk"
            elif folder in ("fuzz_s16c16", "fuzz_s32"):
                ext = ".s16" if folder == "fuzz_s16c16" else ".s32"
            elif folder == "fuzz_bmp":
                data, ext = data[12:], ".bmp"  # the harness's first 12 bytes are the HED
            elif folder == "fuzz_spr":
                ext = ".spr"
            elif folder == "fuzz_image":
                ext = ext if ext != ".pnm" else ".ppm"
            for cut in sorted({1, 10, len(data) // 2, len(data) - 1}):
                if 0 < cut < len(data):
                    write("cut-%s-%s-%d%s" % (folder[5:], base, cut, ext), data[:cut])


def pray_block(kind, name, data, stored=None, unpacked=None, flags=0):
    stored = data if stored is None else stored
    unpacked = len(data) if unpacked is None else unpacked
    return kind + name.ljust(128, b"\0") + struct.pack("<III", len(stored), unpacked, flags) + stored


def containers():
    """Agents and COBs whose blocks lie about their sizes; the 65,535 empty
    blocks are built by the test, being too large to keep."""
    s16 = struct.pack("<IHIHH", 1, 1, 14, 2, 1) + b"\x1f\x00\xe0\x07"
    packed = zlib.compress(s16)
    write("container-pray-block-past-end.agents", b"PRAY" + pray_block(b"FILE", b"a.s16", s16)[:-2])
    write("container-pray-header-cut.agents", b"PRAY" + pray_block(b"FILE", b"a.s16", s16)[:100])
    write("container-pray-compressed-size-0.agents", b"PRAY" + pray_block(b"FILE", b"a.s16", s16, b"", 18, 1))
    write("container-pray-claims-4gb.agents", b"PRAY" + pray_block(b"FILE", b"a.s16", s16, packed, 0xFFFFFFFF, 1))
    bomb = zlib.compress(bytes(1 << 20), 9)
    write("container-pray-bomb.agents", b"PRAY" + pray_block(b"FILE", b"a.s16", s16, bomb, 18, 1))
    write("container-pray-good.agents", b"PRAY" + pray_block(b"DSAG", b"x", b"") +
          pray_block(b"FILE", b"a.s16", s16, packed, len(s16), 1))
    write("container-cob2-block-past-end.cob", b"cob2" + b"file" + struct.pack("<I", 500) + b"\0" * 20)
    agnt = struct.pack("<HIIBBH12x", 1, 0, 0, 1, 1, 2000) + b"\0" * 4 + struct.pack("<HH", 0, 0)
    write("container-cob2-thumbnail-past-block.cob",
          b"cob2" + b"agnt" + struct.pack("<I", len(agnt) + 4) + agnt + struct.pack("<HH", 300, 300))
    write("container-cob1-picture-past-end.cob", struct.pack("<HHIIIHHI", 1, 0, 0, 0, 0, 0, 0, 0) +
          struct.pack("<IIH", 50000, 50000, 50000) + b"\x01" * 64)
    seeds = os.path.join(SEEDS, "fuzz_container")
    os.makedirs(seeds, exist_ok=True)
    with open(os.path.join(seeds, "agent.agents"), "wb") as f:
        f.write(b"PRAY" + pray_block(b"AGNT", b"toy", struct.pack("<II", 0, 0)) +
                pray_block(b"FILE", b"toy.s16", s16, packed, len(s16), 1) + pray_block(b"PHOT", b"toy.photo", s16))
    with open(os.path.join(seeds, "toy.cob"), "wb") as f:
        thumb = struct.pack("<HIIBBH12x", 1, 0, 0, 1, 1, 2000) + b"toy\0\0\0\0" + struct.pack("<HH", 0, 0) + \
            struct.pack("<HH", 2, 1) + b"\x1f\x00\xe0\x07"
        file_block = struct.pack("<HII", 0, 0, len(s16)) + b"toy.s16\0" + s16
        f.write(b"cob2" + b"agnt" + struct.pack("<I", len(thumb)) + thumb +
                b"file" + struct.pack("<I", len(file_block)) + file_block)
    with open(os.path.join(seeds, "toy.cob"), "rb") as f:
        cob = f.read()
    packed = zlib.compressobj(9, zlib.DEFLATED, 31)
    packed = packed.compress(cob) + packed.flush()
    with open(os.path.join(seeds, "toy.cob.gz"), "wb") as f:
        f.write(packed)
    write("container-cob-gz-claims-4gb.cob", packed[:-4] + b"\xff\xff\xff\xff")
    write("container-cob-gz-size-0.cob", packed[:10] + packed[10:-8] + packed[-8:-4] + b"\x00\x00\x00\x00")
    with open(os.path.join(seeds, "c1.cob"), "wb") as f:
        f.write(struct.pack("<HHIIIHHI", 1, 0, 0, 0, 0, 1, 0, 0) + b"\x04scrp" + struct.pack("<IIH", 2, 2, 2) +
                b"\x01\x02\x03\x04" + b"\x03toy")


if __name__ == "__main__":
    main()
