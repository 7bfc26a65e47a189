"""Runs the whole-process benchmark and prints its tables (Markdown).

    python3 bench/run_bench.py BIN_DIR RELEASE_DIR WORKLOAD_DIR OUT_DIR REPS [CORPUS_LIST]

Every program runs REPS times per drawing, the programs of a drawing taking turns (the
order reversed every other round). The plug-in's load and save are timed inside the
benchmark's host (bench/timing_host.cpp), around the exports alone; every other program as
a whole process. Each figure is a median over the rounds, and each ratio the median of the
ratios within a round, so that the machine's noise of one moment falls on both sides of
it. User CPU is the figure to compare; wall-clock time is shown beside it (the kernel's
supply of the image's memory moves it by tenths of a second from run to run). Peak memory
is the load's process's maximum resident set; system calls are counted by strace on one
more run. CORPUS_LIST, when given, names real drawings (one path a line) that make one
more row, loaded one after another. Called by scripts/bench.sh.
"""
import os
import platform
import statistics
import subprocess
import sys
import time

BIN, RELEASE, WORK, OUT, REPS = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
CORPUS = sys.argv[6] if len(sys.argv) > 6 else None
HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
HOST = os.path.join(RELEASE, "bench", "timing_host")
GVZDXF = os.path.join(RELEASE, "tools", "gvzdxf")

# name, what it is
DRAWINGS = [
    ("lines-crlf", "500k LINEs, CR LF"),
    ("lines-lf", "500k LINEs, LF"),
    ("mixed", "300k mixed kinds"),
    ("plan", "300k plan entities (bulges, arcs, texts)"),
    ("polylines", "20k POLYLINEs x 200"),
    ("polylines-3d", "20k 3D POLYLINEs x 200"),
    ("inserts", "10k INSERTs -> 1.18M records"),
    ("nested", "10k nested mirrored INSERTs -> 1.18M records"),
    ("lines-max", "1,280,000 LINEs"),
    ("lines-binary", "500k LINEs, binary"),
    ("plan-binary", "300k plan entities, binary"),
]
# The binary rows: the text drawing each holds group for group. The floors and dxflib read
# text alone; the text form's load runs in the same rounds instead (binary / text load).
BINARY_OF = {"lines-binary": "lines-lf", "plan-binary": "plan"}
EZDXF_ROWS = ("inserts", "nested")  # ezdxf reads these in a time worth waiting for
SAVE_PEERS = {"lines-crlf": 500000}  # the writers write as many LINEs as this save
LOAD_TARGETS = {"lines-crlf": 2.0, "lines-lf": 2.0, "lines-max": 2.0, "mixed": 3.0, "plan": 3.0,
                "polylines": 3.0, "polylines-3d": 3.0}


def measure(argv, failures_allowed):
    """One run: {'wall', 'user', 'peak'} of the process, and what the benchmark's host
    printed (its key=value pairs) when it is the host. A status other than 0 fails the
    benchmark unless `failures_allowed` (a tool's status for a file of many that failed)."""
    # Output goes to files: a pipe that nobody reads while the program runs could fill up.
    with open(os.path.join(OUT, "stdout.txt"), "w+b") as out_file, \
            open(os.path.join(OUT, "stderr.txt"), "w+b") as err_file:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=out_file, stderr=err_file)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = 0  # reaped here
        out_file.seek(0)
        err_file.seek(0)
        out = out_file.read().decode(errors="replace")
        err = err_file.read().decode(errors="replace")
    if status != 0 and not (failures_allowed and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1):
        sys.exit(f"bench: {' '.join(argv[:3])} ... failed ({status}): {err.strip()[:2000]}")
    result = {"wall": wall, "user": usage.ru_utime, "peak": usage.ru_maxrss}
    for pair in out.split() if argv[0] == HOST else []:
        if "=" in pair:
            key, value = pair.split("=", 1)
            result[key] = float(value)
    return result


def syscalls(argv):
    """System calls of one run, all threads (strace -c -f)."""
    log = os.path.join(OUT, "strace.txt")
    subprocess.run(["strace", "-c", "-f", "-o", log] + argv, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    calls = 0
    with open(log) as f:
        for line in f:  # one summary for each mode, 64-bit (the exec) and 32-bit
            fields = line.split()
            if fields and fields[-1] == "total":
                calls += int(fields[3])
    return calls


def rounds(programs, failures_allowed):
    """[{program: measure(...)}] over REPS alternating rounds."""
    results = []
    for r in range(REPS):
        order = programs if r % 2 == 0 else list(reversed(programs))
        results.append({name: measure(argv, failures_allowed) for name, argv in order})
    return results


class Figures:
    """The rounds of one drawing: medians of a program's figure, and medians of the ratios
    of two programs' figures within a round."""

    def __init__(self, results):
        self.results = results

    def has(self, name):
        return name in self.results[0]

    def med(self, name, key):
        if not self.has(name):
            return None
        return statistics.median(r[name][key] for r in self.results)

    def ratio(self, a, akey, b, bkey):
        if not self.has(a) or not self.has(b):
            return None
        values = [r[a][akey] / r[b][bkey] for r in self.results if r[b][bkey] > 0]
        return statistics.median(values) if values else None

    def peak(self, name):
        return max(r[name]["peak"] for r in self.results)


def fmt(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def times(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}x"


def versus(value, target):
    """A ratio against its target (at most `target`)."""
    if value is None:
        return "-"
    if target is None:
        return times(value)
    return f"{times(value)} ({'met' if value <= target else 'over'} {target:.1f}x)"


def table(head, rows):
    lines = ["| " + " | ".join(head) + " |",
             "|" + "|".join("---" if i == 0 else "---:" for i in range(len(head))) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    saved = os.path.join(OUT, "saved.dxf")
    tiny = os.path.join(OUT, "tiny.dxf")
    with open(tiny, "w") as f:
        f.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
                "  0\nENDSEC\n  0\nEOF\n")
    fixed_calls = syscalls([HOST, "load", tiny])
    drawings = [(name, title, [os.path.join(WORK, name + ".dxf")]) for name, title in DRAWINGS]
    if CORPUS:
        with open(CORPUS) as f:
            files = [line.strip() for line in f if line.strip()]
        if files:
            drawings.append(("corpus", f"{len(files)} real drawings, one after another", files))

    only = os.environ.get("BENCH_ONLY")  # a comma-separated list of rows, for a quick look
    if only:
        drawings = [d for d in drawings if d[0] in only.split(",")]
    loads, saves = [], []
    for name, title, paths in drawings:
        size = sum(os.path.getsize(p) for p in paths)
        programs = [
            ("bare32", [os.path.join(BIN, "bare_tokenizer32")] + paths),
            ("bare64", [os.path.join(BIN, "bare_tokenizer")] + paths),
            ("load", [HOST, "load"] + paths),
            ("info", [GVZDXF, "info"] + paths),
            ("dxflib", [os.path.join(BIN, "dxflib_reader")] + paths),
        ]
        if name in BINARY_OF:
            text = os.path.join(WORK, BINARY_OF[name] + ".dxf")
            programs = [p for p in programs if p[0] in ("load", "info")]
            programs.append(("text", [HOST, "load", text]))
        if len(paths) == 1:
            programs.append(("save", [HOST, "save", paths[0], saved]))
        if name in EZDXF_ROWS:
            programs.append(("ezdxf", [PYTHON, os.path.join(HERE, "peers", "ezdxf_reader.py")] + paths))
        if name in SAVE_PEERS:
            count = str(SAVE_PEERS[name])
            programs.append(("barewrite", [os.path.join(BIN, "bare_writer"), saved + ".bare", count]))
            programs.append(("dxflibwrite", [os.path.join(BIN, "dxflib_writer"), saved + ".peer", count]))
        print(f"bench: {title}", file=sys.stderr, flush=True)
        fig = Figures(rounds(programs, len(paths) > 1))
        for extra in (saved, saved + ".bare", saved + ".peer"):
            if os.path.exists(extra):
                os.remove(extra)
        first = fig.results[0]["load"]
        records, texts, vertices = first["records"], first["texts"], first["vertices"]
        load_user = fig.med("load", "load_user")
        calls = syscalls([HOST, "load"] + paths) - fixed_calls
        bound_mb = (size + 1200 * records + 1200 * texts + 120 * vertices + 16 * 2**20) / 2**20
        peak_mb = fig.peak("load") / 1024
        loads.append([
            title, f"{size / 2**20:.1f}", f"{records:,.0f}",
            fmt(fig.med("bare32", "user")), fmt(fig.med("bare64", "user")),
            fmt(load_user), fmt(fig.med("load", "load_wall")),
            versus(fig.ratio("load", "load_user", "bare32", "user"), LOAD_TARGETS.get(name)),
            times(fig.ratio("load", "load_wall", "bare32", "wall")),
            fmt(fig.med("info", "user")), times(fig.ratio("info", "user", "load", "load_user")),
            fmt(fig.med("dxflib", "user")), times(fig.ratio("dxflib", "user", "load", "load_user")),
            fmt(fig.med("ezdxf", "user")),
            f"{load_user / records * 1e6:.2f}" if records else "-",
            times(fig.ratio("load", "load_user", "text", "load_user")),
        ])
        saves.append([
            title, fmt(fig.med("save", "save_user")), fmt(fig.med("save", "save_wall")),
            fmt(fig.med("barewrite", "user")),
            versus(fig.ratio("save", "save_user", "barewrite", "user"), 0.5)
            if fig.has("barewrite") else "-",
            fmt(fig.med("dxflibwrite", "user")),
            f"{peak_mb:.0f}", f"{bound_mb:.0f}", "met" if peak_mb <= bound_mb else "over",
            f"{calls}", f"{(size + 65535) // 65536}",
        ])

    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    load_avg = os.getloadavg()[0]
    print(f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {cpu}, {os.cpu_count()} CPUs, "
          f"Linux {platform.release()}, load average {load_avg:.1f} at the end; medians of {REPS} "
          f"alternating runs; load syscalls are those beyond a one-LINE load ({fixed_calls}).")
    print()
    print("Loads (seconds; user CPU unless marked wall):")
    print()
    print(table(["drawing", "MiB", "records", "bare i386", "bare native", "GvzDxf load",
                 "load wall", "load / bare i386", "wall / bare i386 wall", "gvzdxf info",
                 "info / load", "dxflib parse", "dxflib / load", "ezdxf read", "us a record",
                 "binary / text load"],
                loads))
    print()
    print("Saves (seconds; user CPU unless marked wall), memory and system calls of the load:")
    print()
    print(table(["drawing", "GvzDxf save", "save wall", "bare snprintf writer", "save / bare",
                 "dxflib writer", "peak MiB", "memory bound MiB", "within", "load syscalls",
                 "64 KiB blocks"], saves))


main()
