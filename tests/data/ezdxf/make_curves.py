#!/usr/bin/python3
"""Writes curves_r2000.dxf and, next to it, the curves that ezdxf draws of it
(curves_r2000.expected): LWPOLYLINEs with bulges, ELLIPSEs and elliptic arcs, SPLINEs
(rational, closed periodic, a closed chain of Bezier pieces, fit points only with and
without end tangents) and HATCH boundary paths, at top level and in a block inserted
turned, scaled and mirrored.

Run by hand after a change (python3-ezdxf needed); the tests read only the files it
wrote. Expected-values format, one line per polyline record the reader makes, in file
order, numbers with 9 decimals:
  CURVE tolerance n x1 y1 ... xn yn   points on the curve, evaluated by ezdxf's exact
                                      construction tools, 100 to a piece; the tolerance
                                      the flattening rule allows for it (a spline through
                                      fit points: ezdxf's control points from them, as
                                      CAD programs build them)
"""
import math
import os

import ezdxf
from ezdxf.disassemble import recursive_decompose
from ezdxf.entities.boundary_paths import BoundaryPathType, EdgeType
from ezdxf.math import BoundingBox, Vec2, Vec3, bulge_to_arc

HERE = os.path.dirname(os.path.abspath(__file__))


def fill(doc):
    parts = doc.blocks.new("PARTS", base_point=(1, 1))
    parts.add_lwpolyline([(0, 0, 0, 0, 0.4), (6, 0, 0, 0, -1), (6, 4, 0, 0, 0), (0, 4)],
                         format="xyseb", close=True)
    parts.add_ellipse((3, 8), major_axis=(2, 1), ratio=0.5, start_param=0.5, end_param=4)
    s = parts.add_spline()
    s.set_open_rational([(0, 10, 0), (2, 14, 0), (5, 9, 0), (7, 13, 0)], [1, 3, 0.5, 1],
                        degree=3)
    parts.add_spline(fit_points=[(0, 16, 0), (3, 19, 0), (6, 15, 0), (9, 18, 0), (12, 16, 0)])

    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0), (10, 5)], format="xyseb")
    msp.add_ellipse((20, 0), major_axis=(0, 6), ratio=0.3)
    msp.add_ellipse((30, 0), major_axis=(4, -3), ratio=0.6, start_param=5, end_param=1)
    s = msp.add_spline()
    s.set_closed([(40, 0, 0), (50, 0, 0), (50, 10, 0), (40, 10, 0), (45, 5, 0)], degree=3)
    msp.add_spline(fit_points=[(60, 0, 0), (65, 8, 0), (72, 2, 0), (80, 9, 0)])
    # Fit points with end tangents (ezdxf draws them only when both are given); a long
    # wave of uneven steps; three points.
    s = msp.add_spline(fit_points=[(60, 20, 0), (64, 26, 0), (70, 24, 0), (78, 30, 0)])
    s.dxf.start_tangent = (0, 1, 0)
    s.dxf.end_tangent = (1, -1, 0)
    msp.add_spline(fit_points=[(60 + 3 * k + (k % 3), 40 + 4 * math.sin(k * 0.9), 0)
                               for k in range(14)])
    msp.add_spline(fit_points=[(90, 0, 0), (95, 10, 0), (100, 0, 0)])
    # A closed chain of Bezier pieces: a straight base and one arch, the inner knots of
    # full multiplicity (a program that writes its curves as Bezier pieces does so).
    s = msp.add_spline()
    s.dxf.degree = 3
    s.dxf.flags = 1 | 8
    s.control_points = [(90, 20, 0), (93.333, 20, 0), (96.667, 20, 0), (100, 20, 0),
                        (100, 31.333, 0), (90, 31.333, 0), (90, 20, 0)]
    s.knots = [0, 0, 0, 0, 10, 10, 10, 45.367, 45.367, 45.367, 45.367]
    h = msp.add_hatch()
    h.set_pattern_fill("ANSI31")
    h.pattern.clear()  # a pattern fill without line families is drawn as its paths
    edges = h.paths.add_edge_path()
    edges.add_line((0, 20), (10, 20))
    edges.add_arc((10, 25), radius=5, start_angle=270, end_angle=90, ccw=True)
    edges.add_ellipse((5, 30), major_axis=(5, 0), ratio=0.4, start_angle=0, end_angle=180,
                      ccw=False)
    edges.add_line((0, 30), (0, 20))
    h.paths.add_polyline_path([(20, 20, 0.5), (30, 20, 0), (30, 30, -0.3), (20, 30, 0)],
                              is_closed=True)
    msp.add_blockref("PARTS", (100, 0), dxfattribs={"rotation": 30, "xscale": 2,
                                                    "yscale": 2})
    msp.add_blockref("PARTS", (130, 0), dxfattribs={"rotation": -60, "xscale": -1.5,
                                                    "yscale": 1.5})


def num(v):
    text = f"{v:.9f}"
    return "0.000000000" if text == "-0.000000000" else text


def tolerance_of(points):
    box = BoundingBox(points)
    return (box.extmax - box.extmin).vec2.magnitude / 2000.0


def curve_line(points, tolerance):
    return f"CURVE {num(tolerance)} {len(points)} " + " ".join(
        f"{num(p.x)} {num(p.y)}" for p in points)


STEPS = 100  # points per curve piece, each exactly on the curve


def arc_points(center, radius, start, end):
    """Points of the arc from `start` to `end` degrees, counter-clockwise."""
    span = (end - start) % 360.0 or 360.0
    return [Vec3(center.x + radius * math.cos(math.radians(start + span * k / STEPS)),
                 center.y + radius * math.sin(math.radians(start + span * k / STEPS)), 0)
            for k in range(STEPS + 1)]


def bulge_points(p, q, bulge):
    if bulge == 0:
        return [Vec3(p), Vec3(q)]
    center, start, end, radius = bulge_to_arc(p, q, bulge)
    return arc_points(center, radius, math.degrees(start), math.degrees(end))


def spline_points(tool):
    """STEPS points to each knot span, so that a corner at a knot is one of them."""
    knots = tool.knots()
    spans = sorted(set(knots[tool.degree:tool.count + 1]))
    points = [tool.point(spans[0])]
    for t0, t1 in zip(spans, spans[1:]):
        points += [tool.point(t0 + (t1 - t0) * k / STEPS) for k in range(1, STEPS + 1)]
    return points


def ellipse_points(tool):
    t0, t1 = tool.start_param, tool.end_param
    span = (t1 - t0) % math.tau or math.tau
    return list(tool.vertices([t0 + span * k / STEPS for k in range(STEPS + 1)]))


def polyline_points(vertices, closed):
    """vertices: (x, y, bulge); the arcs as points, in the drawing's plane."""
    points = []
    count = len(vertices) if closed else len(vertices) - 1
    for k in range(count):
        x, y, b = vertices[k]
        nx, ny, _ = vertices[(k + 1) % len(vertices)]
        points += bulge_points(Vec2(x, y), Vec2(nx, ny), b)
    return points


def hatch_paths(hatch):
    for path in hatch.paths:
        if path.type == BoundaryPathType.POLYLINE:
            yield polyline_points([tuple(v)[:2] + (v[-1],) for v in path.vertices], True)
            continue
        points = []
        for edge in path.edges:
            if edge.type == EdgeType.LINE:
                points += [Vec3(edge.start), Vec3(edge.end)]
            elif edge.type == EdgeType.ARC:
                points += arc_points(Vec3(edge.center), edge.radius, edge.start_angle,
                                     edge.end_angle)
            elif edge.type == EdgeType.ELLIPSE:
                points += ellipse_points(edge.construction_tool())
            elif edge.type == EdgeType.SPLINE:
                points += spline_points(edge.construction_tool())
        yield points


def expected(doc):
    items = []
    for e in recursive_decompose(doc.modelspace()):
        kind = e.dxftype()
        if kind == "HATCH":
            for points in hatch_paths(e):
                items.append(curve_line(points, tolerance_of(points)))
        elif kind == "LWPOLYLINE":
            # Each arc has its own tolerance: the test takes the smallest it can (0 here).
            ocs = e.ocs()
            points = [ocs.to_wcs(p) for p in
                      polyline_points(list(e.get_points("xyb")), e.closed)]
            items.append(curve_line(points, 0.0))
        elif kind == "ELLIPSE":
            points = ellipse_points(e.construction_tool())
            items.append(curve_line(points, tolerance_of(points)))
        elif kind == "SPLINE":
            # A spline's tolerance comes from the box of its control points, or of its fit
            # points when it has none.
            box = list(e.control_points) if e.control_point_count() > 0 else list(e.fit_points)
            items.append(curve_line(spline_points(e.construction_tool()), tolerance_of(box)))
        else:
            raise RuntimeError(f"unexpected entity {kind}")
    return "\n".join(items) + "\n"


def main():
    doc = ezdxf.new("R2000")
    fill(doc)
    doc.saveas(os.path.join(HERE, "curves_r2000.dxf"))
    written = ezdxf.readfile(os.path.join(HERE, "curves_r2000.dxf"))
    with open(os.path.join(HERE, "curves_r2000.expected"), "w", newline="\n") as out:
        out.write(expected(written))


if __name__ == "__main__":
    main()
