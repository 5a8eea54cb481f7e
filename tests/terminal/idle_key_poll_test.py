#!/usr/bin/env python3
"""A program that waits for a key by polling (bfInkey in a tight loop) must cost next to no
CPU while it waits, and still see the key at once.

Usage: idle_key_poll_test.py FERRY
"""
import os
import subprocess
import sys
import tempfile
import time

IDLE_LOOP = """code
    stDeclare 0 1 0 0
loop:
    opAssignVar 0 0 [ tkBuiltin bfInkey ]
    stJumpIfFalse [ tkVariable 0 0 "q" tkEqual ] @loop
    stPrint [ "got it" ] 0
    opEndRun
"""


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def main():
    ferry = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        listing = os.path.join(work, "idle.lst")
        program = os.path.join(work, "idle.fry")
        with open(listing, "w") as f:
            f.write(IDLE_LOOP)
        subprocess.run([ferry, "asm", listing, "-o", program], check=True)
        p = subprocess.Popen([ferry, "run", program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            time.sleep(1.5)
            used = cpu_seconds(p.pid)
            start = time.monotonic()
            p.stdin.write(b"q")
            p.stdin.flush()
            out, _ = p.communicate(timeout=10)
            reaction = time.monotonic() - start
        finally:
            if p.poll() is None:
                p.kill()
        failures = []
        if used > 0.3:
            failures.append(f"the idle key loop used {used:.2f} s of CPU in 1.5 s")
        if reaction > 0.5:
            failures.append(f"the key took {reaction:.2f} s to arrive")
        if out != b"got it\r\n" or p.returncode != 0:
            failures.append(f"the program printed {out!r} and exited {p.returncode}")
        for f in failures:
            print("FAIL:", f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
