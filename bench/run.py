#!/usr/bin/env python3
"""Runs the benchmark workloads in Ferry, Lua 5.4 and Python 3 side by side.

Builds the Ferry versions (listing -> packed executable), checks that every version of a
workload prints the same checksum line, then times them interleaved (each round runs every
version of every workload once, in a shuffled order) and prints the medians and the ratios Ferry/Lua and
Ferry/Python. A measurement, not a test: nothing here fails on a time.

The time of a run is the processor time the child used (user + system, from the kernel's
accounting of its children) unless `--clock wall` asks for wall-clock time. The processor
time leaves out the time a run waits while other processes of this machine have its
processor; it still grows when the host behind a virtual machine is busy, so on a shared
machine both measures move by tens of percent from one minute to the next, and only ratios
within one interleaved run compare.

Every run is on one processor: the first this script may use, or the one `--cpu N` names
(`--cpu any` leaves the choice to the scheduler). The two processors of the project's
machine have run the same binary up to 1.75 times apart, so runs spread over both gave
ratios that mixed the two.

usage: bench/run.py [--rounds N] [--only w1,w2,...] [--ferry build/ferry] [--clock cpu|wall]
                    [--cpu N|any]
"""
import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

WORKLOADS = [
    ("w1", "w1_numeric_loop", "W1 s=539999950 t=150000005000000.000"),
    ("w2", "w2_recursive_calls", "W2 fib(36)=14930352"),
    ("w3", "w3_sieve", "W3 count=348513 total=1742565"),
    ("w4", "w4_strings", "W4 total=26480197 hits=960000 ones=1153173 dlen=20080197"),
    ("w5", "w5_sort", "W5 h=715559 min=8 max=999997"),
]
STARTUP_RUNS = 40
STARTUP = [("empty", "startup_empty", None, ["-e", ""], ["-c", ""]),
           ("hello", "startup_hello", "hello, world", ["-e", 'print("hello, world")'],
            ["-c", 'print("hello, world")'])]


def build_ferry(ferry, name, out_dir):
    listing = HERE / "ferry" / f"{name}.lst"
    fry = out_dir / f"{name}.fry"
    exe = out_dir / name
    subprocess.run([ferry, "asm", str(listing), "-o", str(fry)], check=True)
    subprocess.run([ferry, "pack", str(fry), "-o", str(exe)], check=True)
    return [str(exe)]


CLOCK = "cpu"


def children_cpu():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def timed(cmd):
    cpu = children_cpu()
    start = time.perf_counter()
    r = subprocess.run(cmd, capture_output=True)
    elapsed = time.perf_counter() - start
    cpu = children_cpu() - cpu
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(cmd)} failed: {r.stderr.decode(errors='replace')}")
    return (cpu if CLOCK == "cpu" else elapsed), r.stdout.decode(errors="replace").replace("\r\n", "\n").strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--only", default="")
    ap.add_argument("--ferry", default=str(ROOT / "build" / "ferry"))
    ap.add_argument("--clock", choices=["cpu", "wall"], default="cpu")
    ap.add_argument("--cpu", default="")
    a = ap.parse_args()
    global CLOCK
    CLOCK = a.clock
    placement = "any processor"
    if a.cpu != "any":
        # The children inherit the affinity.
        cpu = int(a.cpu) if a.cpu else min(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {cpu})
        placement = f"processor {cpu}"
    lua = shutil.which("lua5.4")
    python = shutil.which("python3")
    if not lua or not python:
        raise SystemExit("needs lua5.4 and python3 (scripts/setup.sh installs them)")
    out_dir = ROOT / "build" / "bench"
    out_dir.mkdir(parents=True, exist_ok=True)
    only = set(a.only.split(",")) if a.only else None

    cases = []  # (label, {impl: cmd}, expected)
    startup = set()  # labels timed as the median of STARTUP_RUNS back-to-back starts
    for key, name, expected in WORKLOADS:
        if only and key not in only:
            continue
        cases.append((key, {"ferry": build_ferry(a.ferry, name, out_dir),
                            "lua": [lua, str(HERE / "lua" / f"{name}.lua")],
                            "python": [python, str(HERE / "python" / f"{name}.py")]}, expected))
    for key, name, expected, lua_args, py_args in STARTUP:
        if only and key not in only:
            continue
        cases.append((key, {"ferry": build_ferry(a.ferry, name, out_dir),
                            "lua": [lua] + lua_args, "python": [python] + py_args}, expected))
        startup.add(key)

    # Every version must print the expected line before its time counts.
    for label, cmds, expected in cases:
        for impl, cmd in cmds.items():
            _, out = timed(cmd)
            want = expected or ""
            if out != want:
                raise SystemExit(f"{label} {impl}: printed {out!r}, expected {want!r}")

    times = {(label, impl): [] for label, cmds, _ in cases for impl in cmds}
    runs = [(label, impl, cmd) for label, cmds, _ in cases for impl, cmd in cmds.items()]
    for r in range(a.rounds):
        # A fresh order each round: a short run right after a long one (Python's start) is
        # slowed by what the long one leaves behind, and no version may always be that one.
        random.Random(r).shuffle(runs)
        for label, impl, cmd in runs:
            if label in startup:
                # One start is a few milliseconds, less than the noise of one measurement:
                # each round takes the median of a burst of starts.
                times[(label, impl)].append(statistics.median(timed(cmd)[0] for _ in range(STARTUP_RUNS)))
            else:
                times[(label, impl)].append(timed(cmd)[0])
        print(f"round {r + 1}/{a.rounds} done", file=sys.stderr)

    med = {k: statistics.median(v) for k, v in times.items()}
    print(f"{'workload':10} {'ferry s':>9} {'lua s':>9} {'python s':>9} {'ferry/lua':>10} {'ferry/python':>13}")
    for label, _, _ in cases:
        f, l, p = med[(label, "ferry")], med[(label, "lua")], med[(label, "python")]
        print(f"{label:10} {f:9.4f} {l:9.4f} {p:9.4f} {f / l:10.2f} {f / p:13.2f}")
    clock = "processor time (user + system)" if CLOCK == "cpu" else "wall-clock time"
    print(f"(medians of {a.rounds} interleaved rounds on {placement}, {clock})")


if __name__ == "__main__":
    main()
