#!/usr/bin/env python3
"""Runs one program test: a listing with its expectations written in comments.

The listing is assembled with `ferry asm`, disassembled and assembled again (the bytes must
not change), packed with the runtime into a Linux executable (`ferry pack`) and run. Its
standard output must equal the expected text exactly; its exit status and standard error
must match too.

Expectations, anywhere in the listing:
  ;> text        a line of expected output ending in CR LF (the print statement's line end)
  ;| text        a line ending in a bare LF (standard-output writes)
  ;- text        text with no line end
                 (escapes in expected text: \\r \\n \\t \\\\ \\xHH)
  ;! exit: N           expected exit status (default 0)
  ;! stderr: TEXT      a text standard error must contain (default: standard error is empty)
  ;! args: A B ...     command-line arguments for the program
  ;! stdin: TEXT       standard input (escapes as above; default empty)
  ;! env: NAME=VALUE   an environment variable for the program
  ;! trailer: N        pack by hand with N as the length trailer (for malformed files)
  ;! no-roundtrip      skip the disassembly round trip
  ;! runs: N          run the program N times in a row (expected output: all runs')
  ;! scratch           run in a fresh empty folder (the current directory, and
                       XDG_DATA_HOME so the registry and drive folders start empty too)
  ;! foreign-runtime   run with `ferry run` from a file that has another runtime in front of
                       the image (as the old compiler's Windows executables do)
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path


def unescape(s: str) -> bytes:
    out = bytearray()
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            e = s[i + 1]
            if e == "x":
                out.append(int(s[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"r": b"\r", "n": b"\n", "t": b"\t", "\\": b"\\"}.get(e, ("\\" + e).encode())
            i += 2
            continue
        out += c.encode("latin-1")
        i += 1
    return bytes(out)


def parse_expectations(text: str):
    exp = {"stdout": b"", "exit": 0, "stderr": None, "args": [], "stdin": b"", "env": {},
           "trailer": None, "roundtrip": True, "foreign": False, "scratch": False, "runs": 1}
    for line in text.splitlines():
        s = line.strip()
        m = re.match(r";([>|\-])( ?)(.*)$", s)
        if m and not s.startswith(";;"):
            body = unescape(line.split(";" + m.group(1), 1)[1][len(m.group(2)):])
            exp["stdout"] += body + {">": b"\r\n", "|": b"\n", "-": b""}[m.group(1)]
            continue
        m = re.match(r";!\s*([a-z-]+):?\s*(.*)$", s)
        if not m:
            continue
        key, value = m.group(1), m.group(2)
        if key == "exit":
            exp["exit"] = int(value)
        elif key == "stderr":
            exp["stderr"] = value
        elif key == "args":
            exp["args"] = shlex.split(value)
        elif key == "stdin":
            exp["stdin"] = unescape(value)
        elif key == "env":
            name, _, val = value.partition("=")
            exp["env"][name] = val
        elif key == "trailer":
            exp["trailer"] = int(value, 0)
        elif key == "no-roundtrip":
            exp["roundtrip"] = False
        elif key == "foreign-runtime":
            exp["foreign"] = True
        elif key == "scratch":
            exp["scratch"] = True
        elif key == "runs":
            exp["runs"] = int(value)
    return exp


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=60, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("listing")
    a = ap.parse_args()

    listing = Path(a.listing)
    work = Path(a.work) / listing.parent.name
    work.mkdir(parents=True, exist_ok=True)
    stem = work / listing.stem
    exp = parse_expectations(listing.read_text(encoding="latin-1"))
    failures = []

    r = run([a.ferry, "asm", str(listing), "-o", f"{stem}.fry"])
    if r.returncode != 0:
        print(r.stderr.decode(errors="replace"))
        return 1
    image_file = Path(f"{stem}.fry").read_bytes()

    if exp["roundtrip"]:
        r = run([a.ferry, "dis", f"{stem}.fry"])
        if r.returncode != 0:
            failures.append("ferry dis failed: " + r.stderr.decode(errors="replace"))
        else:
            Path(f"{stem}.dis.lst").write_bytes(r.stdout)
            r2 = run([a.ferry, "asm", f"{stem}.dis.lst", "-o", f"{stem}.rt.fry"])
            if r2.returncode != 0:
                failures.append("the disassembly does not assemble: " + r2.stderr.decode(errors="replace"))
            elif Path(f"{stem}.rt.fry").read_bytes() != image_file:
                failures.append(f"the disassembly assembles to other bytes (see {stem}.dis.lst)")

    exe = Path(str(stem))
    run_cmd = [str(exe)]
    if exp["foreign"]:
        # Bytes of another runtime in front: only the trailer and the image may be read.
        foreign = b"MZ\x90\x00" + bytes(range(256)) * 8 + image_file
        exe.write_bytes(foreign)
        run_cmd = [a.ferry, "run", str(exe)]
        r = run([a.ferry, "dis", str(exe)])
        if r.returncode != 0 or b"code" not in r.stdout:
            failures.append("ferry dis does not read the foreign file")
    elif exp["trailer"] is None:
        r = run([a.ferry, "pack", f"{stem}.fry", "-o", str(exe)])
        if r.returncode != 0:
            print(r.stderr.decode(errors="replace"))
            return 1
    else:
        runtime = (Path(a.ferry).parent / "ferry-runtime").read_bytes()[:-4]
        image = image_file[:-4]
        exe.write_bytes(runtime + image + (exp["trailer"] & 0xFFFFFFFF).to_bytes(4, "little"))
        exe.chmod(0o755)

    env = dict(os.environ)
    env.update(exp["env"])
    cwd = None
    if exp["scratch"]:
        scratch = Path(f"{stem}.scratch")
        shutil.rmtree(scratch, ignore_errors=True)
        scratch.mkdir(parents=True)
        cwd = str(scratch)
        env["XDG_DATA_HOME"] = str(scratch.resolve() / "data")
        run_cmd = [str(Path(c).resolve()) if c == str(exe) else c for c in run_cmd]
    r = run(run_cmd + exp["args"], input=exp["stdin"], env=env, cwd=cwd)
    for _ in range(exp["runs"] - 1):  # later runs see what the earlier ones left behind
        again = run(run_cmd + exp["args"], input=exp["stdin"], env=env, cwd=cwd)
        r = subprocess.CompletedProcess(again.args, again.returncode, r.stdout + again.stdout, r.stderr + again.stderr)
    if r.stdout != exp["stdout"]:
        failures.append(f"standard output differs\n  expected: {exp['stdout']!r}\n  actual:   {r.stdout!r}")
    if r.returncode != exp["exit"]:
        failures.append(f"exit status {r.returncode}, expected {exp['exit']}")
    err = r.stderr.decode("latin-1")
    if exp["stderr"] is None:
        if err:
            failures.append(f"unexpected standard error: {err!r}")
    elif exp["stderr"] not in err:
        failures.append(f"standard error {err!r} does not contain {exp['stderr']!r}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
