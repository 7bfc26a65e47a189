#!/usr/bin/python3
"""Writes the drawings nested_r12.dxf, nested_r2000.dxf and planes_r2000.dxf and, next to
each, the entities that ezdxf's own block explosion gives (<name>.expected).

Run by hand after a change (python3-ezdxf needed; with --expected only the expectations
are written again, from the drawings as they stand); the tests read only the files it
wrote. The nested drawings have a few layers, three blocks nested three deep with turns,
scales and a mirror at each level, and LINE, CIRCLE, ARC, TEXT and POLYLINE entities.
The planes drawing has entities mirrored in their own plane (extrusion 0, 0, -1) at the
top and inside mirrored INSERTs, a MINSERT grid, and an INSERT with attributes (one of
them invisible, which is not drawn).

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
import sys

import ezdxf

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


MIRRORED = {"extrusion": (0, 0, -1)}


def fill_planes(doc):
    flag = doc.blocks.new("FLAG", base_point=(0, 0))
    flag.add_line((0, 0), (0, 4))
    flag.add_arc((0, 0), 1, 0, 90)
    flag.add_circle((2, 3), 0.5, dxfattribs=MIRRORED)
    flag.add_arc((2, 3), 1, 30, 200, dxfattribs=MIRRORED)
    flag.add_attdef("NAME", (1, -1), dxfattribs={"height": 0.5})

    msp = doc.modelspace()
    msp.add_circle((20, 10), 5, dxfattribs=MIRRORED)
    msp.add_arc((20, 30), 5, 10, 100, dxfattribs=MIRRORED)
    msp.add_text("mirrored", dxfattribs={"insert": (10, 40), "height": 3, **MIRRORED})
    msp.add_polyline2d([(5, 60), (15, 62), (25, 60)], dxfattribs=MIRRORED)
    msp.add_blockref("FLAG", (30, 0), dxfattribs={"rotation": 30, **MIRRORED})
    msp.add_blockref("FLAG", (-30, 20), dxfattribs={"xscale": -1, **MIRRORED})
    grid = msp.add_blockref("FLAG", (40, -40), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    grid.grid(size=(3, 4), spacing=(8, 6))
    tagged = msp.add_blockref("FLAG", (60, 60), dxfattribs={"rotation": 90})
    tagged.add_attrib("NAME", "shown", (61, 59), dxfattribs={"height": 0.5})
    hidden = tagged.add_attrib("NAME", "hidden", (70, 70), dxfattribs={"height": 0.5})
    hidden.is_invisible = True


def hidden(doc, layer):
    """Whether entities on the layer are not drawn: it is off or frozen."""
    return layer in doc.layers and (doc.layers.get(layer).is_off() or
                                    doc.layers.get(layer).is_frozen())


def decompose(entities, doc, layer=None):
    """ezdxf's recursive explosion, with the attributes of an INSERT after its block's
    entities (where the reader puts them), the invisible ones left out, and the entities
    of hidden layers (an entity of a block on layer 0 takes the INSERT's) left out."""
    for entity in entities:
        own = entity.dxf.layer
        if own == "0" and layer is not None:
            own = layer
        if hidden(doc, own):
            continue
        if entity.dxftype() == "INSERT" and entity.mcount > 1:
            yield from decompose(entity.multi_insert(), doc, layer)
        elif entity.dxftype() == "INSERT":
            yield from decompose(entity.virtual_entities(), doc, own)
            yield from (a for a in entity.attribs if not a.is_invisible)
        else:
            yield entity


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
    for e in decompose(doc.modelspace(), doc):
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
        elif kind in ("TEXT", "ATTRIB"):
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
    # --expected: the expectations of the drawings as they stand, the drawings kept.
    keep = "--expected" in sys.argv[1:]
    for version, name, make in (("R12", "nested_r12", fill), ("R2000", "nested_r2000", fill),
                                ("R2000", "planes_r2000", fill_planes)):
        if not keep:
            doc = ezdxf.new(version)
            make(doc)
            doc.saveas(os.path.join(HERE, name + ".dxf"))
        # The expectation comes from the file as written, read back.
        written = ezdxf.readfile(os.path.join(HERE, name + ".dxf"))
        with open(os.path.join(HERE, name + ".expected"), "w", newline="\n") as out:
            out.write(expected(written))


if __name__ == "__main__":
    main()
