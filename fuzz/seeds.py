#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a plain case the target's input layout describes (see the
comment at the top of each fuzz/targets/*.cpp); the fuzzers grow from them.
config_block packs the filter's 388-byte record by hand: tests/fuzz/SeedsTest.cpp
holds what it packs against the record's own header, field by field.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))
SIGNATURE = 0x2E3E2CEF


def config_block(start=(0, 0, 0, 0), rate=30, pos=(4, 3), text=(1.0, 1.0, 1.0),
                 back=(0.0, 0.0, 1.0), use_back=1, size=24.0, weight=400, italic=0,
                 charset=0, pitch=0, show_value=0, value=0.0, prefix=b"", signature=SIGNATURE):
    block = struct.pack("<I4iiii", signature, *start, rate, *pos)
    block += struct.pack("<3f3fif", *text, *back, use_back, size)
    height = int(size) if abs(size) < 2**31 else -2**31  # NaN too, as the plug-in truncates
    block += struct.pack("<5i8B32s", height, 0, 0, 0, weight, italic, 0, 0, charset, 8, 0, 2,
                         pitch, b"Arial")
    block += struct.pack("<if256s", show_value, value, prefix)
    assert len(block) == 388
    return block


def config_render(flags=0x01, options=0, width=64, height=24, pixel=1 | (3 << 2), codepage=0, face=0,
                  frame_rate=30, frames=(0, 47, 0), block=None, tracks=b"", pixels=b""):
    header = struct.pack("<7BH3i", flags, options, width, height, pixel, codepage, face, frame_rate,
                         *frames)
    return header + (block if block is not None else config_block()) + tracks + pixels


def track_keys(*keys, plan_interp=1):
    """keys: (time, value bytes, interpolation)."""
    out = bytes([len(keys) | plan_interp << 2])
    for time, value, interp in keys:
        out += struct.pack("<i", time) + value + bytes([interp])
    return out


def f32(*v):
    return struct.pack("<%df" % len(v), *v)


def u32(*v):
    return struct.pack("<%dI" % len(v), *v)


def config_render_seeds():
    no_keys = bytes(6)
    yield "timecode", config_render(block=config_block(start=(1, 2, 3, 4)))
    yield "value_mode", config_render(block=config_block(show_value=1, value=12.345,
                                                         prefix=b"Frame "))
    yield "wrong_signature", config_render(flags=0x00, block=config_block(signature=0x12345678))
    yield "no_source", config_render(flags=0x11)
    yield "no_storage", config_render(flags=0x41)
    yield "no_tracks_no_info", config_render(flags=0x29)
    yield "zero_size_frame", config_render(width=0, height=0)
    yield "rate_zero", config_render(block=config_block(rate=0), frames=(0, 0, 12))
    yield "frame_wrap", config_render(flags=0x81, frames=(0x7FFFFFFF, -1, 0x7FFFFFFF),
                                      frame_rate=24)
    for kind, name in ((0, "uint8"), (2, "half"), (3, "float")):
        yield "pixels_" + name, config_render(pixel=kind | (2 << 2), pixels=bytes(range(256)))
    yield "double_byte", config_render(codepage=4, face=4, block=config_block(
        show_value=1, prefix=b"\x82\xa0\x82\xa2\x82", charset=128))
    yield "long_prefix", config_render(block=config_block(show_value=1, value=-7.0,
                                                          prefix=b"x" * 256))
    # Keyed tracks: X and Y hold integer bit patterns, NaN and denormal sizes.
    keys = (track_keys((0, u32(0x7FC00000), 1), (160, u32(0xFFFFFFF0), 0))  # X
            + track_keys((0, u32(0x00000005), 2), (320, u32(0x80000001), 1))  # Y
            + track_keys((0, f32(0.5, 1.002, -0.1), 0), (480, f32(1, 1, 1), 1))  # text colour
            + track_keys((0, f32(float("nan"), 0, 1), 1))  # back colour
            + track_keys((0, u32(0x7F800001), 1), (160, u32(0x00000001), 0),
                         (320, f32(40.0), 0))  # size
            + track_keys((0, f32(1e30), 0), (160, f32(-1e-40), 1)))  # value
    yield "keyed_tracks", config_render(flags=0x81, frames=(0, 10, 1), tracks=keys)
    yield "keyed_value", config_render(flags=0x81, frames=(2, 10, 0), tracks=keys, block=config_block(
        show_value=1, prefix=b"v="))
    yield "nan_size", config_render(block=config_block(size=float("nan")))
    yield "window_handle", config_render(options=1)
    yield "negative_size", config_render(block=config_block(size=-30.5, pos=(-5, -8)))


def gdi_glyphs(page=0, height=-24, weight=400, italic=0, charset=0, face=0, requests=b""):
    font = struct.pack("<5i8B32s", height, 0, 0, 0, weight, italic, 0, 0, charset, 0, 0, 0, 0,
                       b"")
    return bytes([page]) + font + bytes([face]) + requests


def glyph(code, how=1 | 3 << 5, wide=False):
    if wide:
        return bytes([2, 0]) + struct.pack("<I", code) + bytes([how])
    return bytes([2, 1]) + struct.pack("<H", code) + bytes([how])


def gdi_glyphs_seeds():
    yield "metrics_extent", gdi_glyphs(requests=bytes([0, 1, 5]) + b"Ag1y:")
    yield "bitmaps", gdi_glyphs(requests=glyph(ord("A")) + glyph(ord("g"), how=0)
                                + glyph(0x20) + glyph(0x00) + glyph(0xFF, how=1 | 7 << 5))
    yield "glyph_index", gdi_glyphs(requests=glyph(36, how=1 | 4 | 3 << 5) + glyph(0xFFFF, how=5))
    yield "shift_jis", gdi_glyphs(page=1, charset=128, face=4, requests=glyph(0x82A0)
                                  + bytes([1, 4]) + b"\x82\xa0\x82")
    yield "big5", gdi_glyphs(page=4, charset=136, face=4, requests=glyph(0xA440))
    yield "heights", gdi_glyphs(height=0, requests=glyph(ord("W")) + bytes([4]) + struct.pack(
        "<i", 77) + glyph(ord("W")) + bytes([5, 0]) + glyph(ord("W")))
    yield "bold_italic_serif", gdi_glyphs(weight=700, italic=1, face=1,
                                          requests=glyph(ord("Q")) + bytes([0]))
    yield "raw_face", gdi_glyphs(face=7, requests=bytes([0]) + glyph(ord("a")))
    yield "big_height", gdi_glyphs(height=5000, face=0xF0, requests=glyph(ord(".")))


def write(target, seeds):
    folder = os.path.join(ROOT, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    targets = {"config_render": config_render_seeds, "gdi_glyphs": gdi_glyphs_seeds}
    for target in sys.argv[1:] or targets:
        write(target, targets[target]())
