#!/usr/bin/env python3
"""Runs one program test: a listing with its expectations written in comments.

The listing is assembled with `ferry asm`, disassembled and assembled again (the bytes must
not change), packed with the runtime into a Linux executable (`ferry pack`) and run. Its
standard output must equal the expected text exactly; its exit status and standard error
must match too. The program runs twice: with the compiled-code table and on the interpreter
alone (FERRY_NO_COMPILE=1); both runs must meet the same expectations.

Expectations, anywhere in the listing:
  ;> text        a line of expected output ending in CR LF (the print statement's line end)
  ;| text        a line ending in a bare LF (standard-output writes)
  ;- text        text with no line end
                 (escapes in expected text: \\r \\n \\t \\\\ \\xHH)
  ;! exit: N           expected exit status (default 0)
  ;! stderr: TEXT      a text standard error must contain (default: standard error is empty);
                       several such lines must all be found, in order; escapes as above
  ;! args: A B ...     command-line arguments for the program
  ;! stdin: TEXT       standard input (escapes as above; default empty)
  ;! env: NAME=VALUE   an environment variable for the program
  ;! trailer: N        pack by hand with N as the length trailer (for malformed files)
  ;! no-roundtrip      skip the disassembly round trip
  ;! runs: N          run the program N times in a row (expected output: all runs')
  ;! scratch           run in a fresh empty folder (the current directory, and
                       XDG_DATA_HOME so the registry and drive folders start empty too)
                       $DIR in env values and arguments is that folder's path
  ;! file: NAME=TEXT   afterwards the file NAME (relative to the run's folder) holds TEXT
                       (escapes as above)
  ;! no-file: NAME     afterwards no file or directory NAME exists
  ;! foreign-runtime   run with `ferry run` from a file that has another runtime in front of
                       the image (as the old compiler's Windows executables do)
  ;! desktop           run with `ferry run --headless` in the work folder (windows off screen)
  ;@ command           a line of the drive script fed to the program (`ferry run --script`)
  ;! script-file: F    the drive script is the file F beside the listing
  ;! golden: NAME.png  the snapshot NAME.png the program's script writes must match
                       goldens/NAME.png beside the listing (FERRY_UPDATE_GOLDENS=1 writes it)
  ;! shared-module     only where the desktop module is a separate file (not linked in)
Programs never see a display: DISPLAY and WAYLAND_DISPLAY are removed from their environment.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import png_compare  # noqa: E402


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
           "trailer": None, "roundtrip": True, "foreign": False, "scratch": False, "runs": 1,
           "desktop": False, "script": [], "goldens": [], "shared_module": False, "script_file": None,
           "files": [], "no_files": []}
    for line in text.splitlines():
        s = line.strip()
        m = re.match(r";([>|\-])( ?)(.*)$", s)
        if m and not s.startswith(";;"):
            body = unescape(line.split(";" + m.group(1), 1)[1][len(m.group(2)):])
            exp["stdout"] += body + {">": b"\r\n", "|": b"\n", "-": b""}[m.group(1)]
            continue
        if s.startswith(";@"):
            exp["script"].append(s[2:].strip())
            continue
        m = re.match(r";!\s*([a-z-]+):?\s*(.*)$", s)
        if not m:
            continue
        key, value = m.group(1), m.group(2)
        if key == "exit":
            exp["exit"] = int(value)
        elif key == "stderr":
            exp["stderr"] = (exp["stderr"] or []) + [unescape(value).decode("latin-1")]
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
        elif key == "desktop":
            exp["desktop"] = True
        elif key == "script-file":
            exp["script_file"] = value
        elif key == "golden":
            exp["goldens"].append(value)
        elif key == "shared-module":
            exp["shared_module"] = True
        elif key == "scratch":
            exp["scratch"] = True
        elif key == "runs":
            exp["runs"] = int(value)
        elif key == "file":
            name, _, content = value.partition("=")
            exp["files"].append((name, unescape(content)))
        elif key == "no-file":
            exp["no_files"].append(value)
    return exp


def exp_skip_reason(listing, ferry):
    text = listing.read_text(encoding="latin-1")
    if ";! shared-module" in text and not (Path(ferry).parent / "ferry-desktop.so").exists():
        return "the desktop module is linked into this build"
    return None


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=60, **kw)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("listing")
    a = ap.parse_args()

    listing = Path(a.listing)
    if exp_skip_reason(listing, a.ferry):
        print("skipped:", exp_skip_reason(listing, a.ferry))
        return 0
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

    # Both ways of running: with the compiled-code table, and on the interpreter alone.
    base_cmd = run_cmd
    for mode, extra_env in (("", {}), (" (FERRY_NO_COMPILE=1)", {"FERRY_NO_COMPILE": "1"})):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "FERRY_HEADLESS", "FERRY_SCRIPT"):
            env.pop(name, None)
        env.update(exp["env"])
        env.update(extra_env)
        run_cmd = base_cmd
        cwd = None
        args = exp["args"]
        if exp["desktop"]:
            run_cmd = [a.ferry, "run", "--headless"]
            if exp["script_file"]:
                run_cmd += ["--script", str((listing.parent / exp["script_file"]).resolve())]
            elif exp["script"]:
                Path(f"{stem}.script").write_text("\n".join(exp["script"]) + "\n", encoding="latin-1")
                run_cmd += ["--script", f"{stem}.script"]
            run_cmd.append(f"{stem}.fry")
            cwd = str(work)
            for g in exp["goldens"]:
                (work / g).unlink(missing_ok=True)
        if exp["scratch"]:
            scratch = Path(f"{stem}.scratch").resolve()
            shutil.rmtree(scratch, ignore_errors=True)
            scratch.mkdir(parents=True)
            cwd = str(scratch)
            env["XDG_DATA_HOME"] = str(scratch / "data")
            env.update({k: v.replace("$DIR", cwd) for k, v in exp["env"].items()})
            args = [x.replace("$DIR", cwd) for x in args]
            run_cmd = [str(Path(c).resolve()) if c == str(exe) else c for c in run_cmd]
        try:
            r = run(run_cmd + args, input=exp["stdin"], env=env, cwd=cwd)
            for _ in range(exp["runs"] - 1):  # later runs see what the earlier ones left behind
                again = run(run_cmd + args, input=exp["stdin"], env=env, cwd=cwd)
                r = subprocess.CompletedProcess(again.args, again.returncode, r.stdout + again.stdout, r.stderr + again.stderr)
        except subprocess.TimeoutExpired as t:
            print(f"FAIL{mode}: no end within {t.timeout} seconds; output so far: {t.stdout!r}, standard error: {t.stderr!r}")
            return 1
        if r.stdout != exp["stdout"]:
            failures.append(f"standard output differs{mode}\n  expected: {exp['stdout']!r}\n  actual:   {r.stdout!r}")
        if r.returncode != exp["exit"]:
            failures.append(f"exit status {r.returncode}, expected {exp['exit']}{mode}")
        err = r.stderr.decode("latin-1")
        if exp["stderr"] is None:
            if err:
                failures.append(f"unexpected standard error{mode}: {err!r}")
        else:
            at = 0
            for want in exp["stderr"]:
                found = err.find(want, at)
                if found < 0:
                    failures.append(f"standard error {err!r} does not contain {want!r} (in order){mode}")
                    break
                at = found + len(want)
        base = Path(cwd) if cwd else Path.cwd()
        for name, content in exp["files"]:
            f = base / name
            if not f.is_file():
                failures.append(f"file {name} is missing")
            elif f.read_bytes() != content:
                failures.append(f"file {name} holds {f.read_bytes()!r}, expected {content!r}")
        for name in exp["no_files"]:
            if (base / name).exists():
                failures.append(f"{name} exists")

        for g in exp["goldens"]:
            actual, golden = work / g, listing.parent / "goldens" / g
            if not actual.exists():
                failures.append(f"the program wrote no snapshot {g}")
            elif os.environ.get("FERRY_UPDATE_GOLDENS") == "1":
                golden.parent.mkdir(exist_ok=True)
                golden.write_bytes(actual.read_bytes())
            elif not golden.exists():
                failures.append(f"no golden {golden} (FERRY_UPDATE_GOLDENS=1 writes it)")
            else:
                diff = png_compare.compare(actual, golden)
                if diff:
                    failures.append(f"snapshot {g} differs from its golden: {diff} (see {actual})")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
