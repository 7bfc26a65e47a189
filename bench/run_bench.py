"""Runs the whole-process benchmark and prints its table (Markdown).

    python3 bench/run_bench.py BIN_DIR GVZDXF WORKLOAD_DIR OUT_DIR REPS

Every program runs REPS times per drawing, the programs of a drawing taking turns (the
order reversed every other round), and the table shows medians. Times are wall-clock
seconds of whole processes; peak memory is the process's maximum resident set; system
calls are counted by strace on one more run. The save and the writers are compared in
user CPU seconds. Called by scripts/bench.sh.
"""
import os
import platform
import statistics
import subprocess
import sys
import time

BIN, GVZDXF, WORK, OUT, REPS = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"

# name, what it is, whether peers run on it
DRAWINGS = [
    ("lines-crlf", "500k LINEs, CR LF"),
    ("lines-lf", "500k LINEs, LF"),
    ("mixed", "300k mixed kinds"),
    ("polylines", "20k POLYLINEs x 200"),
    ("inserts", "10k INSERTs -> 1.18M records"),
    ("lines-max", "1,280,000 LINEs"),
]
LINE_COUNTS = {"lines-crlf": 500000, "lines-lf": 500000, "lines-max": 1280000}
SAVE_PEERS = ("lines-crlf",)  # the writers' comparison: 500k LINEs


def run(argv):
    """Wall-clock seconds, user CPU seconds and peak resident KiB of one whole process;
    fails loudly on a failure."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if status != 0:
        sys.exit(f"bench: {' '.join(argv)} failed ({status}): {err.strip()}")
    return seconds, usage.ru_utime, usage.ru_maxrss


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


def rounds(programs):
    """{name: [seconds...]}, {name: [user CPU seconds...]} and {name: peak KiB} over REPS
    alternating rounds."""
    times = {name: [] for name, _ in programs}
    cpu = {name: [] for name, _ in programs}
    peak = {name: 0 for name, _ in programs}
    for r in range(REPS):
        order = programs if r % 2 == 0 else list(reversed(programs))
        for name, argv in order:
            s, c, kib = run(argv)
            times[name].append(s)
            cpu[name].append(c)
            peak[name] = max(peak[name], kib)
    return times, cpu, peak


def med(values):
    return statistics.median(values) if values else None


def fmt(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def ratio(a, b, digits=2):
    return "-" if a is None or b is None or b == 0 else f"{a / b:.{digits}f}x"


def main():
    os.makedirs(OUT, exist_ok=True)
    saved = os.path.join(OUT, "saved.dxf")
    tiny = os.path.join(WORK, "tiny.dxf")
    with open(tiny, "w") as f:
        f.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
                "  0\nENDSEC\n  0\nEOF\n")
    fixed_calls = syscalls([GVZDXF, "info", tiny])
    rows = []
    for name, title in DRAWINGS:
        path = os.path.join(WORK, name + ".dxf")
        size = os.path.getsize(path)
        with open(os.path.join(WORK, name + ".counts")) as f:
            records, texts, vertices = (int(v) for v in f.read().split())
        programs = [
            ("bare32", [os.path.join(BIN, "bare_tokenizer32"), path]),
            ("bare64", [os.path.join(BIN, "bare_tokenizer"), path]),
            ("load", [GVZDXF, "info", path]),
            ("convert", [GVZDXF, "convert", path, saved]),
            ("dxflib", [os.path.join(BIN, "dxflib_reader"), path]),
        ]
        if name == "inserts":
            programs.append(("ezdxf", [PYTHON, os.path.join(HERE, "peers", "ezdxf_reader.py"), path]))
        if name in SAVE_PEERS:
            count = str(LINE_COUNTS[name])
            programs.append(("barewrite", [os.path.join(BIN, "bare_writer"), saved + ".bare", count]))
            programs.append(("dxflibwrite", [os.path.join(BIN, "dxflib_writer"), saved + ".peer", count]))
        print(f"bench: {title}", file=sys.stderr, flush=True)
        times, cpu, peak = rounds(programs)
        for extra in (saved, saved + ".bare", saved + ".peer"):
            if os.path.exists(extra):
                os.remove(extra)
        load = med(times["load"])
        # The save alone, as the user CPU time a convert takes beyond a load, run for run.
        # Wall-clock and system time are left out: the kernel's supply of the image's
        # memory varies by tenths of a second from run to run and would swamp the save.
        save = med([c - l for c, l in zip(cpu["convert"], cpu["load"])])
        calls = syscalls([GVZDXF, "info", path]) - fixed_calls
        bound_mb = (size + 1200 * records + 1200 * texts + 120 * vertices + 16 * 2**20) / 2**20
        rows.append([
            title, f"{size / 2**20:.1f}", f"{records:,}",
            fmt(med(times["bare32"])), fmt(med(times["bare64"])), fmt(load),
            ratio(load, med(times["bare32"])),
            fmt(med(times.get("dxflib"))), ratio(med(times.get("dxflib")), load),
            fmt(med(times.get("ezdxf"))),
            f"{load / records * 1e6:.2f}",
            fmt(save), fmt(med(cpu.get("barewrite"))),
            ratio(save, med(cpu.get("barewrite"))), fmt(med(cpu.get("dxflibwrite"))),
            f"{peak['load'] / 1024:.0f}", f"{bound_mb:.0f}",
            f"{calls}", f"{(size + 65535) // 65536}",
        ])
    head = ["drawing", "MiB", "records", "bare i386 s", "bare native s", "GvzDxf load s",
            "load / bare i386 (<= 2.5x)", "dxflib parse s", "dxflib / load (>= 5x)", "ezdxf read s",
            "us a record", "GvzDxf save user s", "bare snprintf writer user s",
            "save / bare (<= 0.8x)", "dxflib writer user s", "peak MiB", "memory bound MiB", "load syscalls", "64 KiB blocks"]
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    print(f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {cpu}, {os.cpu_count()} CPUs, "
          f"Linux {platform.release()}; medians of {REPS} alternating runs; load syscalls are "
          f"those beyond a one-LINE load ({fixed_calls}).")
    print()
    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(head))) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


main()
