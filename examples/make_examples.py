#!/usr/bin/env python3
"""Writes the sample drawings of examples/ (ASCII DXF, standard library only).

    python3 examples/make_examples.py [OUTPUT_DIR]

floorplan.dxf   a flat with walls, doors, furniture blocks (a table block holds chair
                inserts), room labels; code page ANSI_1252
mechanical.dxf  a flange plate: outline of lines and arcs, holes, dashed centre and
                hidden lines, dimension texts with special codes, a filled arrow head;
                code page ANSI_932 with a Japanese title
model3d.dxf     a terrain mesh of 3DFACEs coloured by height, with a pyramid on it

The output is the same on every run, so the committed files can be checked against it.
"""

import math
import os
import sys


def num(value):
    """A real as DXF files usually show it: no exponent, no trailing zeros."""
    text = f"{value:.6f}".rstrip("0")
    if text.endswith("."):
        text += "0"
    return "0.0" if text in ("-0.0", "-0") else text


class Dxf:
    def __init__(self, codepage):
        self.codepage = codepage
        self.lines = []
        self.layers = []

    def group(self, code, value):
        self.lines.append(f"{code:>3}")
        self.lines.append(value if isinstance(value, (str, bytes)) else num(value)
                          if isinstance(value, float) else str(value))

    def point(self, base, xyz):
        self.group(base, float(xyz[0]))
        self.group(base + 10, float(xyz[1]))
        if len(xyz) > 2:
            self.group(base + 20, float(xyz[2]))

    def common(self, kind, layer, colour=None, linetype=None):
        self.group(0, kind)
        self.group(8, layer)
        if linetype is not None:
            self.group(6, linetype)
        if colour is not None:
            self.group(62, colour)

    def line(self, a, b, layer, **kw):
        self.common("LINE", layer, **kw)
        self.point(10, a)
        self.point(11, b)

    def circle(self, c, r, layer, **kw):
        self.common("CIRCLE", layer, **kw)
        self.point(10, c)
        self.group(40, float(r))

    def arc(self, c, r, start, end, layer, **kw):
        self.common("ARC", layer, **kw)
        self.point(10, c)
        self.group(40, float(r))
        self.group(50, float(start))
        self.group(51, float(end))

    def point_entity(self, p, layer, **kw):
        self.common("POINT", layer, **kw)
        self.point(10, p)

    def solid(self, corners, layer, **kw):
        """A SOLID; a triangle repeats its third corner as the fourth, as DXF wants."""
        self.common("SOLID", layer, **kw)
        corners = list(corners) + [corners[-1]] * (4 - len(corners))
        for i, c in enumerate(corners):
            self.point(10 + i, c)

    def face(self, corners, layer, flags=0, **kw):
        self.common("3DFACE", layer, **kw)
        for i, c in enumerate(corners):
            self.point(10 + i, c)
        if flags:
            self.group(70, flags)

    def polyline(self, vertices, layer, closed=False, **kw):
        self.common("POLYLINE", layer, **kw)
        self.group(66, 1)
        self.point(10, (0.0, 0.0, 0.0))
        self.group(70, 1 if closed else 0)
        for v in vertices:
            self.group(0, "VERTEX")
            self.group(8, layer)
            self.point(10, v)
        self.group(0, "SEQEND")
        self.group(8, layer)

    def text(self, p, height, value, layer, rotation=0.0, h=0, v=0, **kw):
        self.common("TEXT", layer, **kw)
        self.point(10, p)
        self.group(40, float(height))
        self.group(1, value)
        if rotation:
            self.group(50, float(rotation))
        if h or v:
            self.group(72, h)
            self.point(11, p)
            self.group(73, v)

    def insert(self, name, p, layer, scale=(1.0, 1.0), rotation=0.0):
        self.group(0, "INSERT")
        self.group(8, layer)
        self.group(2, name)
        self.point(10, p)
        if scale != (1.0, 1.0):
            self.group(41, float(scale[0]))
            self.group(42, float(scale[1]))
        if rotation:
            self.group(50, float(rotation))

    def begin_block(self, name, base=(0.0, 0.0, 0.0)):
        self.group(0, "BLOCK")
        self.group(8, "0")
        self.group(2, name)
        self.group(70, 0)
        self.point(10, base)

    def end_block(self):
        self.group(0, "ENDBLK")
        self.group(8, "0")

    def write(self, path, extmin, extmax, layers, body_blocks, body_entities):
        out = Dxf(self.codepage)
        out.group(999, "made by examples/make_examples.py")
        out.group(0, "SECTION")
        out.group(2, "HEADER")
        out.group(9, "$ACADVER")
        out.group(1, "AC1009")
        out.group(9, "$DWGCODEPAGE")
        out.group(3, self.codepage)
        out.group(9, "$EXTMIN")
        out.point(10, extmin)
        out.group(9, "$EXTMAX")
        out.point(10, extmax)
        out.group(0, "ENDSEC")
        out.group(0, "SECTION")
        out.group(2, "TABLES")
        out.group(0, "TABLE")
        out.group(2, "LAYER")
        out.group(70, len(layers))
        for name, colour, linetype in layers:
            out.group(0, "LAYER")
            out.group(2, name)
            out.group(70, 0)
            out.group(62, colour)
            out.group(6, linetype)
        out.group(0, "ENDTAB")
        out.group(0, "ENDSEC")
        out.group(0, "SECTION")
        out.group(2, "BLOCKS")
        out.lines += body_blocks.lines
        out.group(0, "ENDSEC")
        out.group(0, "SECTION")
        out.group(2, "ENTITIES")
        out.lines += body_entities.lines
        out.group(0, "ENDSEC")
        out.group(0, "EOF")
        data = b"".join((l if isinstance(l, bytes) else l.encode("ascii")) + b"\r\n"
                        for l in out.lines)
        with open(path, "wb") as f:
            f.write(data)
        return len(data)


def floorplan():
    layers = [("0", 7, "CONTINUOUS"), ("WALLS", 7, "CONTINUOUS"),
              ("DOORS", 3, "CONTINUOUS"), ("WINDOWS", 4, "CONTINUOUS"),
              ("FURNITURE", 5, "CONTINUOUS"), ("LABELS", 2, "CONTINUOUS"),
              ("HIDDEN", 1, "DASHED")]
    b = Dxf("ANSI_1252")
    # A door of width 1: the leaf and its swing.
    b.begin_block("DOOR")
    b.line((0, 0), (0, 1), "DOORS")
    b.arc((0, 0), 1, 0, 90, "DOORS")
    b.end_block()
    # A chair seat with its back rest.
    b.begin_block("CHAIR")
    b.polyline([(-0.22, -0.22), (0.22, -0.22), (0.22, 0.22), (-0.22, 0.22)],
               "FURNITURE", closed=True)
    b.line((-0.22, 0.28), (0.22, 0.28), "FURNITURE")
    b.end_block()
    # A round table with four chairs: a block that inserts another block.
    b.begin_block("TABLE4")
    b.circle((0, 0), 0.55, "FURNITURE")
    for angle in (0, 90, 180, 270):
        a = math.radians(angle)
        b.insert("CHAIR", (0.85 * math.cos(a), 0.85 * math.sin(a)), "FURNITURE",
                 rotation=angle - 90)
    b.end_block()
    # A double bed with two pillows.
    b.begin_block("BED")
    b.polyline([(0, 0), (1.6, 0), (1.6, 2.0), (0, 2.0)], "FURNITURE", closed=True)
    b.polyline([(0.1, 1.55), (0.75, 1.55), (0.75, 1.9), (0.1, 1.9)], "FURNITURE",
               closed=True)
    b.polyline([(0.85, 1.55), (1.5, 1.55), (1.5, 1.9), (0.85, 1.9)], "FURNITURE",
               closed=True)
    b.line((0, 1.35), (1.6, 1.35), "FURNITURE")
    b.end_block()

    e = Dxf("ANSI_1252")
    # Outer walls, 0.25 thick, of a 12 x 8 flat.
    e.polyline([(0, 0), (12, 0), (12, 8), (0, 8)], "WALLS", closed=True)
    e.polyline([(0.25, 0.25), (11.75, 0.25), (11.75, 7.75), (0.25, 7.75)], "WALLS",
               closed=True)
    # Inner walls with gaps for the doors.
    e.line((7, 0.25), (7, 3.0), "WALLS")
    e.line((7, 4.0), (7, 7.75), "WALLS")
    e.line((7, 4.5), (11.75, 4.5), "WALLS")
    e.line((0.25, 5), (3.5, 5), "WALLS")
    e.line((4.5, 5), (7, 5), "WALLS")
    # Doors: the entrance, scaled to 1.1, and three inner doors turned.
    e.insert("DOOR", (2.0, 0.25), "DOORS", scale=(1.1, 1.1))
    e.insert("DOOR", (7.0, 3.0), "DOORS", rotation=90)
    e.insert("DOOR", (3.5, 5.0), "DOORS")
    e.insert("DOOR", (9.0, 4.5), "DOORS", rotation=180)
    # Windows as double lines in the outer wall.
    for x0 in (3.5, 9.0):
        e.line((x0, 0.08), (x0 + 1.5, 0.08), "WINDOWS")
        e.line((x0, 0.17), (x0 + 1.5, 0.17), "WINDOWS")
    e.line((11.83, 1.5), (11.83, 3.0), "WINDOWS")
    e.line((11.92, 1.5), (11.92, 3.0), "WINDOWS")
    # Furniture.
    e.insert("TABLE4", (3.0, 2.6), "FURNITURE")
    e.insert("BED", (9.2, 5.0), "FURNITURE")
    e.polyline([(7.25, 0.25), (11.75, 0.25)], "FURNITURE")
    for x in (7.6, 8.4, 9.2):
        e.circle((x, 0.7), 0.25, "FURNITURE")
    # A sofa in the living room.
    e.polyline([(0.5, 5.5), (0.5, 7.5), (1.4, 7.5), (1.4, 5.5)], "FURNITURE", closed=True)
    # The staircase shaft below the flat, hidden.
    e.polyline([(4.0, 6.0), (6.5, 6.0), (6.5, 7.5), (4.0, 7.5)], "HIDDEN", closed=True)
    e.line((4.0, 6.0), (6.5, 7.5), "HIDDEN")
    # Room labels, centred on their point; "Cafe" with its accent in code page 1252.
    e.text((3.5, 3.9), 0.35, "Living room", "LABELS", h=1, v=2)
    e.text((9.4, 2.2), 0.35, "Kitchen", "LABELS", h=1, v=2)
    e.text((9.4, 1.7), 0.2, "Caf\xe9 corner".encode("cp1252"), "LABELS", h=1, v=2)
    e.text((2.6, 6.6), 0.3, "Study", "LABELS", h=1, v=2)
    e.text((8.1, 6.4), 0.3, "Bedroom", "LABELS", h=1, v=2)
    e.text((5.25, 7.0), 0.2, "Stairs 35%%d", "LABELS", h=1, v=2)
    e.text((0.3, -0.7), 0.3, "Flat 2B  72 m\\U+00B2", "LABELS")
    e.point_entity((12.6, -0.5), "LABELS")
    return e.write, (-0.5, -1.2, 0.0), (12.8, 8.4, 0.0), layers, b, e


def mechanical():
    layers = [("0", 7, "CONTINUOUS"), ("OUTLINE", 7, "CONTINUOUS"),
              ("CENTER", 1, "CENTER"), ("HIDDEN", 6, "HIDDEN"), ("DIM", 3, "CONTINUOUS"),
              ("TITLE", 2, "CONTINUOUS")]
    b = Dxf("ANSI_932")
    e = Dxf("ANSI_932")
    # A 120 x 80 plate with corners rounded at radius 10.
    w, h, r = 120.0, 80.0, 10.0
    e.line((r, 0), (w - r, 0), "OUTLINE")
    e.line((w, r), (w, h - r), "OUTLINE")
    e.line((w - r, h), (r, h), "OUTLINE")
    e.line((0, h - r), (0, r), "OUTLINE")
    e.arc((w - r, r), r, 270, 360, "OUTLINE")
    e.arc((w - r, h - r), r, 0, 90, "OUTLINE")
    e.arc((r, h - r), r, 90, 180, "OUTLINE")
    e.arc((r, r), r, 180, 270, "OUTLINE")
    # The bore, its counterbore hidden behind the face, and four bolt holes.
    cx, cy = w / 2, h / 2
    e.circle((cx, cy), 20, "OUTLINE")
    e.circle((cx, cy), 26, "HIDDEN")
    for x, y in ((15, 15), (w - 15, 15), (w - 15, h - 15), (15, h - 15)):
        e.circle((x, y), 5, "OUTLINE")
        e.line((x - 8, y), (x + 8, y), "CENTER")
        e.line((x, y - 8), (x, y + 8), "CENTER")
    # Centre lines through the bore.
    e.line((cx - 32, cy), (cx + 32, cy), "CENTER")
    e.line((cx, cy - 32), (cx, cy + 32), "CENTER")
    # A keyway slot: two lines closed by half arcs.
    e.line((cx + 20, cy - 3), (cx + 28, cy - 3), "OUTLINE")
    e.line((cx + 20, cy + 3), (cx + 28, cy + 3), "OUTLINE")
    e.arc((cx + 28, cy), 3, 270, 90, "OUTLINE")
    # Dimensions: a line with filled arrow heads and texts with special codes.
    e.line((0, -12), (w, -12), "DIM", colour=3)
    e.solid([(0, -12), (5, -10.5), (5, -13.5)], "DIM")
    e.solid([(w, -12), (w - 5, -10.5), (w - 5, -13.5)], "DIM")
    e.text((cx, -10), 4, "120%%p0.1", "DIM", h=1, v=0)
    e.text((cx + 14, cy + 22), 3.5, "%%c40 H7", "DIM")
    e.text((w + 6, cy), 3.5, "80", "DIM", rotation=90, h=1, v=2)
    e.text((cx - 40, cy + 30), 3, "4x %%c10", "DIM")
    e.text((cx + 22, cy - 12), 2.5, "R3", "DIM")
    e.line((r, h + 4), (r, h + 10), "DIM")
    e.text((r + 2, h + 6), 3, "45%%d chamfer 1x45%%d", "DIM")
    e.point_entity((cx, cy), "CENTER", colour=1)
    # Title in Japanese (code page 932): "flange plate, steel".
    e.text((0, -30), 6, "フランジ板 (鋼)".encode("cp932"), "TITLE")
    e.text((w, -30), 3, "scale 1:2", "TITLE", h=2, v=0)
    return e.write, (-10.0, -36.0, 0.0), (135.0, 96.0, 0.0), layers, b, e


def model3d():
    layers = [("0", 7, "CONTINUOUS"), ("TERRAIN", 3, "CONTINUOUS"),
              ("PYRAMID", 1, "CONTINUOUS")]
    b = Dxf("ANSI_1252")
    e = Dxf("ANSI_1252")
    n, size = 12, 5.0

    def height(i, j):
        x, y = i * size, j * size
        return 4.0 * math.sin(x / 14.0) * math.cos(y / 17.0) + 0.05 * x

    # Colour by mean height: blue, cyan, green, yellow, red.
    palette = [5, 4, 3, 2, 1]
    for i in range(n):
        for j in range(n):
            corners = [(i * size, j * size, height(i, j)),
                       ((i + 1) * size, j * size, height(i + 1, j)),
                       ((i + 1) * size, (j + 1) * size, height(i + 1, j + 1)),
                       (i * size, (j + 1) * size, height(i, j + 1))]
            mean = sum(c[2] for c in corners) / 4
            band = min(4, max(0, int((mean + 4.0) / 9.0 * 5)))
            if (i + j) % 5 == 0:
                # Some cells as two triangles, the diagonal edge invisible.
                e.face([corners[0], corners[1], corners[2], corners[2]], "TERRAIN",
                       flags=4, colour=palette[band])
                e.face([corners[0], corners[2], corners[3], corners[3]], "TERRAIN",
                       flags=1, colour=palette[band])
            else:
                e.face(corners, "TERRAIN", colour=palette[band])
    # A pyramid standing on the middle of the field.
    top = (30.0, 30.0, 18.0)
    base = [(22.0, 22.0, 4.0), (38.0, 22.0, 4.0), (38.0, 38.0, 4.0), (22.0, 38.0, 4.0)]
    for k in range(4):
        e.face([base[k], base[(k + 1) % 4], top, top], "PYRAMID")
    e.text((0, -4), 2.5, "terrain 60 x 60, heights -4 to 7", "0", colour=7)
    return e.write, (-3.0, -7.0, -4.0), (63.0, 63.0, 18.0), layers, b, e


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (("floorplan", floorplan), ("mechanical", mechanical),
                       ("model3d", model3d)):
        write, extmin, extmax, layers, blocks, entities = make()
        path = os.path.join(out_dir, name + ".dxf")
        size = write(path, extmin, extmax, layers, blocks, entities)
        print(f"{path}: {size} bytes")


if __name__ == "__main__":
    main()
