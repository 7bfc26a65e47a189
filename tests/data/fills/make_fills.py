#!/usr/bin/python3
"""Writes fills_r2000.dxf with ezdxf: a solid HATCH whose one edge path holds several
contours, wide polylines and LEADERs with arrows, to load and to look at beside ezdxf's
drawing; and next to it what ezdxf draws of them (fills_r2000.expected).

Run by hand after a change (python3-ezdxf needed); the tests read only the file it wrote.
  - a solid HATCH of one edge path: a square with a square hole in it, a square beside it
    and a circle of two arcs beside that;
  - an LWPOLYLINE of constant width 1 (group 43) with a bulge, one tapered from 0 to 3 and
    back, a closed POLYLINE whose default widths (0.8) its vertices take, and a POLYLINE
    tapered along a half circle;
  - LEADERs: one with the arrow of its dimension style (DIMASZ 2.5), one whose own DSTYLE
    override sets DIMASZ 4, one in a block scaled by 1.5 and one without an arrow head
    (group 71 = 0).

Expected-values format, one line per item, numbers with 9 decimals:
  CONTOUR n x1 y1 ... xn yn   a contour of the HATCH, as ezdxf's path of it splits and
                              flattens it (within 0.0005)
  BAND k n x1 y1 ... xn yn    a polygon that ezdxf's drawing add-on fills for the k-th
                              wide polyline (from 0, in file order; several for one with
                              bulges), arcs in 1024 pieces a turn
  ARROW x1 y1 x2 y2 x3 y3     the arrow head of a LEADER, as ezdxf draws it; in a block,
                              placed as its INSERT places the block (ezdxf's own explosion
                              leaves the arrow's size as it was)
"""
import os

import ezdxf
from ezdxf import path as ezpath
from ezdxf.math import Matrix44
from ezdxf.render import TraceBuilder

HERE = os.path.dirname(os.path.abspath(__file__))


def square(edges, x0, y0, x1, y1, clockwise=False):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    if clockwise:
        corners.reverse()
    for k in range(4):
        edges.add_line(corners[k], corners[(k + 1) % 4])


def fill(doc):
    msp = doc.modelspace()
    hatch = msp.add_hatch(color=1)
    edges = hatch.paths.add_edge_path()
    square(edges, 0, 0, 10, 10)
    square(edges, 3, 3, 7, 7, clockwise=True)
    square(edges, 12, 0, 22, 10)
    edges.add_arc((29, 5), 5, 0, 180)
    edges.add_arc((29, 5), 5, 180, 360)

    msp.add_lwpolyline([(0, 20, 0, 0, 0.5), (10, 20, 0, 0, 0), (15, 25, 0, 0, 0)],
                       format="xyseb", dxfattribs={"const_width": 1, "color": 3})
    msp.add_lwpolyline([(20, 20, 0, 3, 0), (26, 20, 3, 0, 0), (32, 20, 0, 0, 0)],
                       format="xyseb", dxfattribs={"color": 5})
    ring = msp.add_polyline2d([(40, 20), (48, 20), (48, 28), (40, 28)], close=True,
                              dxfattribs={"default_start_width": 0.8,
                                          "default_end_width": 0.8, "color": 6})
    for v in ring.vertices:
        v.dxf.discard("start_width")
        v.dxf.discard("end_width")
    msp.add_polyline2d([(0, 35, 0.2, 2.0, 1.0), (10, 35, 0, 0, 0)], format="xyseb",
                       dxfattribs={"color": 2})

    big = doc.dimstyles.new("BIG")
    big.dxf.dimasz = 2.5
    msp.add_leader([(20, 40), (28, 46), (34, 46)], dimstyle="BIG", dxfattribs={"color": 1})
    msp.add_leader([(40, 40), (48, 46), (54, 46)], dimstyle="BIG", override={"dimasz": 4})
    block = doc.blocks.new("POINTER")
    block.add_leader([(0, 0), (4, 3), (7, 3)], dimstyle="BIG")
    msp.add_blockref("POINTER", (20, 55), dxfattribs={"xscale": 1.5, "yscale": 1.5})
    msp.add_leader([(40, 55), (48, 61)], dxfattribs={"has_arrowhead": 0})


def num(v):
    text = f"{v:.9f}"
    return "0.000000000" if text == "-0.000000000" else text


def points(vertices):
    vertices = list(vertices)
    return f"{len(vertices)} " + " ".join(f"{num(v.x)} {num(v.y)}" for v in vertices)


def arrows(doc, entities, matrix):
    for entity in entities:
        if entity.dxftype() == "INSERT":
            inner = entity.matrix44() @ matrix
            yield from arrows(doc, doc.blocks.get(entity.dxf.name), inner)
        elif entity.dxftype() == "LEADER":
            for part in entity.virtual_entities():
                if part.dxftype() == "SOLID":
                    corners = [part.dxf.vtx0, part.dxf.vtx1, part.dxf.vtx2]
                    yield [matrix.transform(c) for c in corners]


def expected(doc):
    items = []
    msp = doc.modelspace()
    for hatch in msp.query("HATCH"):
        for whole in ezpath.from_hatch(hatch):
            for contour in whole.sub_paths():
                items.append(f"CONTOUR {points(contour.flattening(0.0005))}")
    wide = [e for e in msp.query("LWPOLYLINE POLYLINE") if e.has_width]
    for k, polyline in enumerate(wide):
        for polygon in TraceBuilder.from_polyline(polyline, segments=1024).polygons():
            if len(polygon) < 3:  # a trace of one station after an arc
                continue
            items.append(f"BAND {k} {points(polygon)}")
    for corners in arrows(doc, msp, Matrix44()):
        items.append("ARROW " + " ".join(f"{num(c.x)} {num(c.y)}" for c in corners))
    return "\n".join(items) + "\n"


def main():
    doc = ezdxf.new("R2000")
    fill(doc)
    path = os.path.join(HERE, "fills_r2000.dxf")
    doc.saveas(path)
    written = ezdxf.readfile(path)
    with open(os.path.join(HERE, "fills_r2000.expected"), "w", newline="\n") as out:
        out.write(expected(written))


if __name__ == "__main__":
    main()
