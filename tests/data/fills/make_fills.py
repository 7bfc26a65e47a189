#!/usr/bin/python3
"""Writes fills_r2000.dxf with ezdxf: a solid HATCH whose one edge path holds several
contours, wide polylines and LEADERs with arrows, to load and to look at beside ezdxf's
drawing.

Run by hand after a change (python3-ezdxf needed); the tests read only the file it wrote.
  - a solid HATCH of one edge path: a square with a square hole in it, a square beside it
    and a circle of two arcs beside that;
  - an LWPOLYLINE of constant width 1 (group 43) with a bulge, one tapered from 0 to 3 and
    back, a closed POLYLINE whose default widths (0.8) its vertices take, and a POLYLINE
    tapered along a half circle;
  - LEADERs: one with the arrow of its dimension style (DIMASZ 2.5), one whose own DSTYLE
    override sets DIMASZ 4, one in a block scaled by 1.5 and one without an arrow head
    (group 71 = 0).
"""
import os

import ezdxf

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


def main():
    doc = ezdxf.new("R2000")
    fill(doc)
    doc.saveas(os.path.join(HERE, "fills_r2000.dxf"))


if __name__ == "__main__":
    main()
