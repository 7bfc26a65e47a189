#!/usr/bin/python3
"""Writes the picture check's fixtures into a folder: small drawings, each made to show one
rule of what is drawn and in which colour, as a CAD program draws it.

    make_fixtures.py OUT_DIR

Written with ezdxf (python3-ezdxf), as a CAD program would write them. A new fixture is
one function below that fills a drawing (and may return header points to write), and its
name in FIXTURES.
"""
import os
import sys

import ezdxf


def frame(msp, layer="0"):
    """A box of 0..100 x 0..60 with a cross: something drawn around what a fixture shows."""
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True,
                       dxfattribs={"layer": layer})
    msp.add_line((0, 0), (100, 60), dxfattribs={"layer": layer})


def hidden_layers(doc):
    """Entities of off and frozen layers, and invisible ones (group 60), at top level and
    inside a block: hidden, and out of the view."""
    doc.layers.add("WALLS", color=1)
    doc.layers.add("OFF", color=3).off()
    doc.layers.add("FROZEN", color=4).freeze()
    msp = doc.modelspace()
    frame(msp, "WALLS")
    msp.add_circle((300, 300), 40, dxfattribs={"layer": "OFF"})
    msp.add_line((-200, -200), (-100, -50), dxfattribs={"layer": "FROZEN"})
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (10, 0))  # layer 0: the INSERT's
    door.add_arc((0, 0), 10, 0, 90)
    door.add_circle((5, 5), 2, dxfattribs={"layer": "FROZEN"})
    door.add_circle((-50, 5), 2, dxfattribs={"invisible": 1})
    msp.add_line((0, 0), (-300, 400), dxfattribs={"layer": "WALLS", "invisible": 1})
    msp.add_blockref("DOOR", (20, 20), dxfattribs={"layer": "WALLS"})
    msp.add_blockref("DOOR", (500, 500), dxfattribs={"layer": "OFF"})
    msp.add_blockref("DOOR", (-500, 200), dxfattribs={"layer": "FROZEN"})


def layer_zero_nesting(doc):
    """Entities on layer 0 three blocks deep take the layer of the outermost INSERT."""
    doc.layers.add("WALLS", color=5)
    doc.layers.add("DOORS", color=3)
    inner = doc.blocks.new("INNER")
    inner.add_circle((0, 0), 5)
    inner.add_line((-5, 0), (5, 0), dxfattribs={"layer": "DOORS"})
    middle = doc.blocks.new("MIDDLE")
    middle.add_blockref("INNER", (10, 0))
    middle.add_line((0, -5), (0, 5))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("MIDDLE", (10, 10))
    msp = doc.modelspace()
    frame(msp, "DOORS")
    msp.add_blockref("OUTER", (20, 20), dxfattribs={"layer": "WALLS"})
    msp.add_blockref("OUTER", (60, 20))


def paper_space(doc):
    """A title sheet in paper space beside the model: the model alone is drawn."""
    msp = doc.modelspace()
    frame(msp)
    sheet = doc.active_layout()
    sheet.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    sheet.add_line((300, 0), (300, 40))


def sheet_only(doc):
    """A drawing of paper space alone is drawn from its paper space."""
    sheet = doc.active_layout()
    sheet.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    sheet.add_circle((210, 150), 50, dxfattribs={"color": 1})


def true_colours(doc):
    """True colours of entities and of a layer win over the colour numbers."""
    doc.layers.add("TINTED", color=5).rgb = (200, 120, 40)
    msp = doc.modelspace()
    frame(msp, "TINTED")
    msp.add_circle((30, 30), 10, dxfattribs={"color": 1, "true_color": ezdxf.rgb2int((40, 160, 90))})
    msp.add_circle((70, 30), 10, dxfattribs={"layer": "TINTED"})


def long_names(doc):
    """Layer and block names of 255 characters."""
    layer = "L" * 254 + "a"
    block = "B" * 254 + "b"
    doc.layers.add(layer, color=6)
    doc.blocks.new(block).add_circle((0, 0), 10)
    msp = doc.modelspace()
    frame(msp, layer)
    msp.add_blockref(block, (50, 30), dxfattribs={"layer": layer})


def justified_text(doc):
    """Justified TEXTs are drawn from their alignment points; their first points lie far
    away and play no part."""
    msp = doc.modelspace()
    frame(msp)
    for x, halign in ((20, 1), (50, 2), (80, 4)):
        text = msp.add_text("Txt", dxfattribs={"height": 2.0, "insert": (-3000, -3000)})
        text.dxf.halign = halign
        text.dxf.align_point = (x, 30)


def header_extents(doc):
    """Header extents twice the drawing's size: the drawing is the view."""
    msp = doc.modelspace()
    frame(msp)
    return {"$EXTMIN": (-100, -60, 0), "$EXTMAX": (200, 120, 0)}


def set_header_points(path, points):
    """Writes the points into the header variables of the saved drawing (ezdxf writes its
    own extents when it saves)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    for i, line in enumerate(lines):
        point = points.get(line.strip())
        if point is None or lines[i - 1].strip() != "9":
            continue
        for k, value in enumerate(point):
            assert lines[i + 1 + 2 * k].strip() == str(10 * (k + 1))
            lines[i + 2 + 2 * k] = repr(float(value))
    open(path, "w", encoding="utf-8").write("\n".join(lines))


def palette(doc):
    """Colour numbers of the standard palette, among them the greys and pale shades."""
    msp = doc.modelspace()
    frame(msp)
    numbers = [8, 9, 12, 30, 31, 41, 121, 171, 250, 251, 252, 253, 254, 255]
    for i, n in enumerate(numbers):
        x = 5 + 90 * i / (len(numbers) - 1)
        msp.add_lwpolyline([(x, 5), (x + 4, 5), (x + 4, 40), (x, 40)], close=True,
                           dxfattribs={"color": n})
        msp.add_line((x + 2, 5), (x + 2, 40), dxfattribs={"color": n})


def byblock_top_level(doc):
    """BYBLOCK outside a block is colour 7 and the continuous line type."""
    doc.layers.add("RED", color=1)
    msp = doc.modelspace()
    frame(msp, "RED")
    for i in range(5):
        msp.add_arc((20 + 15 * i, 30), 6, 0, 180, dxfattribs={"layer": "RED", "color": 0,
                                                               "linetype": "BYBLOCK"})


def dimension_and_rays(doc):
    """A DIMENSION's block takes the DIMENSION's layer and colour for its BYBLOCK lines, as
    an INSERT's does; a RAY and an XLINE run across the drawing and widen nothing."""
    doc.layers.add("DIMS", color=1)
    doc.layers.add("GUIDES", color=3)
    msp = doc.modelspace()
    frame(msp)
    dim = msp.add_linear_dim(base=(20, 50), p1=(20, 10), p2=(80, 10),
                             dxfattribs={"layer": "DIMS"})
    dim.render()
    msp.add_ray((10, 5), (1, 1), dxfattribs={"layer": "GUIDES"})
    msp.add_xline((50, 30), (1, -0.5), dxfattribs={"layer": "GUIDES"})


FIXTURES = [hidden_layers, layer_zero_nesting, paper_space, sheet_only, true_colours,
            long_names, justified_text, header_extents, palette, byblock_top_level,
            dimension_and_rays]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for make in FIXTURES:
        doc = ezdxf.new("R2010")
        header = make(doc)
        path = os.path.join(out, make.__name__ + ".dxf")
        doc.saveas(path)
        if header:
            set_header_points(path, header)


if __name__ == "__main__":
    main()
