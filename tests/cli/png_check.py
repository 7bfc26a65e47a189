#!/usr/bin/env python3
"""Checks a rendered PNG of tests/data/render/marks.dxf (standard library only).

    png_check.py ACTUAL.png EXPECTED.png

Fails (exit 1) unless the red LINE's pixels are red, the SOLID is filled in its own
colour, the TEXT's ink stands at its alignment point, and the picture matches the
expected one within a small tolerance (fonts may differ a little between systems).
"""

import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB(A) non-interlaced PNGs are read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def is_colour(pixel, target, slack=60):
    return all(abs(p - t) <= slack for p, t in zip(pixel, target))


def main():
    actual_path, expected_path = sys.argv[1], sys.argv[2]
    width, height, px = read_png(actual_path)
    failures = []
    if (width, height) != (200, 100):
        failures.append(f"size {width}x{height}, not 200x100")
    else:
        red = (255, 0, 0)
        line = [px[20][x] for x in range(22, 178)]
        if not all(is_colour(p, red) for p in line):
            failures.append("the red line's pixels on row 20 are not all red")
        if any(is_colour(px[y][100], red) for y in (17, 23)):
            failures.append("the red line is wider than its pen")
        blue = (0, 0, 255)
        inside = [px[y][x] for y in range(52, 88) for x in range(22, 58)]
        if not all(is_colour(p, blue, 10) for p in inside):
            failures.append("the SOLID is not filled in its colour")
        if not is_colour(px[95][40], (255, 255, 255), 10):
            failures.append("the page under the SOLID is not white")
        green = [(x, y) for y in range(height) for x in range(width)
                 if px[y][x][1] > 150 and px[y][x][0] < 120 and px[y][x][2] < 120]
        if not green:
            failures.append("no ink of the TEXT")
        else:
            cx = sum(x for x, _ in green) / len(green)
            bottom = max(y for _, y in green)
            top = min(y for _, y in green)
            # Centred on x = 140, standing on the baseline y = 70, about 20 px high.
            if abs(cx - 140) > 2.5 or not 67 <= bottom <= 71 or not 50 <= top <= 60:
                failures.append(f"the TEXT's ink is off its alignment point: centre x "
                                f"{cx:.1f}, top {top}, bottom {bottom}")
    ew, eh, expected = read_png(expected_path)
    if (ew, eh) == (width, height):
        differ = sum(1 for y in range(height) for x in range(width)
                     if max(abs(a - b) for a, b in zip(px[y][x], expected[y][x])) > 48)
        if differ > width * height // 100:
            failures.append(f"{differ} pixels differ from {expected_path}")
    else:
        failures.append(f"{expected_path} is {ew}x{eh}")
    for f in failures:
        print(f"png_check: {actual_path}: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
