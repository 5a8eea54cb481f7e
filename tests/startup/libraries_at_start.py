#!/usr/bin/env python3
"""A console program starts without the libraries only some programs need: while it waits for
input, none of them is mapped, whether it runs packed or through `ferry run`. A program that
opens the registry has SQLite mapped once the store is open, which shows that the check sees
the difference and that the store works when its library is loaded late."""
import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# Loaded on first use (SQLite, the print service) or linked in (libffi): never at start. (Qt
# and the desktop module have their own test, desktop/console_without_qt.)
NOT_AT_START = ["libsqlite3", "libffi.so", "libcups"]

CONSOLE = """code
    stPrint [ "ready" ] 0
    stPrint [ tkBuiltin bfReadLine ] 0
    opEndRun
"""

REGISTRY = """code
    stDeclare 0 1 72 0
    stPrint [ tkMember 72 0 OpenKey [ "\\\\Software\\\\Ferry start test" ] [ 1 ] ] 0
    opObject 72 0 WriteInteger [ "n" ] [ 42 ]
    stPrint [ tkMember 72 0 ReadInteger [ "n" ] ] 0
    stPrint [ tkBuiltin bfReadLine ] 0
    opEndRun
"""


def build(ferry, work, name, listing):
    (work / f"{name}.lst").write_text(listing)
    subprocess.run([ferry, "asm", str(work / f"{name}.lst"), "-o", str(work / f"{name}.fry")], check=True)
    subprocess.run([ferry, "pack", str(work / f"{name}.fry"), "-o", str(work / name)], check=True)


def maps_while_waiting(cmd, env, lines_before_wait):
    """The program's mapped files once it has printed its first lines and waits for input,
    and everything it printed."""
    p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    first = [p.stdout.readline() for _ in range(lines_before_wait)]
    maps = Path(f"/proc/{p.pid}/maps").read_text()
    rest, _ = p.communicate(b"line\n", timeout=30)
    return maps, b"".join(first) + rest, p.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    ferry = ap.parse_args().ferry
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_DATA_HOME"] = str(work / "data")
        build(ferry, work, "console", CONSOLE)
        build(ferry, work, "registry", REGISTRY)

        for cmd in ([str(work / "console")], [ferry, "run", str(work / "console.fry")]):
            maps, out, status = maps_while_waiting(cmd, env, 1)
            if out != b"ready\r\nline\r\n" or status != 0:
                failures.append(f"{cmd}: printed {out!r}, status {status}")
            for lib in NOT_AT_START:
                if lib in maps:
                    failures.append(f"{cmd}: {lib} is mapped in a console program")

        maps, out, status = maps_while_waiting([str(work / "registry")], env, 2)
        if out != b"1\r\n42\r\nline\r\n" or status != 0:
            failures.append(f"the registry program printed {out!r}, status {status}")
        if "libsqlite3" not in maps:
            failures.append("a program with an open registry store has no SQLite mapped (the check sees nothing)")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
