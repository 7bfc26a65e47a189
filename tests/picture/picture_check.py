#!/usr/bin/python3
"""The picture check: GvzDxf's picture of each drawing against the picture that ezdxf's
drawing add-on makes of its model space.

    picture_check.py [--gvzdxf PATH] [--size WxH] [--jobs N] [--out FILE] [--keep DIR]
                     [--require-all] DRAWING|DIRECTORY...

Each picture is fitted into the same size as its drawing's own view (GvzDxf's extents;
what ezdxf draws, texts included), both rasterised with their background left out, so
that the ink is what is drawn. Texts are left out of the ink (the fonts differ), line
types and line weights too (every line solid and one pixel wide); what the texts take
still counts for the view. A drawing comes out right when nearly all ink of each picture
lies within two pixels of ink of the other, and the ink they share has the same colour
(colour 7 is black or white by the page, so black and white match).

One line per drawing (on stdout, and into --out), then the summary line. --keep writes
both pictures and a picture of their differences (red: only GvzDxf's ink; blue: only
ezdxf's; black: both) for each drawing. --require-all exits 1 unless every drawing came
out right.

Needs /usr/bin/python3 with python3-ezdxf, python3-matplotlib and python3-numpy, and
rsvg-convert (librsvg2-bin).
"""
import argparse
import concurrent.futures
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
TIMEOUT = 300  # seconds for each drawing


def parse_size(text):
    w, h = text.lower().split("x")
    return int(w), int(h)


def fit(dx, dy, width, height):
    """The picture's size in pixels: the box's proportions in width x height, as the
    plug-in fits its extents (truncated at each conversion)."""
    if dx <= 0 or dy <= 0:
        return None
    if dx < dy:
        w = int(dx / dy * height)
        return (w, height) if w <= width else (width, int(dy / dx * width))
    h = int(dy / dx * width)
    return (width, h) if h <= height else (int(dx / dy * height), height)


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
    text = re.sub(r'\sstroke-dasharray="[^"]*"', "", text)
    open(svg, "w", encoding="utf-8").write(text)
    png = os.path.join(work, "gvzdxf.png")
    run = subprocess.run(["rsvg-convert", svg, "-o", png], capture_output=True, text=True,
                         timeout=TIMEOUT)
    if run.returncode != 0:
        return "rsvg-convert: " + run.stderr.strip()
    return read_png(png)


# --- ezdxf's picture


def ezdxf_picture(drawing, size, work):
    """ezdxf's picture of the model space, fitted into `size` as GvzDxf fits its own; or
    an error message (a string), or None when it draws nothing."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf import recover
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.config import Configuration, LinePolicy
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend, _transform_path
    from ezdxf.addons.drawing.backend import prepare_string_for_rendering
    from ezdxf.math import Matrix44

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
        doc, _ = recover.readfile(drawing)
    except Exception as e:  # whatever ezdxf cannot read
        return "ezdxf: %s" % (str(e).splitlines() or [type(e).__name__])[0]
    fig = plt.figure()
    ax = fig.add_axes([0, 0, 1, 1])
    backend = TextBoxes(ax, adjust_figure=False)
    config = Configuration.defaults().with_changes(line_policy=LinePolicy.SOLID,
                                                   lineweight_scaling=0)
    try:
        Frontend(RenderContext(doc), backend, config=config).draw_layout(
            doc.modelspace(), finalize=False)
    except Exception as e:
        plt.close(fig)
        return "ezdxf drawing: %s" % (str(e).splitlines() or [type(e).__name__])[0]
    box = ax.dataLim
    xs, ys = [], []
    if box.width > 0 or box.height > 0 or len(ax.get_children()) > 10:
        if all(map(lambda v: abs(v) < float("inf"), box.extents)):
            xs += [box.x0, box.x1]
            ys += [box.y0, box.y1]
    for b in backend.boxes:
        xs += [b.x0, b.x1]
        ys += [b.y0, b.y1]
    if not xs:
        plt.close(fig)
        return None
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    pixels = fit(x1 - x0, y1 - y0, *size)
    if pixels is None:
        plt.close(fig)
        return "degenerate"
    dpi = 100
    fig.set_size_inches(pixels[0] / dpi, pixels[1] / dpi)
    ax.set_aspect("auto")
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    png = os.path.join(work, "ezdxf.png")
    fig.savefig(png, dpi=dpi, transparent=True)
    plt.close(fig)
    return read_png(png)


# --- comparing


def near(mask, radius):
    """Pixels within `radius` (a square) of a set one."""
    import numpy

    out = mask.copy()
    h, w = mask.shape
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            shifted = numpy.zeros_like(mask)
            ys, yd = (slice(dy, h), slice(0, h - dy)) if dy >= 0 else (slice(0, h + dy),
                                                                       slice(-dy, h))
            xs, xd = (slice(dx, w), slice(0, w - dx)) if dx >= 0 else (slice(0, w + dx),
                                                                       slice(-dx, w))
            shifted[ys, xs] = mask[yd, xd]
            out |= shifted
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
    out = numpy.ones(a.shape[:2] + (3,))
    out[inkA & ~near(inkB, RADIUS)] = (1, 0, 0)
    out[inkB & ~near(inkA, RADIUS)] = (0, 0, 1)
    out[inkA & inkB] = (0, 0, 0)
    matplotlib.image.imsave(path, out)


def check(drawing, gvzdxf, size, keep):
    """(status, line) of one drawing; status is one of right, differs, gvzdxf, ezdxf."""
    work = tempfile.mkdtemp(prefix="picture-")
    try:
        mine = gvzdxf_picture(gvzdxf, drawing, size, work)
        if isinstance(mine, str):
            return "gvzdxf", "%s: gvzdxf: %s" % (drawing, mine)
        theirs = ezdxf_picture(drawing, size, work)
        if isinstance(theirs, str):
            return "ezdxf", "%s: %s" % (drawing, theirs)
        width, height = size
        mine = canvas(mine, width, height)
        theirs = canvas(theirs, width, height) if theirs is not None else mine * 0
        aInB, bInA, colour = compare(mine, theirs)
        if keep:
            stem = os.path.join(keep, re.sub(r"[^A-Za-z0-9_.-]", "_", drawing.strip("/")))
            shutil.copy(os.path.join(work, "gvzdxf.png"), stem + ".gvzdxf.png")
            if os.path.exists(os.path.join(work, "ezdxf.png")):
                shutil.copy(os.path.join(work, "ezdxf.png"), stem + ".ezdxf.png")
            difference_picture(mine, theirs, stem + ".diff.png")
        right = all(v is None or v >= INK_SHARE for v in (aInB, bInA)) and \
            (colour is None or colour >= COLOUR_SHARE) and (aInB is None) == (bInA is None)

        def share(v):
            return "-" if v is None else "%.1f %%" % (100 * v)

        return ("right" if right else "differs",
                "%s: ink gvzdxf in ezdxf %s, ezdxf in gvzdxf %s, colour %s: %s" %
                (drawing, share(aInB), share(bInA), share(colour),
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--gvzdxf", default=shutil.which("gvzdxf") or "gvzdxf")
    parser.add_argument("--size", type=parse_size, default=(800, 600))
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--out")
    parser.add_argument("--keep")
    parser.add_argument("--require-all", action="store_true")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    if shutil.which("rsvg-convert") is None:
        sys.exit("picture check: rsvg-convert is missing (package librsvg2-bin)")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    files = list(drawings(args.paths))
    counts = {"right": 0, "differs": 0, "gvzdxf": 0, "ezdxf": 0}
    out = open(args.out, "w", encoding="utf-8") if args.out else None
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(check, f, args.gvzdxf, args.size, args.keep) for f in files]
        for future in futures:
            status, line = future.result()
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
