#!/usr/bin/env python3
"""A console program never loads Qt or the desktop module: its mapped files are read while it
waits for input. As a check that the test can see the difference, a program that shows a
message box (headless) has them mapped while the box is open."""
import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CONSOLE = """code
    stPrint [ "ready" ] 0
    stPrint [ tkBuiltin bfReadLine ] 0
    opEndRun
"""

WINDOWED = """code
    stPrint [ tkBuiltin bfMessageBox [ "Hello" ] [ "Box" ] [ 0 ] ] 0
    opEndRun
"""


def mapped(pid):
    return Path(f"/proc/{pid}/maps").read_text()


def uses_qt(maps):
    return "libQt6" in maps or "ferry-desktop" in maps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    a = ap.parse_args()
    ferry = a.ferry
    if not (Path(ferry).parent / "ferry-desktop.so").exists():
        print("skipped: the desktop module is linked into this build")
        return 0
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory() as work:
        w = Path(work)
        failures = []

        (w / "console.lst").write_text(CONSOLE)
        subprocess.run([ferry, "asm", str(w / "console.lst"), "-o", str(w / "console.fry")], check=True)
        subprocess.run([ferry, "pack", str(w / "console.fry"), "-o", str(w / "console")], check=True)
        for cmd in ([str(w / "console")], [ferry, "run", "--headless", str(w / "console.fry")]):
            p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
            p.stdout.readline()  # "ready": the program is running and now waits for input
            maps = mapped(p.pid)
            p.communicate(b"line\n", timeout=30)
            if uses_qt(maps):
                failures.append(f"{cmd}: a console program has Qt mapped")

        (w / "windowed.lst").write_text(WINDOWED)
        (w / "answer.script").write_text("wait 3000\nanswer OK\n")
        subprocess.run([ferry, "asm", str(w / "windowed.lst"), "-o", str(w / "windowed.fry")], check=True)
        p = subprocess.Popen([ferry, "run", "--headless", "--script", str(w / "answer.script"), str(w / "windowed.fry")],
                             stdout=subprocess.PIPE, env=env)
        seen = False
        deadline = time.time() + 20
        while time.time() < deadline and p.poll() is None and not seen:
            seen = uses_qt(mapped(p.pid))
            time.sleep(0.05)
        out, _ = p.communicate(timeout=30)
        if not seen:
            failures.append("a program showing a message box did not map Qt (the check sees nothing)")
        if out != b"1\r\n":
            failures.append(f"the message box program printed {out!r}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
