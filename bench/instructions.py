#!/usr/bin/env python3
"""Counts instructions per W1 loop iteration, per W2 call and per W4 outer iteration, for
Ferry (with the compiled-code table and on the interpreter alone) and for Lua 5.4, with
callgrind.

Each workload runs at two sizes; the difference of the two instruction totals divided by the
difference of the iterations (or calls) is the cost of one, free of start-up and shutdown.
Instruction counts do not depend on the machine's load, unlike times. Needs valgrind.

usage: bench/instructions.py [--ferry build/ferry]
"""
import argparse
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def instructions(cmd, env=None):
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "cg.out"
        r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd,
                           capture_output=True, env=env)
        m = re.search(rb"Collected : (\d+)", r.stderr)
        if r.returncode != 0 or not m:
            raise SystemExit(f"{' '.join(cmd)} failed: {r.stderr.decode(errors='replace')[-500:]}")
        return int(m.group(1))


def ferry_program(ferry, listing_text, work, name):
    lst = work / f"{name}.lst"
    lst.write_text(listing_text)
    subprocess.run([ferry, "asm", str(lst), "-o", str(work / f"{name}.fry")], check=True)
    subprocess.run([ferry, "pack", str(work / f"{name}.fry"), "-o", str(work / name)], check=True)
    return [str(work / name)]


def fib_calls(n):
    a, b = 1, 1  # calls(0), calls(1)
    for _ in range(n - 1):
        a, b = b, a + b + 1
    return b if n >= 1 else a


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", default=str(ROOT / "build" / "ferry"))
    a = ap.parse_args()
    lua = shutil.which("lua5.4")
    if not shutil.which("valgrind") or not lua:
        raise SystemExit("needs valgrind and lua5.4")
    w1 = (HERE / "ferry" / "w1_numeric_loop.lst").read_text()
    w2 = (HERE / "ferry" / "w2_recursive_calls.lst").read_text()
    w1_lua = (HERE / "lua" / "w1_numeric_loop.lua").read_text()
    w2_lua = (HERE / "lua" / "w2_recursive_calls.lua").read_text()
    interpreted = dict(os.environ, FERRY_NO_COMPILE="1")
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        rows = []
        small, large = 200000, 400000
        f_small = ferry_program(a.ferry, w1.replace("30000000", str(small)), work, "w1s")
        f_large = ferry_program(a.ferry, w1.replace("30000000", str(large)), work, "w1l")
        (work / "w1s.lua").write_text(w1_lua.replace("30000000", str(small)))
        (work / "w1l.lua").write_text(w1_lua.replace("30000000", str(large)))
        per = lambda c1, c2, n: (c2 - c1) / n
        rows.append(("W1 per loop iteration",
                     per(instructions(f_small), instructions(f_large), large - small),
                     per(instructions(f_small, interpreted), instructions(f_large, interpreted), large - small),
                     per(instructions([lua, str(work / "w1s.lua")]), instructions([lua, str(work / "w1l.lua")]),
                         large - small)))
        n1, n2 = 20, 23
        calls = fib_calls(n2) - fib_calls(n1)
        f_small = ferry_program(a.ferry, w2.replace("tkLiteral 3 36", f"tkLiteral 3 {n1}"), work, "w2s")
        f_large = ferry_program(a.ferry, w2.replace("tkLiteral 3 36", f"tkLiteral 3 {n2}"), work, "w2l")
        (work / "w2s.lua").write_text(w2_lua.replace("fib(36)", f"fib({n1})"))
        (work / "w2l.lua").write_text(w2_lua.replace("fib(36)", f"fib({n2})"))
        rows.append(("W2 per call",
                     per(instructions(f_small), instructions(f_large), calls),
                     per(instructions(f_small, interpreted), instructions(f_large, interpreted), calls),
                     per(instructions([lua, str(work / "w2s.lua")]), instructions([lua, str(work / "w2l.lua")]),
                         calls)))
        w4 = (HERE / "ferry" / "w4_strings.lst").read_text()
        w4_lua = (HERE / "lua" / "w4_strings.lua").read_text()
        small, large = 20000, 40000
        f_small = ferry_program(a.ferry, w4.replace("400000", str(small)), work, "w4s")
        f_large = ferry_program(a.ferry, w4.replace("400000", str(large)), work, "w4l")
        (work / "w4s.lua").write_text(w4_lua.replace("400000", str(small)))
        (work / "w4l.lua").write_text(w4_lua.replace("400000", str(large)))
        rows.append(("W4 per outer iteration",
                     per(instructions(f_small), instructions(f_large), large - small),
                     per(instructions(f_small, interpreted), instructions(f_large, interpreted), large - small),
                     per(instructions([lua, str(work / "w4s.lua")]), instructions([lua, str(work / "w4l.lua")]),
                         large - small)))
        empty = ferry_program(a.ferry, (HERE / "ferry" / "startup_empty.lst").read_text(), work, "empty")
        rows.append(("start-up, empty program", instructions(empty), instructions(empty, interpreted),
                     instructions([lua, "-e", ""])))
    print("| measure | Ferry | Ferry, interpreter alone | Lua 5.4 | Ferry/Lua |")
    print("|---|---|---|---|---|")
    for name, f, fi, l in rows:
        print(f"| {name} | {f:,.0f} | {fi:,.0f} | {l:,.0f} | {f / l:.2f} |")


if __name__ == "__main__":
    main()
