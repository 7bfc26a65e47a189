#!/usr/bin/python3
"""Writes patterns_r2000.dxf, HATCHes with pattern fills, and next to it the pattern lines
that ezdxf's own hatching gives for them (patterns_r2000.expected).

Run by hand after a change (python3-ezdxf needed); the tests read only the files it
wrote. The boundaries are polygons, so that both sides clip to the same edges:
  - ANSI31 (the predefined pattern, at ezdxf's ISO scale) in a rectangle with a
    pentagonal hole;
  - a pattern of two families, whole lines at 0 degrees and dash, gap, dot, gap at 90
    degrees, in a square with an octagonal hole and a triangular island in the hole,
    turned by 30 degrees and scaled by 1.5 as the HATCH says;
  - the same two families in a square placed by a turned and scaled INSERT.

Expected-values format, one line per item, numbers with 9 decimals:
  COUNT n
  PIECE x1 y1 x2 y2   (a dash; a dot has x1 = x2 and y1 = y2)
"""
import math
import os

import ezdxf
from ezdxf.render import hatching

HERE = os.path.dirname(os.path.abspath(__file__))

TWO_FAMILIES = [
    [0.0, (0.0, 1.0), (0.0, 4.0), []],
    [90.0, (0.5, 0.3), (-4.0, 0.0), [3.0, -1.5, 0.0, -1.5]],
]


def polygon(cx, cy, r, n, turn=0.0):
    return [(cx + r * math.cos(math.radians(turn + 360.0 * k / n)),
             cy + r * math.sin(math.radians(turn + 360.0 * k / n))) for k in range(n)]


def fill(doc):
    msp = doc.modelspace()
    ansi = msp.add_hatch()
    ansi.set_pattern_fill("ANSI31", color=1, style=0)
    ansi.paths.add_polyline_path([(0, 0), (50, 0), (50, 30), (0, 30)], flags=1)
    ansi.paths.add_polyline_path(polygon(25, 15, 9, 5, 10), flags=0)

    two = msp.add_hatch()
    two.set_pattern_fill("TWO", color=3, style=0, definition=TWO_FAMILIES, angle=30, scale=1.5)
    two.paths.add_polyline_path([(60, 0), (160, 0), (160, 100), (60, 100)], flags=1)
    two.paths.add_polyline_path(polygon(110, 50, 35, 8, 5), flags=16)
    two.paths.add_polyline_path([(98, 38), (124, 41), (107, 63)], flags=0)

    block = doc.blocks.new("PATTERNED")
    inner = block.add_hatch()
    inner.set_pattern_fill("TWO", color=5, style=0, definition=TWO_FAMILIES)
    inner.paths.add_polyline_path([(0, 0), (30, 0), (30, 20), (0, 20)], flags=1)
    msp.add_blockref("PATTERNED", (0, 60),
                     dxfattribs={"rotation": 20, "xscale": 0.8, "yscale": 0.8})


def num(v):
    text = f"{v:.9f}"
    return "0.000000000" if text == "-0.000000000" else text


def pieces(doc, entities, matrix):
    """The pattern lines of every HATCH, those of a block's placed as its INSERT places the
    block, pattern and all (ezdxf's own explosion leaves a pattern as it was)."""
    for entity in entities:
        if entity.dxftype() == "INSERT":
            inner = entity.matrix44() @ matrix
            yield from pieces(doc, doc.blocks.get(entity.dxf.name), inner)
        elif entity.dxftype() == "HATCH":
            for start, end in hatching.hatch_entity(entity):
                yield matrix.transform(start), matrix.transform(end)


def expected(doc):
    items = []
    for start, end in pieces(doc, doc.modelspace(), ezdxf.math.Matrix44()):
        items.append(f"PIECE {num(start.x)} {num(start.y)} {num(end.x)} {num(end.y)}")
    return "\n".join([f"COUNT {len(items)}"] + items) + "\n"


def main():
    doc = ezdxf.new("R2000")
    fill(doc)
    path = os.path.join(HERE, "patterns_r2000.dxf")
    doc.saveas(path)
    written = ezdxf.readfile(path)
    with open(os.path.join(HERE, "patterns_r2000.expected"), "w", newline="\n") as out:
        out.write(expected(written))


if __name__ == "__main__":
    main()
