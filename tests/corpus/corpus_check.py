#!/usr/bin/env python3
"""Loads real drawings with gvzdxf and checks that the picture holds each drawing.

For every file: `gvzdxf dump` gives the records; the share of the drawing inside the
picture is the share of the records' points (arcs and circles sampled along their curve)
that the view maps into the device rectangle, give or take one pixel. `gvzdxf info`
names the entities that the load passed over. One line per file, then a summary line;
exit status 1 when a load failed or a drawing is not wholly inside its picture.

usage: corpus_check.py GVZDXF FILE...
"""
import concurrent.futures
import json
import math
import re
import subprocess
import sys

SLACK_PX = 1.0


def curve_points(record):
    """The points that stand for a record's drawing."""
    pts = record["points"]
    kind = record["type"]
    if kind in ("ARC", "CIRCLE") and len(pts) >= 2:
        (x0, y0, _), (x1, y1, _) = pts[0], pts[1]
        cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, abs(x1 - x0) / 2
        start, sweep = 0.0, 2 * math.pi
        if kind == "ARC" and len(pts) >= 4:
            start = math.atan2(pts[2][1] - cy, pts[2][0] - cx)
            end = math.atan2(pts[3][1] - cy, pts[3][0] - cx)
            sweep = (end - start) % (2 * math.pi) or 2 * math.pi
        return [(cx + r * math.cos(start + sweep * k / 64),
                 cy + r * math.sin(start + sweep * k / 64)) for k in range(65)]
    return [(p[0], p[1]) for p in pts]


def check(gvzdxf, path):
    dump = subprocess.run([gvzdxf, "dump", path], capture_output=True, text=True,
                          errors="replace")
    if dump.returncode != 0:
        return path, None, dump.stderr.strip(), {}
    image = json.loads(dump.stdout)
    m = image["header"]["crdMap"]
    inside = total = 0
    for record in image["records"]:
        for x, y in curve_points(record):
            if not (math.isfinite(x) and math.isfinite(y)):
                continue
            px = x * m["scaleX"] + m["offsetX"]
            py = y * m["scaleY"] + m["offsetY"]
            total += 1
            if -SLACK_PX <= px <= m["width"] + SLACK_PX and -SLACK_PX <= py <= m["height"] + SLACK_PX:
                inside += 1
    info = subprocess.run([gvzdxf, "info", path], capture_output=True, text=True,
                          errors="replace")
    passed = {}
    in_list = False
    for line in info.stdout.splitlines():
        if line.strip().startswith("passed over:"):
            in_list = True
            continue
        if in_list:
            fields = line.split()
            if len(fields) == 2 and line.startswith("    ") and fields[1].isdigit():
                passed[fields[0]] = int(fields[1])
            else:
                in_list = False
    share = inside / total if total else 1.0
    return path, share, "", passed


def main():
    gvzdxf, files = sys.argv[1], sys.argv[2:]
    failed = outside = 0
    shares = []
    passed_total = {}
    files_passing_over = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for path, share, error, passed in pool.map(lambda f: check(gvzdxf, f), files):
            if share is None:
                failed += 1
                print(f"{path}: load failed: {error}")
                continue
            shares.append(share)
            if share < 1.0:
                outside += 1
            for name, n in passed.items():
                passed_total[name] = passed_total.get(name, 0) + n
            if passed:
                files_passing_over += 1
            listed = " ".join(f"{k} {v}" for k, v in sorted(passed.items())) or "-"
            print(f"{path}: inside {share * 100:.2f} %, passed over: {listed}")
    worst = min(shares) if shares else 1.0
    listed = ", ".join(f"{k} {v}" for k, v in sorted(passed_total.items(),
                                                        key=lambda kv: -kv[1])) or "none"
    inside = len(shares) - outside
    print(f"summary: {len(files)} files, {failed} failed, {inside} wholly inside the picture, "
          f"{outside} partly outside (worst share inside {worst * 100:.2f} %); entities passed over in "
          f"{files_passing_over} files: {listed}")
    return 1 if failed or outside else 0


if __name__ == "__main__":
    sys.exit(main())
