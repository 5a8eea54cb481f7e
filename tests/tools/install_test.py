#!/usr/bin/env python3
"""`cmake --install` into a fresh prefix gives a working ferry: it finds its runtime from
its own place (no FERRY_RUNTIME, no build folder), packs a program that runs, and the man
page and bash completion are in place.

Run as: install_test.py BUILD_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    build, source = Path(sys.argv[1]), Path(sys.argv[2])
    prefix = Path(tempfile.mkdtemp(prefix="ferry-install-"))
    failures = []
    try:
        r = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], capture_output=True, timeout=120)
        if r.returncode != 0:
            print(r.stdout.decode(), r.stderr.decode())
            return 1
        ferry = prefix / "bin" / "ferry"
        runtimes = list(prefix.glob("lib*/**/ferry/ferry-runtime"))
        if not ferry.is_file() or len(runtimes) != 1:
            failures.append(f"ferry or ferry-runtime missing: {sorted(str(p) for p in prefix.rglob('*'))}")
        if not (prefix / "share/bash-completion/completions/ferry").is_file():
            failures.append("no bash completion")
        if shutil.which("scdoc") and not (prefix / "share/man/man1/ferry.1").is_file():
            failures.append("no man page")

        work = Path(tempfile.mkdtemp(prefix="ferry-installed-"))
        env = {k: v for k, v in os.environ.items() if k != "FERRY_RUNTIME"}
        env["PATH"] = "/usr/bin:/bin"
        shutil.copy(source / "examples" / "count.lst", work / "count.lst")
        for args in (["asm", "count.lst"], ["pack", "count.fry"]):
            r = subprocess.run([str(ferry), *args], cwd=work, env=env, capture_output=True, timeout=60)
            if r.returncode != 0:
                failures.append(f"ferry {' '.join(args)}: {r.stderr.decode()}")
        if not failures:
            r = subprocess.run([str(work / "count")], capture_output=True, timeout=60)
            if r.stdout != b"1\r\n2\r\n3\r\n":
                failures.append(f"the packed program printed {r.stdout!r}")
        shutil.rmtree(work)
    finally:
        shutil.rmtree(prefix)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
