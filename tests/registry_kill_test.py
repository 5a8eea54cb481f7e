#!/usr/bin/env python3
"""Registry values survive a program killed in the middle of writing.

A writer program writes two values in turn, forever: `a` := i, then `b` := i. The test kills
it with SIGKILL after it has run a while, then runs a reader program on the same store. Every
write is one transaction, so the reader must find `a` = n and `b` = n or n - 1 for some
n >= 1, and the database must pass SQLite's integrity check. Three rounds: each writer starts on the store the killed
one left behind. Nothing touches the user's registry: the
programs run with XDG_DATA_HOME in a scratch folder.
"""
import argparse
import os
import signal
import sqlite3
import subprocess
import sys
import time
from pathlib import Path


def build(ferry, listing, out):
    subprocess.run([ferry, "asm", str(listing), "-o", str(out)], check=True, capture_output=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--listings", required=True)
    a = ap.parse_args()

    work = Path(a.work) / "registry-kill"
    subprocess.run(["rm", "-rf", str(work)], check=True)
    work.mkdir(parents=True)
    env = dict(os.environ, XDG_DATA_HOME=str(work / "data"))
    listings = Path(a.listings)
    for name in ("writer", "reader"):
        build(a.ferry, listings / f"{name}.lst", work / f"{name}.fry")

    db = work / "data" / "ferry" / "registry.sqlite3"
    failures = []
    for round_ in range(3):
        writer = subprocess.Popen([a.ferry, "run", str(work / "writer.fry")], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # Wait until the writer has committed something, then a little longer, then kill it.
        deadline = time.time() + 20
        while time.time() < deadline and not db.exists():
            time.sleep(0.05)
        time.sleep(0.3 + 0.2 * round_)
        writer.send_signal(signal.SIGKILL)
        writer.wait()
        if writer.returncode != -signal.SIGKILL:
            failures.append(f"round {round_}: the writer ended by itself ({writer.returncode}): "
                            + writer.stderr.read().decode(errors="replace"))
            break

        r = subprocess.run([a.ferry, "run", str(work / "reader.fry")], env=env,
                           capture_output=True, timeout=60)
        out = r.stdout.decode().split()
        if r.returncode != 0 or len(out) != 2:
            failures.append(f"round {round_}: reader failed: {r.stdout!r} {r.stderr!r}")
            break
        a_value, b_value = int(out[0]), int(out[1])
        if a_value < 1 or b_value not in (a_value, a_value - 1):
            failures.append(f"round {round_}: inconsistent values a={a_value} b={b_value}")
        with sqlite3.connect(db) as con:
            check = con.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            failures.append(f"round {round_}: integrity check: {check}")
        print(f"round {round_}: killed after a={a_value} b={b_value}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
