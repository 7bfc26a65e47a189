#!/usr/bin/python3
"""The picture check: GvzDxf's picture of each drawing against the picture that ezdxf's
drawing add-on makes of its model space.

    picture_check.py [--gvzdxf PATH] [--size WxH] [--jobs N] [--out FILE] [--keep DIR]
                     [--require-all] DRAWING|DIRECTORY...

Both pictures show the same window of the drawing, GvzDxf's view (its extents fitted into
--size, 800x600 by default), rasterised with their background left out, so that the ink
is what is drawn. Texts are left out of the ink (the fonts differ), line types and line
weights too (every line solid and one pixel wide). A drawing comes out right when nearly
all ink of each picture lies within two pixels of ink of the other, the ink they share has
the same colour (colour 7 is black or white by the page, so black and white match), and
GvzDxf's view is the box of what ezdxf draws (texts included), each edge within 5 % of
the box's longer side; since a text's size is an estimate, an edge may lie anywhere between
that box and the box of what ezdxf draws without its texts (25 % for a drawing of texts
alone). Where ezdxf 0.18 draws otherwise than a CAD program shows the model space, its
drawing is set right (ezdxf_picture says how).

One line per drawing (on stdout, and into --out), then the summary line. --keep writes
both pictures and a picture of their differences (red: only GvzDxf's ink; blue: only
ezdxf's; black: ink within two pixels of the other's) for each drawing. --require-all
exits 1 unless every drawing came out right.

Needs /usr/bin/python3 with python3-ezdxf, python3-matplotlib and python3-numpy, and
rsvg-convert (librsvg2-bin).
"""
import argparse
import concurrent.futures
import copy
import logging
import os
import re
import shutil
import subprocess
import sys
import tempfile

RADIUS = 2  # pixels: ink within this distance of the other picture's ink matches
INK_SHARE = 0.97  # of each picture's ink that must match, for a drawing to come out right
COLOUR_SHARE = 0.95  # of the matched ink that must have the other's colour
INK_ALPHA = 0.25  # a pixel with this much cover or more is ink
SOLID_ALPHA = 0.5  # only ink this solid is compared by its colour
COLOUR_SLACK = 0.2  # per channel, of 1
VIEW_SHARE = 0.05  # of the longer side of ezdxf's box: how far an edge of the view may lie
TEXT_VIEW_SHARE = 0.25  # the same for a drawing of texts alone
MARGIN = 4  # pixels around the view, so that what lies on its edges is drawn whole
TIMEOUT = 300  # seconds for each drawing


def parse_size(text):
    w, h = text.lower().split("x")
    return int(w), int(h)


def read_png(path):
    import matplotlib.image
    import numpy

    image = matplotlib.image.imread(path)  # floats 0..1, RGBA
    if image.ndim == 2:
        image = numpy.dstack([image, image, image, numpy.ones_like(image)])
    if image.shape[2] == 3:
        image = numpy.dstack([image, numpy.ones(image.shape[:2])])
    return image


def canvas(image, width, height):
    """The picture placed at the top left of a transparent canvas of width x height."""
    import numpy

    out = numpy.zeros((height, width, 4))
    h = min(height, image.shape[0])
    w = min(width, image.shape[1])
    out[:h, :w] = image[:h, :w]
    return out


# --- GvzDxf's picture


def gvzdxf_view(gvzdxf, drawing, size):
    """GvzDxf's view: (extents (x0, y0, x1, y1), the window that the picture shows, its
    width and height in pixels); or an error message (a string)."""
    import json

    run = subprocess.run([gvzdxf, "dump", "--size", "%dx%d" % size, drawing],
                         capture_output=True, text=True, timeout=TIMEOUT, errors="replace")
    if run.returncode != 0:
        return (run.stderr.strip().splitlines() or ["gvzdxf failed"])[-1]
    lines = run.stdout.splitlines()
    header = json.loads(lines[1].rstrip(",")[len('"header":'):])
    low, high, m = header["extMin"], header["extMax"], header["crdMap"]
    width, height = m["width"], m["height"]
    # A pixel is offset + scale x coordinate.
    window = ((0 - m["offsetX"]) / m["scaleX"], (height - m["offsetY"]) / m["scaleY"],
              (width - m["offsetX"]) / m["scaleX"], (0 - m["offsetY"]) / m["scaleY"])
    return (low[0], low[1], high[0], high[1]), window, width, height


def gvzdxf_picture(gvzdxf, drawing, size, work):
    """The picture as gvzdxf renders it, its texts and dash patterns left out; or an error
    message (a string)."""
    svg = os.path.join(work, "gvzdxf.svg")
    run = subprocess.run([gvzdxf, "render", "--size", "%dx%d" % size, "--background", "none",
                          drawing, svg], capture_output=True, text=True, timeout=TIMEOUT)
    if run.returncode != 0:
        return (run.stderr.strip().splitlines() or ["gvzdxf failed"])[-1]
    text = open(svg, encoding="utf-8", errors="replace").read()
    text = re.sub(r"<text\b[^>]*>.*?</text>", "", text, flags=re.S)
    # The view with a margin around it.
    text = re.sub(r'<svg([^>]*) width="(\d+)" height="(\d+)" viewBox="0 0 \d+ \d+"',
                  lambda m: '<svg%s width="%d" height="%d" viewBox="%d %d %d %d"' %
                  (m.group(1), int(m.group(2)) + 2 * MARGIN, int(m.group(3)) + 2 * MARGIN,
                   -MARGIN, -MARGIN, int(m.group(2)) + 2 * MARGIN, int(m.group(3)) + 2 * MARGIN),
                  text, count=1)
    text = re.sub(r'\sstroke-dasharray="[^"]*"', "", text)
    # Pixels without antialiasing, each in the colour of what was drawn last on it: lines
    # that lie on each other keep their own colours, as in ezdxf's picture.
    text = re.sub(r"<svg\b", '<svg shape-rendering="crispEdges"', text, count=1)
    open(svg, "w", encoding="utf-8").write(text)
    png = os.path.join(work, "gvzdxf.png")
    run = subprocess.run(["rsvg-convert", svg, "-o", png], capture_output=True, text=True,
                         timeout=TIMEOUT)
    if run.returncode != 0:
        return "rsvg-convert: " + run.stderr.strip()
    return read_png(png)


# --- ezdxf's picture


def clip_segment(start, end, box):
    """The part of the segment from `start` to `end` (x, y) inside `box` (x0, y0, x1, y1),
    or None."""
    t0, t1 = 0.0, 1.0
    dx, dy = end[0] - start[0], end[1] - start[1]
    for p, q in ((-dx, start[0] - box[0]), (dx, box[2] - start[0]), (-dy, start[1] - box[1]),
                 (dy, box[3] - start[1])):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return ((start[0] + t0 * dx, start[1] + t0 * dy), (start[0] + t1 * dx, start[1] + t1 * dy))


def read_drawing(drawing):
    """The drawing as ezdxf reads it: in its recover mode, which mends what it can, or, for a
    binary drawing, which that mode does not read, as it stands. The hexadecimal digits of
    \\U+XXXX codes are given in capitals, the only ones ezdxf 0.18 takes."""
    import io

    import ezdxf
    from ezdxf import recover

    with open(drawing, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return ezdxf.readfile(drawing)
    data = re.sub(rb"\\U\+[0-9A-Fa-f]{4}", lambda m: m.group(0).upper(), data)
    return recover.read(io.BytesIO(data))[0]


def ezdxf_picture(drawing, window, pixels, extents, work):
    """ezdxf's picture of the model space in `window` (x0, y0, x1, y1) at `pixels` (width,
    height), and the box of what it draws (None when it draws nothing); or an error
    message (a string).

    Where ezdxf 0.18 draws otherwise than a CAD program shows the model space, its drawing
    is set right: a RAY or XLINE runs across GvzDxf's `extents`, the box of the rest of the
    drawing (ezdxf draws 20 units of it), and widens nothing; a DIMENSION or ACAD_TABLE
    places its block as an INSERT does, so that BYBLOCK and layer 0 inside take its colour
    and layer (ezdxf draws the block as if it stood alone); the points of the Defpoints layer
    are shown, as on the screen (ezdxf leaves them out, as a plot does); a HELIX is drawn as
    its spline and an IMAGE as its frame, ezdxf's clip boundary of it (ezdxf draws neither)."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.lines import Line2D
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.config import Configuration, LinePolicy
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend, _transform_path
    from ezdxf.addons.drawing.backend import prepare_string_for_rendering
    from ezdxf.entities import Dimension, factory
    from ezdxf.math import Matrix44
    from ezdxf.path import from_vertices

    class ModelFrontend(Frontend):
        """Draws rays and lines of no end as CAD programs do, the blocks of DIMENSIONs and
        ACAD_TABLEs as INSERTs, HELIXes and the frames of IMAGEs."""

        infinite = []  # (start, end, properties) of the rays and lines of no end, uncut

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self._dispatch["HELIX"] = self.draw_helix_entity
            self._dispatch["IMAGE"] = self.draw_image_entity

        def draw_helix_entity(self, entity, properties):
            tolerance = max(extents[2] - extents[0], extents[3] - extents[1], 1e-9) / 4000
            self._designer.draw_path(from_vertices(entity.flattening(tolerance)), properties)

        def draw_image_entity(self, entity, properties):
            # The frame, opaque: an IMAGE's transparency is that of its picture.
            frame = copy.copy(properties)
            frame.color = properties.color[:7]
            self._designer.draw_path(from_vertices(entity.boundary_path_wcs(), close=True),
                                     frame)

        def draw_line_entity(self, entity, properties):
            if entity.dxftype() in ("XLINE", "RAY"):
                d = entity.dxf
                # Far enough to cross the whole box from wherever the line starts.
                reach = 2.0 * (abs(d.start.x - extents[0]) + abs(d.start.y - extents[1]) +
                               extents[2] - extents[0] + extents[3] - extents[1]) + 1.0
                unit = d.unit_vector.normalize()
                start = d.start - unit * reach if entity.dxftype() == "XLINE" else d.start
                end = d.start + unit * reach
                self.infinite.append(((start.x, start.y), (end.x, end.y), properties))
                return
            super().draw_line_entity(entity, properties)

        def draw_composite_entity(self, entity, properties):
            table = entity.dxftype() == "ACAD_TABLE"
            if table:
                # ezdxf keeps an ACAD_TABLE as its groups: its layer and colour as a LINE
                # of its groups 8, 62 and 420 would have them.
                tags = getattr(entity, "entity", entity).xtags.get_subclass("AcDbEntity")
                attributes = {name: tags.get_first_value(code) for name, code in
                              (("layer", 8), ("color", 62), ("true_color", 420))
                              if tags.has_tag(code)}
                stand_in = factory.new("LINE", dxfattribs=attributes, doc=entity.doc)
                properties = self.ctx.resolve_all(stand_in)
            if table or isinstance(entity, Dimension):
                self.ctx.push_state(properties)
                try:
                    super().draw_composite_entity(entity, properties)
                finally:
                    self.ctx.pop_state()
                return
            super().draw_composite_entity(entity, properties)

    class TextBoxes(MatplotlibBackend):
        """Draws everything but texts, and keeps the box of what the texts take."""

        boxes = []

        def draw_text(self, text, transform, properties, cap_height):
            if not text.strip():
                return
            font = self._text_renderer.get_font_properties(properties.font)
            text = prepare_string_for_rendering(text, self.current_entity.dxftype())
            try:
                path = self._text_renderer.get_text_path(text, font)
            except (RuntimeError, ValueError):
                return
            scale = Matrix44.scale(self._text_renderer.get_scale(cap_height, font))
            placed = _transform_path(path, scale @ transform)
            if len(placed.vertices):
                self.boxes.append(placed.get_extents())

    try:
        doc = read_drawing(drawing)
    except Exception as e:  # whatever ezdxf cannot read
        return "ezdxf: %s" % (str(e).splitlines() or [type(e).__name__])[0]
    logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
    fig = plt.figure()
    ax = fig.add_axes([0, 0, 1, 1])
    config = Configuration.defaults().with_changes(line_policy=LinePolicy.SOLID,
                                                   lineweight_scaling=0, show_defpoints=True)
    # A drawing whose model space draws nothing is a sheet: its paper space is drawn.
    for layout in (doc.modelspace(), doc.active_layout()):
        ax.clear()
        backend = TextBoxes(ax, adjust_figure=False)
        backend.boxes = []
        frontend = ModelFrontend(RenderContext(doc), backend, config=config)
        frontend.infinite = []
        try:
            frontend.draw_layout(layout, finalize=False)
        except Exception as e:
            plt.close(fig)
            return "ezdxf drawing: %s" % (str(e).splitlines() or [type(e).__name__])[0]
        if ax.lines or ax.collections or ax.patches or backend.boxes or frontend.infinite:
            break
    box = ax.dataLim
    shapes = None  # what ezdxf draws but texts
    if (ax.lines or ax.collections or ax.patches) and \
            all(abs(v) < float("inf") for v in box.extents):
        shapes = (box.x0, box.y0, box.x1, box.y1)
    xs = [b.x0 for b in backend.boxes] + [b.x1 for b in backend.boxes]
    ys = [b.y0 for b in backend.boxes] + [b.y1 for b in backend.boxes]
    if shapes is not None:
        xs += [shapes[0], shapes[2]]
        ys += [shapes[1], shapes[3]]
    drawn = ((min(xs), min(ys), max(xs), max(ys)) if xs else None, shapes)
    # Rays and lines of no end, cut at the extents, once the box of the rest is known.
    for start, end, properties in frontend.infinite:
        piece = clip_segment(start, end, extents)
        if piece is not None:
            ax.add_line(Line2D((piece[0][0], piece[1][0]), (piece[0][1], piece[1][1]),
                               linewidth=backend.get_lineweight(properties),
                               color=properties.color))
    dpi = 100
    width, height = pixels[0] + 2 * MARGIN, pixels[1] + 2 * MARGIN
    fig.set_size_inches(width / dpi, height / dpi)
    ax.set_aspect("auto")
    # The window with the margin: MARGIN pixels of its own scale on each side.
    mx = MARGIN * (window[2] - window[0]) / pixels[0]
    my = MARGIN * (window[3] - window[1]) / pixels[1]
    ax.set_xlim(window[0] - mx, window[2] + mx)
    ax.set_ylim(window[1] - my, window[3] + my)
    png = os.path.join(work, "ezdxf.png")
    fig.savefig(png, dpi=dpi, transparent=True)
    plt.close(fig)
    return read_png(png), drawn


def view_agrees(extents, drawn):
    """Whether GvzDxf's extents are the box of what ezdxf draws, each edge within VIEW_SHARE
    of its longer side. A text's size is GvzDxf's estimate: an edge may lie anywhere between
    the box of what ezdxf draws without texts and the box with them (in a drawing of texts
    alone, within TEXT_VIEW_SHARE of the box)."""
    whole, shapes = drawn
    if whole is None:
        return True
    longer = max(whole[2] - whole[0], whole[3] - whole[1])
    reach = (VIEW_SHARE if shapes is not None else TEXT_VIEW_SHARE) * longer
    inner = shapes if shapes is not None else whole
    return all(min(w, i) - reach <= e <= max(w, i) + reach
               for e, w, i in zip(extents, whole, inner))


# --- comparing


def near(mask, radius):
    """Pixels within `radius` (a square) of a set one."""
    out = mask.copy()
    for dy, dx in shifts(radius):
        out |= shifted(mask, dy, dx)
    return out


def shifts(radius):
    return [(dy, dx) for dy in range(-radius, radius + 1) for dx in range(-radius, radius + 1)]


def shifted(array, dy, dx):
    import numpy

    out = numpy.zeros_like(array)
    h, w = array.shape[:2]
    ys, yd = (slice(dy, h), slice(0, h - dy)) if dy >= 0 else (slice(0, h + dy), slice(-dy, h))
    xs, xd = (slice(dx, w), slice(0, w - dx)) if dx >= 0 else (slice(0, w + dx), slice(-dx, w))
    out[ys, xs] = array[yd, xd]
    return out


def colour_class(rgb):
    """The colour, black and white made one (colour 7 is either, by the page)."""
    import numpy

    grey = numpy.abs(rgb - rgb.mean(axis=2, keepdims=True)).max(axis=2) < COLOUR_SLACK
    extreme = grey & ((rgb.mean(axis=2) < COLOUR_SLACK) | (rgb.mean(axis=2) > 1 - COLOUR_SLACK))
    out = rgb.copy()
    out[extreme] = 1.0
    return out


def compare(a, b):
    """(share of a's ink near b's, share of b's ink near a's, share of the solid matched ink
    whose colour b has near it), each None when there is nothing to share."""
    import numpy

    inkA, inkB = a[:, :, 3] >= INK_ALPHA, b[:, :, 3] >= INK_ALPHA
    nearA, nearB = near(inkA, RADIUS), near(inkB, RADIUS)
    aInB = (inkA & nearB).sum() / inkA.sum() if inkA.any() else None
    bInA = (inkB & nearA).sum() / inkB.sum() if inkB.any() else None
    solidA = inkA & nearB & (a[:, :, 3] >= SOLID_ALPHA)
    solidB = inkB & (b[:, :, 3] >= SOLID_ALPHA)
    colourA, colourB = colour_class(a[:, :, :3]), colour_class(b[:, :, :3])
    same = numpy.zeros_like(solidA)
    for dy, dx in shifts(RADIUS):
        there = shifted(solidB, dy, dx)
        close = numpy.abs(colourA - shifted(colourB, dy, dx)).max(axis=2) <= COLOUR_SLACK
        same |= there & close
    colour = (solidA & same).sum() / solidA.sum() if solidA.any() else None
    return aInB, bInA, colour


def difference_picture(a, b, path):
    import matplotlib.image
    import numpy

    inkA, inkB = a[:, :, 3] >= INK_ALPHA, b[:, :, 3] >= INK_ALPHA
    nearA, nearB = near(inkA, RADIUS), near(inkB, RADIUS)
    out = numpy.ones(a.shape[:2] + (3,))
    out[inkA & ~nearB] = (1, 0, 0)
    out[inkB & ~nearA] = (0, 0, 1)
    out[(inkA & nearB) | (inkB & nearA)] = (0, 0, 0)
    matplotlib.image.imsave(path, out)


def check(drawing, gvzdxf, size, keep):
    """(status, line) of one drawing; status is one of right, differs, gvzdxf, ezdxf."""
    work = tempfile.mkdtemp(prefix="picture-")
    try:
        view = gvzdxf_view(gvzdxf, drawing, size)
        if isinstance(view, str):
            return "gvzdxf", "%s: gvzdxf: %s" % (drawing, view)
        extents, window, width, height = view
        mine = gvzdxf_picture(gvzdxf, drawing, size, work)
        if isinstance(mine, str):
            return "gvzdxf", "%s: gvzdxf: %s" % (drawing, mine)
        theirs = ezdxf_picture(drawing, window, (width, height), extents, work)
        if isinstance(theirs, str):
            return "ezdxf", "%s: %s" % (drawing, theirs)
        theirs, drawn = theirs
        mine = canvas(mine, width + 2 * MARGIN, height + 2 * MARGIN)
        theirs = canvas(theirs, width + 2 * MARGIN, height + 2 * MARGIN)
        aInB, bInA, colour = compare(mine, theirs)
        agrees = view_agrees(extents, drawn)
        if keep:
            stem = os.path.join(keep, re.sub(r"[^A-Za-z0-9_.-]", "_", drawing.strip("/")))
            shutil.copy(os.path.join(work, "gvzdxf.png"), stem + ".gvzdxf.png")
            shutil.copy(os.path.join(work, "ezdxf.png"), stem + ".ezdxf.png")
            difference_picture(mine, theirs, stem + ".diff.png")
        right = all(v is None or v >= INK_SHARE for v in (aInB, bInA)) and \
            (colour is None or colour >= COLOUR_SHARE) and agrees

        def share(v):
            return "-" if v is None else "%.1f %%" % (100 * v)

        def box(b):
            return "(%s)" % " ".join("%.6g" % v for v in b)

        view = "agrees" if agrees else "differs: gvzdxf %s, ezdxf %s" % (box(extents),
                                                                         box(drawn[0]))
        return ("right" if right else "differs",
                "%s: ink gvzdxf in ezdxf %s, ezdxf in gvzdxf %s, colour %s, view %s: %s" %
                (drawing, share(aInB), share(bInA), share(colour), view,
                 "right" if right else "differs"))
    except subprocess.TimeoutExpired:
        return "gvzdxf", "%s: gvzdxf: more than %d s" % (drawing, TIMEOUT)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def drawings(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, files in sorted(os.walk(path)):
                for name in sorted(files):
                    if name.lower().endswith(".dxf"):
                        yield os.path.join(root, name)
        else:
            yield path


def check_apart(drawing, args):
    """check() in a process of its own, so that a drawing that takes too long or brings
    its reader down is that drawing's result alone."""
    command = [sys.executable, os.path.abspath(__file__), "--one", "--gvzdxf", args.gvzdxf,
               "--size", "%dx%d" % args.size] + (["--keep", args.keep] if args.keep else [])
    try:
        run = subprocess.run(command + ["--", drawing], capture_output=True, text=True,
                             timeout=3 * TIMEOUT, errors="replace")
    except subprocess.TimeoutExpired:
        return "ezdxf", "%s: more than %d s" % (drawing, 3 * TIMEOUT)
    lines = run.stdout.strip().splitlines()
    if run.returncode != 0 or not lines or "\t" not in lines[-1]:
        error = (run.stderr.strip().splitlines() or ["exit status %d" % run.returncode])[-1]
        return "ezdxf", "%s: %s" % (drawing, error)
    status, line = lines[-1].split("\t", 1)
    return status, line


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--gvzdxf", default=shutil.which("gvzdxf") or "gvzdxf")
    parser.add_argument("--size", type=parse_size, default=(800, 600))
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--out")
    parser.add_argument("--keep")
    parser.add_argument("--require-all", action="store_true")
    parser.add_argument("--one", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    if args.one:  # one drawing, for check_apart: its status and line
        try:
            status, line = check(args.paths[0], args.gvzdxf, args.size, args.keep)
        except Exception as e:  # whatever ezdxf or matplotlib meet in a drawing
            status, line = "ezdxf", "%s: %s: %s" % (args.paths[0], type(e).__name__,
                                                     (str(e).splitlines() or [""])[0])
        print("%s\t%s" % (status, line))
        return
    if shutil.which("rsvg-convert") is None:
        sys.exit("picture check: rsvg-convert is missing (package librsvg2-bin)")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    files = list(drawings(args.paths))
    counts = {"right": 0, "differs": 0, "gvzdxf": 0, "ezdxf": 0}
    out = open(args.out, "w", encoding="utf-8") if args.out else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for status, line in pool.map(lambda f: check_apart(f, args), files):
            counts[status] += 1
            print(line, flush=True)
            if out:
                out.write(line + "\n")
    compared = counts["right"] + counts["differs"]
    share = 100.0 * counts["right"] / compared if compared else 0.0
    summary = ("picture check: %d drawings, %d compared, %d right (%.1f %%), %d differ, "
               "%d not loaded by gvzdxf, %d not drawn by ezdxf" %
               (len(files), compared, counts["right"], share, counts["differs"],
                counts["gvzdxf"], counts["ezdxf"]))
    print(summary)
    if out:
        out.write(summary + "\n")
        out.close()
    if args.require_all and counts["right"] != len(files):
        sys.exit(1)


if __name__ == "__main__":
    main()
