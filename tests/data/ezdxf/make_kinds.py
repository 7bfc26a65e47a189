#!/usr/bin/python3
"""Writes kinds_r2018.dxf, a drawing of the entity kinds that the image draws with the
records of other kinds (ATTDEF, polyface and polygon meshes, MESH, MLINE, MULTILEADER,
IMAGE, WIPEOUT, TRACE, HELIX, MTEXT in columns), and next to it what ezdxf makes of each
(kinds_r2018.expected), the records the reader must give, in order.

Run by hand after a change (python3-ezdxf needed); the tests read only the files it wrote.

Expected-values format, one line per record, numbers with 9 decimals:
  TEXT x y text            a TEXT record drawn from (x, y) (its second point)
  FACE n x1 y1 ... xn yn   a 3DFACE of n corners
  SOLID n x1 y1 ...        a SOLID
  POLYLINE n x1 y1 ...     a polyline through the points
  CLOSED n x1 y1 ...       a closed one
  CURVE n x1 y1 ...        a curve: its points lie within 1/500 of its size of this one
  TEXT_LINE k text         line k of a text laid out as an MTEXT
  ARROW 1 x y              an arrow head's tip
  LEADER n x1 y1 ...       a leader line from its arrow's tip (the record starts at the
                           arrow's base, along the first segment)
  COLUMN x word            the line of an MTEXT column that begins with `word` stands at x
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec2, Vec3
from ezdxf.render import mleader as mleader_render
from ezdxf.render.forms import cube

HERE = os.path.dirname(os.path.abspath(__file__))


def num(v):
    text = f"{v:.9f}"
    return "0.000000000" if text == "-0.000000000" else text


def points(kind, pts):
    return f"{kind} {len(pts)} " + " ".join(f"{num(p[0])} {num(p[1])}" for p in pts)


def fill(doc):
    msp = doc.modelspace()
    msp.add_attdef("DOOR_NO", (1, 1), dxfattribs={"height": 0.5, "text": "D-1"})

    face = msp.add_polyface()
    c = cube().scale_uniform(2).translate(10, 0, 0)
    face.append_faces([[c.vertices[i] for i in f] for f in c.faces])

    mesh3 = msp.add_polymesh((3, 4))
    for m in range(3):
        for n in range(4):
            mesh3.set_mesh_vertex((m, n), (20 + n, m, 0.25 * m * n))

    pyramid = msp.add_mesh()
    with pyramid.edit_data() as data:
        data.vertices = [(30, 0, 0), (32, 0, 0), (32, 2, 0), (30, 2, 0), (31, 1, 2)]
        data.faces = [(0, 1, 2, 3), (0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4)]

    msp.add_mline([(40, 0), (50, 0), (50, 10)], dxfattribs={"scale_factor": 2})

    ml = msp.add_multileader_mtext("Standard")
    ml.set_content("ONE\\PTWO", char_height=0.5)
    ml.add_leader_line(mleader_render.ConnectionSide.left, [Vec2(55, -5), Vec2(58, -2)])
    ml.build(insert=Vec2(60, 0))

    image_def = doc.add_image_def(filename="picture.png", size_in_pixel=(64, 32))
    msp.add_image(image_def, insert=(70, 0), size_in_units=(4, 2), rotation=30)
    msp.add_wipeout([(80, 0), (84, 0), (82, 3)])
    msp.add_trace([(90, 0), (92, 0), (90, 1), (92, 1)])
    msp.add_helix(radius=2, pitch=1, turns=2, dxfattribs={"axis_base_point": (100, 0, 0)})
    msp.add_mtext_static_columns(["first column", "second one"], width=5, gutter_width=1,
                                 height=3, dxfattribs={"insert": (110, 10), "char_height": 1})


def expected_of(e):
    kind = e.dxftype()
    if kind == "ATTDEF":
        p = e.dxf.insert
        return [f"TEXT {num(p.x)} {num(p.y)} {e.dxf.tag}"]
    if kind == "POLYLINE" and e.is_poly_face_mesh:
        # A face: its vertices, then its face record.
        return [points("FACE", [v.dxf.location for v in f[:-1]]) for f in e.faces()]
    if kind == "POLYLINE":  # a polygon mesh: its cells, each from (m, n) round to (m + 1, n)
        rows, columns = e.dxf.m_count, e.dxf.n_count
        at = e.get_mesh_vertex
        return [points("FACE", [at((m, n)).dxf.location, at((m, n + 1)).dxf.location,
                                at((m + 1, n + 1)).dxf.location, at((m + 1, n)).dxf.location])
                for m in range(rows - 1) for n in range(columns - 1)]
    if kind == "MESH":
        return [points("FACE", [e.vertices[i] for i in f]) for f in e.faces]
    if kind == "MLINE":
        # One polyline an element: the ends of its segments.
        lines = [v for v in e.virtual_entities() if v.dxftype() == "LINE"]
        elements = len(e.style.elements)
        out = []
        for k in range(elements):
            mine = lines[k::elements]
            out.append(points("POLYLINE", [mine[0].dxf.start] + [line.dxf.end for line in mine]))
        return out
    if kind == "MULTILEADER":
        engine = mleader_render.RenderEngine(e, e.doc)
        out = []
        for v in engine.run():
            if v.dxftype() == "MTEXT":
                for k, text in enumerate(v.plain_text().split("\n")):
                    out.append(f"TEXT_LINE {k} {text}")
        # The arrow and the line: its first point the arrow's tip.
        for leader in e.context.leaders:
            for line in leader.lines:
                vertices = engine.leader_vertices(leader, line.vertices, engine.has_dogleg)
                out.append(points("ARROW", vertices[:1]))
                out.append(points("LEADER", vertices))
        return out
    if kind in ("IMAGE", "WIPEOUT"):
        path = [Vec3(p) for p in e.boundary_path_wcs()]
        return [points("CLOSED", path[:-1])]
    if kind == "TRACE":
        return [points("SOLID", [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3])]
    if kind == "HELIX":
        return [points("CURVE", list(e.construction_tool().flattening(0.001)))]
    if kind == "MTEXT":
        # Each column's content (split at \\N) begins where the column stands.
        columns = e.columns
        step = columns.width + columns.gutter_width
        x = e.dxf.insert.x
        return [f"COLUMN {num(x + k * step)} {part.split()[0]}"
                for k, part in enumerate(e.text.split("\\N"))]
    raise RuntimeError(f"unexpected entity {kind}")


def expected(doc):
    lines = []
    for e in doc.modelspace():
        lines.extend(expected_of(e))
    return "\n".join(lines) + "\n"


def main():
    keep = "--expected" in sys.argv[1:]
    path = os.path.join(HERE, "kinds_r2018.dxf")
    if not keep:
        doc = ezdxf.new("R2018")
        fill(doc)
        doc.saveas(path)
    written = ezdxf.readfile(path)
    with open(os.path.join(HERE, "kinds_r2018.expected"), "w", newline="\n") as out:
        out.write(expected(written))


if __name__ == "__main__":
    main()
