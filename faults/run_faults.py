#!/usr/bin/env python3
"""The fault experiment: puts each deliberate fault of faults/*.toml into a private copy
of the tree, builds, runs the tests that can see it, puts it back, and says whether a
test caught it.

A fault is one replacement in one file: `find` must occur exactly once in the tree as it
stands (not at all: the fault is "stale", the code moved; more than once: "ambiguous"),
and `replace` takes its place. `mistake` says what real mistake it stands for. `tests`
names the ctest tests that can see it (a list file's own `tests` stand for those of its
faults that name none; none at all: every test); `preset` the build that runs
them ("linux", or "sanitize" for a fault that only the sanitizers see). A fault that no
test can catch says why in `not_caught` (equivalent code, or why no test can see it).

The faults run in parallel, one at a time in each of N copies of the tree under the work
folder (build/faults by default), each with its own incremental build. The tree the
script belongs to is only read: the copies are brought up to date with it at the start
(its tracked and untracked files, uncommitted changes included), and a copy's file is
put back as soon as its fault's tests have run, on every path (Ctrl-C, SIGTERM, SIGHUP
and errors included); a copy left with a fault by a killed run is put right by the next.

Usage: run_faults.py [--jobs N] [--build-jobs N] [--work DIR] [--all-tests] [--check]
                     [--list] [SELECTOR...]
A selector is a fault's id, an area (the name of its list file) or a glob of ids.
Exit status: 0 when every fault chosen was caught or is explained in the list as not
caught, 1 otherwise (not caught without an explanation, stale, ambiguous, not building,
or an explanation of one that a test now catches), 2 for wrong usage or a broken list.
"""

import argparse
import fnmatch
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import tomllib
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LISTS = ROOT / "faults"
PRESETS = ("linux", "sanitize")
# Tests that judge by the clock (a stop sent while a batch runs): under the load of the
# copies building and testing at once they fail on their own, so a run of every test
# leaves them out, and no fault names them.
UNRELIABLE = ("cli_stop",)
SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


@dataclass
class Fault:
    id: str
    area: str
    file: str
    mistake: str
    find: str
    replace: str
    tests: list
    preset: str
    not_caught: str
    source: str  # list file, for messages


@dataclass
class Outcome:
    fault: Fault
    status: str  # caught, not caught, stale, ambiguous, broken, stopped
    detail: str = ""
    seconds: float = 0.0


class ListError(Exception):
    pass


def load_faults():
    faults = []
    seen = {}
    keys = {"id", "file", "mistake", "find", "replace", "tests", "preset", "not_caught"}
    for path in sorted(LISTS.glob("*.toml")):
        with open(path, "rb") as f:
            try:
                data = tomllib.load(f)
            except tomllib.TOMLDecodeError as e:
                raise ListError(f"{path.name}: {e}")
        unknown = set(data) - {"fault", "tests"}
        if unknown:
            raise ListError(f"{path.name}: unknown keys {sorted(unknown)}")
        default_tests = data.get("tests", [])
        for i, entry in enumerate(data.get("fault", [])):
            where = f"{path.name}: fault {i + 1}"
            unknown = set(entry) - keys
            if unknown:
                raise ListError(f"{where}: unknown keys {sorted(unknown)}")
            for key in ("id", "file", "mistake", "find"):
                if not isinstance(entry.get(key), str) or not entry[key]:
                    raise ListError(f"{where}: '{key}' missing or empty")
            if not isinstance(entry.get("replace"), str):
                raise ListError(f"{where}: 'replace' missing (it may be empty: a deletion)")
            fid = entry["id"]
            if fid in seen:
                raise ListError(f"{where}: id '{fid}' also in {seen[fid]}")
            seen[fid] = path.name
            if entry["find"] == entry["replace"]:
                raise ListError(f"{where} ({fid}): replace equals find")
            tests = entry.get("tests", default_tests)
            if not isinstance(tests, list) or not all(isinstance(t, str) for t in tests):
                raise ListError(f"{where} ({fid}): 'tests' must be a list of test names")
            preset = entry.get("preset", "linux")
            if preset not in PRESETS:
                raise ListError(f"{where} ({fid}): preset must be one of {PRESETS}")
            faults.append(Fault(fid, path.stem, entry["file"], entry["mistake"], entry["find"],
                                entry["replace"], tests, preset, entry.get("not_caught", ""),
                                path.name))
    return faults


def select(faults, selectors):
    if not selectors:
        return faults
    chosen = []
    for f in faults:
        if any(s == f.area or fnmatch.fnmatchcase(f.id, s) for s in selectors):
            chosen.append(f)
    unmatched = [s for s in selectors
                 if not any(s == f.area or fnmatch.fnmatchcase(f.id, s) for f in faults)]
    if unmatched:
        raise ListError(f"no fault matches {', '.join(unmatched)}")
    return chosen


def occurrences(fault):
    path = ROOT / fault.file
    if not path.is_file():
        return 0
    return path.read_text(encoding="utf-8", errors="surrogateescape").count(fault.find)


def tree_files():
    """The files of the tree as the developer sees it: tracked and untracked, not ignored."""
    out = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", "--cached", "--others",
                          "--exclude-standard"], check=True, capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p and (ROOT / p).is_file()]


class Stopped(Exception):
    pass


class Runner:
    """Runs processes in their own process groups so that a stop can end them by id."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopping = threading.Event()

    def run(self, args, cwd, log, env=None, timeout=None):
        if self.stopping.is_set():
            raise Stopped()
        full_env = dict(os.environ)
        if env:
            full_env.update(env)
        with open(log, "ab") as out:
            out.write(("$ " + " ".join(args) + "\n").encode())
            out.flush()
            proc = subprocess.Popen(args, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                                    env=full_env, start_new_session=True)
            with self.lock:
                self.running.add(proc)
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.end(proc)
                proc.wait()
                return None
            finally:
                with self.lock:
                    self.running.discard(proc)
        if self.stopping.is_set():
            raise Stopped()
        return proc.returncode

    @staticmethod
    def end(proc):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def stop(self):
        self.stopping.set()
        with self.lock:
            for proc in list(self.running):
                self.end(proc)


class Slot:
    """A private copy of the tree with its own builds."""

    def __init__(self, index, work, runner, build_jobs, files):
        self.index = index
        self.dir = work / f"slot{index}"
        self.src = self.dir / "src"
        self.runner = runner
        self.build_jobs = build_jobs
        self.files = files
        self.configured = set()

    def log(self, name):
        return self.dir / f"{name}.log"

    def sync(self):
        """Makes the copy hold exactly the tree's files; a file that differs is written anew
        (a fresh time stamp, so that the incremental build takes it)."""
        self.src.mkdir(parents=True, exist_ok=True)
        wanted = set(self.files)
        for rel in self.files:
            mine = ROOT / rel
            theirs = self.src / rel
            data = mine.read_bytes()
            if not theirs.is_file() or theirs.read_bytes() != data:
                theirs.parent.mkdir(parents=True, exist_ok=True)
                if theirs.is_symlink():
                    theirs.unlink()
                theirs.write_bytes(data)
                shutil.copymode(mine, theirs)
        for dirpath, dirnames, filenames in os.walk(self.src):
            rel_dir = Path(dirpath).relative_to(self.src)
            if rel_dir == Path("."):
                dirnames[:] = [d for d in dirnames if d not in ("build", ".git")]
            for name in filenames:
                rel = str(rel_dir / name) if rel_dir != Path(".") else name
                if rel not in wanted:
                    (Path(dirpath) / name).unlink()
        # Tests that read drawings beside the project (../shared) find them from the copy.
        shared = ROOT.parent / "shared"
        link = self.dir / "shared"
        if shared.is_dir() and not link.exists():
            link.symlink_to(shared)

    def build(self, preset, targets, name):
        """Configures (once a run) and builds `targets` (None: everything); True on success.
        The output goes to the log `name`.build.log."""
        log = self.log(f"{name}.build")
        log.unlink(missing_ok=True)
        if preset not in self.configured:
            # Warnings do not stop a fault's build: the experiment asks what the tests see
            # (a fault that leaves a variable unused is no less a fault).
            if self.runner.run(["cmake", "--preset", preset, "-DGVZ_WERROR=OFF"], self.src,
                               log) != 0:
                return False
            self.configured.add(preset)
        args = ["cmake", "--build", "--preset", preset, "-j", str(self.build_jobs)]
        if targets:
            args += ["--target", *targets]
        return self.runner.run(args, self.src, log) == 0

    def test(self, preset, tests, timeout, name):
        """Runs the ctest tests (empty: all but the unreliable ones); returns the failed ones
        with their failing cases. The output goes to the log `name`.test.log."""
        log = self.log(f"{name}.test")
        log.unlink(missing_ok=True)
        args = ["ctest", "--output-on-failure", "-j", str(self.build_jobs), "--timeout",
                str(timeout)]
        if tests:
            args += ["-R", "^(" + "|".join(re.escape(t) for t in tests) + ")$"]
        else:
            args += ["-E", "^(" + "|".join(re.escape(t) for t in UNRELIABLE) + ")$"]
        env = SANITIZER_ENV if preset == "sanitize" else None
        rc = self.runner.run(args, self.src / "build" / preset, log, env=env,
                             timeout=timeout * 4)
        text = log.read_text(errors="replace")
        if rc is None:
            return ["(ctest timed out)"], text
        return failures(text) if rc != 0 else [], text


def failures(ctest_output):
    """The failed tests of a ctest run, each with its failed GoogleTest cases."""
    failed = re.findall(r"^\s*\d+ - (\S+) \(([^)]*)\)", ctest_output, re.M)
    cases = {}
    current = None
    for line in ctest_output.splitlines():
        m = re.match(r"\s*\d+/\d+ Test\s+#\d+: (\S+) ", line)
        if m:
            current = m.group(1)
            continue
        m = re.match(r"\[  FAILED  \] ([A-Za-z_][\w/]*\.[\w/]+)", line)
        if m and current:
            cases.setdefault(current, [])
            if m.group(1) not in cases[current]:
                cases[current].append(m.group(1))
    result = []
    for name, why in failed:
        label = name
        if cases.get(name):
            shown = cases[name][:3]
            more = len(cases[name]) - len(shown)
            label += ": " + ", ".join(shown) + (f" and {more} more" if more > 0 else "")
        elif why != "Failed":
            label += f" ({why})"
        result.append(label)
    if not result:
        result = ["(ctest failed without naming a test)"]
    return result


GTEST_PREFIX = "test_"


def build_targets(tests):
    """The build targets that the tests need: each GoogleTest executable is its own target
    and the plug-in and gvzdxf are built beside it (a test may run them); any other test
    (the shell tests, the corpus, the fuzz replays) takes the whole build."""
    if not tests or any(not t.startswith(GTEST_PREFIX) for t in tests):
        return None
    return list(tests) + ["GvzDxf", "gvzdxf"]


def run_fault(slot, fault, args):
    start = time.monotonic()
    tests = [] if args.all_tests else fault.tests
    path = slot.src / fault.file
    original = path.read_bytes()
    text = original.decode("utf-8", errors="surrogateescape")
    if text.count(fault.find) != 1:
        return Outcome(fault, "stale", "the copy differs from the tree")
    faulty = text.replace(fault.find, fault.replace, 1).encode("utf-8", errors="surrogateescape")
    try:
        path.write_bytes(faulty)
        if not slot.build(fault.preset, build_targets(tests), fault.id):
            return Outcome(fault, "broken", f"does not build (see {slot.log(fault.id + '.build')})",
                           time.monotonic() - start)
        failed, _ = slot.test(fault.preset, tests, args.timeout, fault.id)
    finally:
        # A new time stamp: the next build compiles the file as it was.
        path.write_bytes(original)
    seconds = time.monotonic() - start
    if failed:
        return Outcome(fault, "caught", "; ".join(failed), seconds)
    return Outcome(fault, "not caught", "", seconds)


def baseline(slot, preset, tests, args):
    """The tree without a fault must build and pass the tests that judge the faults."""
    name = f"baseline-{preset}"
    if not slot.build(preset, None, name):
        raise RuntimeError(f"the tree does not build ({preset}): see {slot.log(name + '.build')}")
    failed, _ = slot.test(preset, tests, args.timeout, name)
    if failed:
        raise RuntimeError(f"the tree fails without a fault ({preset}): {'; '.join(failed)} "
                           f"(see {slot.log(name + '.test')})")


def line(outcome, index, total):
    f = outcome.fault
    status = outcome.status
    if status == "not caught" and f.not_caught:
        status = "not caught (explained)"
    detail = f"  {outcome.detail}" if outcome.detail else ""
    return f"[{index:3}/{total}] {status:24} {f.id:34} {outcome.seconds:5.0f} s{detail}"


def summary(outcomes, chosen):
    areas = {}
    for o in outcomes:
        areas.setdefault(o.fault.area, []).append(o)
    rows = ["", "| area | faults | caught | not caught | of them explained | stale | other |",
            "|---|---:|---:|---:|---:|---:|---:|"]
    totals = [0] * 6

    def counts(items):
        caught = sum(o.status == "caught" for o in items)
        missed = [o for o in items if o.status == "not caught"]
        explained = sum(bool(o.fault.not_caught) for o in missed)
        stale = sum(o.status in ("stale", "ambiguous") for o in items)
        other = len(items) - caught - len(missed) - stale
        return [len(items), caught, len(missed), explained, stale, other]

    for area in sorted(areas):
        c = counts(areas[area])
        totals = [a + b for a, b in zip(totals, c)]
        rows.append(f"| {area} | " + " | ".join(map(str, c)) + " |")
    rows.append("| **all** | " + " | ".join(f"**{v}**" for v in totals) + " |")
    live = totals[1] + totals[2]
    share = 100.0 * totals[1] / live if live else 0.0
    rows.append("")
    rows.append(f"{totals[1]} of {live} faults that apply caught ({share:.1f} %); "
                f"{totals[4]} stale, {totals[5]} that did not build or were stopped; "
                f"{len(chosen)} chosen.")
    missed = [o for o in outcomes if o.status == "not caught"]
    if missed:
        rows += ["", "Not caught:"]
        for o in missed:
            why = o.fault.not_caught or "NOT EXPLAINED: add a test that sees it, or say why none can"
            rows.append(f"- {o.fault.id} ({o.fault.file}): {o.fault.mistake.strip()} -- {why.strip()}")
    wrong = [o for o in outcomes if o.status not in ("caught", "not caught")]
    if wrong:
        rows += ["", "Not run:"]
        for o in wrong:
            rows.append(f"- {o.fault.id} ({o.fault.file}): {o.status} {o.detail}")
    claimed = [o for o in outcomes if o.status == "caught" and o.fault.not_caught]
    if claimed:
        rows += ["", "Caught although the list explains them as not caught (drop the explanation):"]
        rows += [f"- {o.fault.id}: {o.detail}" for o in claimed]
    return "\n".join(rows), share


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("selectors", nargs="*", help="fault ids, areas or globs of ids")
    parser.add_argument("--jobs", type=int, default=4, help="copies of the tree at work (4)")
    parser.add_argument("--build-jobs", type=int, default=2,
                        help="build and test processes of each copy (2)")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "faults",
                        help="folder of the copies and logs (build/faults)")
    parser.add_argument("--all-tests", action="store_true",
                        help="run every test for every fault, not only those it names")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a test may take")
    parser.add_argument("--check", action="store_true",
                        help="only check the list against the tree (stale, ambiguous)")
    parser.add_argument("--list", action="store_true", help="print the faults and exit")
    args = parser.parse_args()
    if args.jobs < 1 or args.build_jobs < 1:
        parser.error("--jobs and --build-jobs take a positive number")
    work = args.work.resolve()
    if work == ROOT or ROOT.is_relative_to(work):
        parser.error("the work folder must not hold the tree")

    try:
        chosen = select(load_faults(), args.selectors)
    except ListError as e:
        print(f"fault list: {e}", file=sys.stderr)
        return 2
    if args.list:
        for f in chosen:
            print(f"{f.id:34} {f.area:12} {f.file}  {f.mistake.strip()}")
        return 0

    outcomes = []
    runnable = []
    for f in chosen:
        n = occurrences(f)
        if n == 1:
            runnable.append(f)
        else:
            outcomes.append(Outcome(f, "stale" if n == 0 else "ambiguous",
                                    "the text to find is not in the file" if n == 0 else
                                    f"the text to find occurs {n} times"))
    for o in outcomes:
        print(f"{o.status:10} {o.fault.id}: {o.detail} ({o.fault.file})")
    if args.check:
        print(f"{len(runnable)} of {len(chosen)} faults apply to the tree")
        return 1 if outcomes else 0

    runner = Runner()

    def on_signal(signum, _frame):
        print(f"\nstopping ({signal.Signals(signum).name}): putting the copies back",
              file=sys.stderr)
        runner.stop()

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, on_signal)

    work.mkdir(parents=True, exist_ok=True)
    files = tree_files()
    slots = [Slot(i, work, runner, args.build_jobs, files)
             for i in range(min(args.jobs, max(1, len(runnable))))]
    presets = sorted({f.preset for f in runnable})
    judged = {p: sorted({t for f in runnable if f.preset == p for t in f.tests})
              for p in presets}
    if args.all_tests or any(not f.tests for f in runnable):
        judged = {p: [] for p in presets}

    started = time.monotonic()
    queue = list(runnable)
    queue_lock = threading.Lock()
    errors = []
    total = len(chosen)
    done = [len(outcomes)]

    def prepare(slot):
        slot.sync()
        if slot.index == 0:
            for preset in presets:
                baseline(slot, preset, judged[preset], args)

    def work_on(slot):
        try:
            prepare(slot)
            while not runner.stopping.is_set():
                with queue_lock:
                    if not queue:
                        return
                    fault = queue.pop(0)
                try:
                    outcome = run_fault(slot, fault, args)
                except Stopped:
                    outcome = Outcome(fault, "stopped")
                with queue_lock:
                    outcomes.append(outcome)
                    done[0] += 1
                    print(line(outcome, done[0], total), flush=True)
        except Stopped:
            pass
        except Exception as e:  # a copy that cannot work stops the run
            errors.append(f"copy {slot.index}: {e}")
            runner.stop()

    # The faulted files as the copies take them: the tree may change while the run goes on
    # (a merge), and the copies keep what they were given.
    faulted = sorted({f.file for f in runnable})
    given = {rel: (ROOT / rel).read_bytes() for rel in faulted if (ROOT / rel).is_file()}
    print(f"{len(runnable)} faults in {len(slots)} copies under {work} "
          f"(presets: {', '.join(presets) or 'none'})", flush=True)
    threads = [threading.Thread(target=work_on, args=(s,)) for s in slots]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.5)

    # Every copy must hold the tree it was given again, whatever happened.
    for slot in slots:
        for rel, mine in given.items():
            theirs = slot.src / rel
            if theirs.is_file() and theirs.read_bytes() != mine:
                theirs.write_bytes(mine)
                errors.append(f"copy {slot.index}: {rel} had to be put back at the end")
    moved = [rel for rel, mine in given.items()
             if not (ROOT / rel).is_file() or (ROOT / rel).read_bytes() != mine]
    if moved:
        print(f"note: the tree changed during the run ({', '.join(moved)}); the results are "
              "those of the tree as it was at the start", flush=True)

    for e in errors:
        print(f"error: {e}", file=sys.stderr)
    if runner.stopping.is_set() and not errors:
        print("stopped: every copy holds the tree again", file=sys.stderr)
        return 130

    order = {f.id: i for i, f in enumerate(chosen)}
    outcomes.sort(key=lambda o: order[o.fault.id])
    report, share = summary(outcomes, chosen)
    report += f"\n\n{time.monotonic() - started:.0f} s in all."
    print(report)
    (work / "results.md").write_text("\n".join(line(o, i + 1, total)
                                               for i, o in enumerate(outcomes)) + "\n" + report + "\n")
    print(f"(results in {work / 'results.md'})")
    bad = [o for o in outcomes if o.status not in ("caught", "not caught")
           or (o.status == "not caught" and not o.fault.not_caught)
           or (o.status == "caught" and o.fault.not_caught)]
    return 1 if bad or errors else 0


if __name__ == "__main__":
    sys.exit(main())
