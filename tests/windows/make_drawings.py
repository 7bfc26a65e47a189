#!/usr/bin/env python3
"""Writes the generated drawings that the Windows test loads on both builds.

  make_drawings.py DIR                  drawings with arcs and texts under turned, scaled
                                        and mirrored INSERTs, nested blocks, and numbers
                                        in every spelling (fixed, exponent, many digits);
                                        and one of curves: bulges (rounding noise among
                                        them), ellipses, splines, HATCH paths
  make_drawings.py --texts N FILE       a drawing of N TEXT entities
  make_drawings.py --mixed N FILE       N entities of every kind, about 300 bytes each

Standard library only; the same arguments always give the same bytes.
"""
import random
import sys


class Drawing:
    def __init__(self):
        self.lines = []

    def group(self, code, value):
        self.lines.append("%3d" % code)
        self.lines.append(str(value))

    def real(self, code, value, spelling="%.6f"):
        self.group(code, spelling % value)

    def text(self):
        return "\n".join(self.lines) + "\n"


def start(d, blocks):
    d.group(0, "SECTION")
    d.group(2, "TABLES")
    d.group(0, "TABLE")
    d.group(2, "LAYER")
    for name, colour, line_type in (("0", 7, "CONTINUOUS"), ("AXES", 1, "CENTER"),
                                    ("HIDDEN", 5, "HIDDEN"), ("TEXT", 3, "CONTINUOUS")):
        d.group(0, "LAYER")
        d.group(2, name)
        d.group(70, 0)
        d.group(62, colour)
        d.group(6, line_type)
    d.group(0, "ENDTAB")
    d.group(0, "ENDSEC")
    d.group(0, "SECTION")
    d.group(2, "BLOCKS")
    for write in blocks:
        write(d)
    d.group(0, "ENDSEC")
    d.group(0, "SECTION")
    d.group(2, "ENTITIES")


def end(d):
    d.group(0, "ENDSEC")
    d.group(0, "EOF")


def arc(d, rnd, x, y, spelling="%.6f", layer="0"):
    d.group(0, "ARC")
    d.group(8, layer)
    d.real(10, x, spelling)
    d.real(20, y, spelling)
    d.real(40, rnd.uniform(0.01, 50.0), spelling)
    d.real(50, rnd.choice([0.0, 90.0, 180.0, 270.0, rnd.uniform(-720.0, 720.0)]), spelling)
    d.real(51, rnd.choice([45.0, 360.0, -90.0, rnd.uniform(-720.0, 720.0)]), spelling)


def text(d, rnd, x, y, spelling="%.6f", n=0):
    d.group(0, "TEXT")
    d.group(8, "TEXT")
    d.real(10, x, spelling)
    d.real(20, y, spelling)
    d.real(40, rnd.uniform(0.1, 12.0), spelling)
    d.group(1, "Text %d: %s" % (n, "abcdefghij"[: 1 + n % 10]))
    d.real(50, rnd.choice([0.0, 90.0, rnd.uniform(-360.0, 360.0)]), spelling)
    d.real(51, rnd.choice([0.0, rnd.uniform(-30.0, 30.0)]), spelling)
    h, v = rnd.randrange(6), rnd.randrange(4)
    d.group(72, h)
    d.group(73, v)
    if h or v:
        d.real(11, x + rnd.uniform(-5, 5), spelling)
        d.real(21, y + rnd.uniform(-5, 5), spelling)


def block(name, body, base=(0.0, 0.0)):
    def write(d):
        d.group(0, "BLOCK")
        d.group(8, "0")
        d.group(2, name)
        d.group(70, 0)
        d.real(10, base[0])
        d.real(20, base[1])
        body(d)
        d.group(0, "ENDBLK")
    return write


def insert(d, name, x, y, sx, sy, rotation, spelling="%.6f"):
    d.group(0, "INSERT")
    d.group(8, "0")
    d.group(2, name)
    d.real(10, x, spelling)
    d.real(20, y, spelling)
    d.real(41, sx, spelling)
    d.real(42, sy, spelling)
    d.real(50, rotation, spelling)


def placements(seed, spelling):
    """Arcs, texts, circles, lines and polylines in blocks, the blocks inserted turned,
    scaled and mirrored, one block inside another, and the same entities at the top."""
    rnd = random.Random(seed)

    def inner(d):
        for i in range(6):
            arc(d, rnd, rnd.uniform(-20, 20), rnd.uniform(-20, 20), spelling, "AXES")
            text(d, rnd, rnd.uniform(-20, 20), rnd.uniform(-20, 20), spelling, i)
        d.group(0, "CIRCLE")
        d.real(10, 1.5, spelling)
        d.real(20, -2.25, spelling)
        d.real(40, 3.0, spelling)
        d.group(0, "LINE")
        d.group(8, "HIDDEN")
        d.real(10, -4.0, spelling)
        d.real(20, 1.0, spelling)
        d.real(11, 7.5, spelling)
        d.real(21, 3.25, spelling)
        d.group(0, "POLYLINE")
        d.group(66, 1)
        d.group(70, 1)
        for k in range(5):
            d.group(0, "VERTEX")
            d.real(10, k * 1.1, spelling)
            d.real(20, (k % 2) * 2.3, spelling)
            d.real(42, 0.25 * k, spelling)
        d.group(0, "SEQEND")

    def outer(d):
        for sx, sy, rotation in ((1.0, 1.0, 30.0), (2.0, 0.5, 137.25), (-1.0, 1.0, 90.0)):
            insert(d, "INNER", rnd.uniform(-50, 50), rnd.uniform(-50, 50), sx, sy, rotation,
                   spelling)
        arc(d, rnd, 3.0, 4.0, spelling)
        text(d, rnd, -3.0, 8.0, spelling, 7)

    d = Drawing()
    start(d, [block("INNER", inner, (1.25, -0.5)), block("OUTER", outer, (-2.0, 3.0))])
    for i in range(40):
        arc(d, rnd, rnd.uniform(-500, 500), rnd.uniform(-500, 500), spelling)
        text(d, rnd, rnd.uniform(-500, 500), rnd.uniform(-500, 500), spelling, i)
    turns = [0.0, 90.0, 180.0, 270.0, -45.0, 30.0, 1e-3, 359.999, 1000.5]
    scales = [(1.0, 1.0), (2.0, 2.0), (0.5, 3.7), (-1.0, 1.0), (1.0, -2.25), (-0.3, -0.3)]
    for i in range(30):
        sx, sy = scales[i % len(scales)]
        insert(d, "INNER" if i % 3 else "OUTER", rnd.uniform(-800, 800), rnd.uniform(-800, 800),
               sx, sy, turns[i % len(turns)] + (rnd.uniform(-1, 1) if i % 4 == 3 else 0.0),
               spelling)
    end(d)
    return d.text()


def texts(n):
    d = Drawing()
    start(d, [])
    for i in range(n):
        d.group(0, "TEXT")
        d.group(8, "TEXT")
        d.real(10, (i % 500) * 4.0)
        d.real(20, (i // 500) * 2.0)
        d.real(40, 1.5)
        d.group(1, "Label %d" % i)
    end(d)
    return d.text()


def mixed(n):
    """Every kind of entity, the block inserted every 50; a comment before each and
    numbers of 16 decimals make each entity about 300 bytes."""
    rnd = random.Random(4)
    spelling = "%.16f"

    def mark(d):
        d.group(0, "LINE")
        d.group(8, "AXES")
        d.real(10, -1.0)
        d.real(20, 0.0)
        d.real(11, 1.0)
        d.real(21, 0.0)
        d.group(0, "TEXT")
        d.real(10, 0.0)
        d.real(20, 0.5)
        d.real(40, 0.2)
        d.group(1, "M")

    d = Drawing()
    start(d, [block("MARK", mark)])
    for i in range(n):
        x = (i % 1000) * 1.5 + rnd.random()
        y = (i // 1000) * 1.5 + rnd.random()
        kind = i % 10
        layer = ("0", "AXES", "HIDDEN", "TEXT")[i % 4]
        d.group(999, "entity %08X of the generated sample drawing, kind %d, on layer %-6s"
                     " written with sixteen decimals" % (i, kind, layer))
        if i % 50 == 49:
            insert(d, "MARK", x, y, 1.0, 1.0, 30.0, spelling)
        elif kind in (0, 1, 2):
            d.group(0, "LINE")
            d.group(8, layer)
            for code, v in ((10, x), (20, y), (30, 0.0), (11, x + 1.25), (21, y + 0.75), (31, 0.0)):
                d.real(code, v, spelling)
        elif kind == 3:
            d.group(0, "CIRCLE")
            d.group(8, layer)
            for code, v in ((10, x), (20, y), (30, 0.0), (40, 0.5)):
                d.real(code, v, spelling)
        elif kind == 4:
            arc(d, rnd, x, y, spelling, layer)
        elif kind == 5:
            d.group(0, "POINT")
            d.group(8, layer)
            for code, v in ((10, x), (20, y), (30, 0.0)):
                d.real(code, v, spelling)
        elif kind == 6:
            d.group(0, "3DFACE")
            d.group(8, layer)
            for k, (dx, dy) in enumerate(((0, 0), (1, 0), (1, 1), (0, 1))):
                d.real(10 + k, x + dx, spelling)
                d.real(20 + k, y + dy, spelling)
                d.real(30 + k, 0.0, spelling)
        elif kind == 7:
            d.group(0, "POLYLINE")
            d.group(8, layer)
            d.group(66, 1)
            d.group(70, 1)
            for v in range(6):
                d.group(0, "VERTEX")
                d.group(8, layer)
                d.real(10, x + 0.1 * v, spelling)
                d.real(20, y + (0.3 if v % 2 else 0.0), spelling)
            d.group(0, "SEQEND")
        elif kind == 8:
            text(d, rnd, x, y, spelling, i)
        else:
            d.group(0, "SOLID")
            d.group(8, layer)
            for k, (dx, dy) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
                d.real(10 + k, x + dx, spelling)
                d.real(20 + k, y + dy, spelling)
    end(d)
    return d.text()


def curves(seed):
    """Polylines with bulges of every size (rounding noise of both signs among them),
    ellipses, splines by control and by fit points, and HATCH paths of bulges and arcs."""
    rnd = random.Random(seed)
    d = Drawing()
    start(d, [])
    noise = [1e-8, -1e-12, 1e-14, -1e-16, 1e-100, -1e-300]
    for i in range(40):
        x, y = rnd.uniform(-1e4, 1e4), rnd.uniform(-1e4, 1e4)
        d.group(0, "LWPOLYLINE")
        d.group(90, 6)
        d.group(70, i % 2)
        for k in range(6):
            d.real(10, x + rnd.uniform(-50, 50), "%.17g")
            d.real(20, y + rnd.uniform(-50, 50), "%.17g")
            d.real(42, rnd.choice(noise + [rnd.uniform(-3, 3), 1.0, -0.01]), "%.17g")
        d.group(0, "ELLIPSE")
        d.real(10, x, "%.17g")
        d.real(20, y, "%.17g")
        d.real(11, rnd.uniform(-40, 40), "%.17g")
        d.real(21, rnd.uniform(-40, 40), "%.17g")
        d.real(40, rnd.choice([1.0, 0.5, rnd.uniform(0.001, 1.0)]), "%.17g")
        d.real(41, rnd.uniform(-7, 7), "%.17g")
        d.real(42, rnd.uniform(-7, 7), "%.17g")
        d.group(0, "SPLINE")
        d.group(70, rnd.choice([0, 1, 8]))
        d.group(71, 3)
        if i % 2:
            for k in range(7):
                d.real(11, x + 10 * k + rnd.uniform(0, 5), "%.17g")
                d.real(21, y + rnd.uniform(-20, 20), "%.17g")
            if i % 4 == 1:
                d.real(12, rnd.uniform(-1, 1), "%.17g")
                d.real(22, rnd.uniform(-1, 1), "%.17g")
        else:
            for k in [0, 0, 0, 0, 1, 2, 3, 3, 3, 3]:
                d.real(40, k, "%g")
            for k in range(6):
                d.real(10, x + 10 * k, "%.17g")
                d.real(20, y + rnd.uniform(-20, 20), "%.17g")
        d.group(0, "HATCH")
        d.group(70, i % 2)
        d.group(91, 2)
        d.group(92, 2)
        d.group(72, 1)
        d.group(73, 1)
        d.group(93, 4)
        for dx, dy in ((0, 0), (20, 0), (20, 20), (0, 20)):
            d.real(10, x + dx, "%.17g")
            d.real(20, y + dy, "%.17g")
            d.real(42, rnd.choice(noise + [rnd.uniform(-1, 1)]), "%.17g")
        d.group(97, 0)
        d.group(92, 1)
        d.group(93, 2)
        d.group(72, 2)
        d.real(10, x + 10, "%.17g")
        d.real(20, y + 10, "%.17g")
        d.real(40, 3, "%g")
        d.real(50, rnd.uniform(0, 360), "%.17g")
        d.real(51, rnd.uniform(0, 360), "%.17g")
        d.group(73, 1)
        d.group(72, 3)
        d.real(10, x + 10, "%.17g")
        d.real(20, y + 10, "%.17g")
        d.real(11, 5, "%g")
        d.real(21, 1, "%g")
        d.real(40, 0.3, "%g")
        d.real(50, rnd.uniform(0, 360), "%.17g")
        d.real(51, rnd.uniform(0, 360), "%.17g")
        d.group(73, 0)
        d.group(97, 0)
    end(d)
    return d.text()


def write(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) == 2:
        spellings = {"fixed": "%.6f", "exponent": "%.15E", "digits": "%.17g", "short": "%g"}
        for n, (name, spelling) in enumerate(sorted(spellings.items())):
            write("%s/placed_%s.dxf" % (argv[1], name), placements(n + 1, spelling))
        write("%s/curves.dxf" % argv[1], curves(7))
        return 0
    if len(argv) == 4 and argv[1] in ("--texts", "--mixed"):
        make = texts if argv[1] == "--texts" else mixed
        write(argv[3], make(int(argv[2])))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
