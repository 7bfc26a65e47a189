#!/usr/bin/python3
"""Writes the drawings nested_r12.dxf and nested_r2000.dxf and, next to each, the
entities that ezdxf's own block explosion gives (<name>.expected).

Run by hand after a change (python3-ezdxf needed); the tests read only the files it
wrote. Each drawing has a few layers, three blocks nested three deep with turns, scales
and a mirror at each level, and LINE, CIRCLE, ARC, TEXT and POLYLINE entities.

Expected-values format, one line per item, numbers with 9 decimals:
  LAYER name colour linetype
  COUNT n
  LINE x1 y1 x2 y2
  CIRCLE cx cy r
  ARC cx cy r sx sy ex ey mx my   (start, end and middle point, in the drawing's plane)
  TEXT x y
  POLYLINE n x1 y1 ... xn yn
"""
import math
import os

import ezdxf
from ezdxf.disassemble import recursive_decompose

HERE = os.path.dirname(os.path.abspath(__file__))


def fill(doc):
    doc.layers.add("WALLS", color=1, linetype="DASHED")
    doc.layers.add("DOORS", color=3, linetype="CENTER")
    doc.layers.add("HIDDEN", color=5)
    doc.layers.get("HIDDEN").off()

    leaf = doc.blocks.new("LEAF", base_point=(1, 0))
    leaf.add_line((0, 0), (2, 0), dxfattribs={"layer": "WALLS"})
    leaf.add_circle((1, 1), 0.5, dxfattribs={"layer": "DOORS"})
    leaf.add_arc((0, 0), 1, 10, 100)
    leaf.add_text("leaf", dxfattribs={"insert": (0.5, 0.5), "height": 0.3})
    leaf.add_polyline2d([(0, 0), (1, 2), (2, 0)], dxfattribs={"layer": "WALLS"})

    branch = doc.blocks.new("BRANCH", base_point=(0, 0))
    branch.add_blockref("LEAF", (5, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    branch.add_blockref("LEAF", (-3, 2), dxfattribs={"xscale": -1})
    branch.add_line((0, 0), (0, 4), dxfattribs={"layer": "HIDDEN"})

    tree = doc.blocks.new("TREE", base_point=(2, 2))
    tree.add_blockref("BRANCH", (10, 0),
                      dxfattribs={"rotation": 90, "xscale": 0.5, "yscale": 0.5})
    tree.add_circle((2, 2), 3)
    tree.add_blockref("LEAF", (0, 6), dxfattribs={"rotation": 200, "xscale": -1.5,
                                                  "yscale": 1.5})

    msp = doc.modelspace()
    msp.add_line((-50, -50), (50, 50))
    msp.add_blockref("TREE", (100, 50), dxfattribs={"rotation": -45, "xscale": 1.5,
                                                    "yscale": 1.5})
    msp.add_blockref("BRANCH", (0, -20), dxfattribs={"rotation": 180})
    msp.add_blockref("LEAF", (-10, -10), dxfattribs={"xscale": -1, "yscale": 1})
    msp.add_arc((0, 0), 4, 300, 45)


def num(v):
    text = f"{v:.9f}"
    return "0.000000000" if text == "-0.000000000" else text


def arc_points(arc):
    ocs = arc.ocs()
    c = arc.dxf.center
    r = arc.dxf.radius
    a0 = arc.dxf.start_angle
    a1 = arc.dxf.end_angle
    span = (a1 - a0) % 360.0
    points = []
    for a in (a0, a1, a0 + span / 2):
        t = math.radians(a)
        p = ezdxf.math.Vec3(c.x + r * math.cos(t), c.y + r * math.sin(t), c.z)
        points.append(ocs.to_wcs(p))
    return ocs.to_wcs(c), r, [ezdxf.math.Vec3(p) for p in points]


def expected(doc):
    lines = []
    for layer in doc.layers:
        lines.append(f"LAYER {layer.dxf.name} {layer.dxf.color} {layer.dxf.linetype}")
    items = []
    for e in recursive_decompose(doc.modelspace()):
        kind = e.dxftype()
        if kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            items.append(f"LINE {num(s.x)} {num(s.y)} {num(t.x)} {num(t.y)}")
        elif kind == "CIRCLE":
            c = e.ocs().to_wcs(e.dxf.center)
            items.append(f"CIRCLE {num(c.x)} {num(c.y)} {num(e.dxf.radius)}")
        elif kind == "ARC":
            c, r, (s, t, m) = arc_points(e)
            items.append(f"ARC {num(c.x)} {num(c.y)} {num(r)} " +
                         " ".join(num(v) for p in (s, t, m) for v in (p.x, p.y)))
        elif kind == "TEXT":
            p = e.ocs().to_wcs(e.dxf.insert)
            items.append(f"TEXT {num(p.x)} {num(p.y)}")
        elif kind == "POLYLINE":
            # The vertices of a 2D polyline lie in its own plane: turned into the drawing's.
            ocs = e.ocs()
            points = [ocs.to_wcs(v.dxf.location) for v in e.vertices]
            items.append(f"POLYLINE {len(points)} " +
                         " ".join(f"{num(p.x)} {num(p.y)}" for p in points))
        else:
            raise RuntimeError(f"unexpected entity {kind}")
    lines.append(f"COUNT {len(items)}")
    return "\n".join(lines + items) + "\n"


def main():
    for version, name in (("R12", "nested_r12"), ("R2000", "nested_r2000")):
        doc = ezdxf.new(version)
        fill(doc)
        doc.saveas(os.path.join(HERE, name + ".dxf"))
        # The expectation comes from the file as written, read back.
        written = ezdxf.readfile(os.path.join(HERE, name + ".dxf"))
        with open(os.path.join(HERE, name + ".expected"), "w", newline="\n") as out:
            out.write(expected(written))


if __name__ == "__main__":
    main()
