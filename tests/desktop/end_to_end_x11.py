#!/usr/bin/env python3
"""End to end on a real X server: under xvfb-run, with Qt's xcb platform, a form with a
button appears, a real mouse click from xdotool runs the button's click handler, and the
modal result comes back to the program; resizing the window from outside (as a person
would) runs the form's OnResize and then its OnPaint, and exposing it again runs OnPaint. The bundled desktop example, driven
by its script, prints there what it prints headless."""
import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PROGRAM = """code
    stDeclare 0 1 30 0
    stDeclare 0 1 32 0
    opObject 30 0 Caption [ "Ferry end to end" ]
    opObject 30 0 ClientWidth [ 200 ]
    opObject 30 0 ClientHeight [ 80 ]
    opObject 32 0 Parent 1 30 0
    opObject 32 0 Caption [ "OK" ]
    opObject 32 0 Left [ 20 ]
    opObject 32 0 Top [ 20 ]
    opObject 32 0 ModalResult [ 1 ]
    opObject 32 0 BindOnClick @clicked
    stPrint [ "shown" ] 0
    stPrint [ tkMember 30 0 ShowModal ] 0
    opEndRun
routine clicked
    stPrint [ "clicked" ] 0
    opReturn
    opEndRun
"""

# OnPaint runs at the show; after xdotool resizes the window OnResize runs with the new
# client width, then OnPaint again; unmapping and mapping the window again (as a restore
# from the task bar does) exposes it, and OnPaint runs a third time, which closes the form.
REPAINT = """code
    stDeclare 0 1 3 0
    stDeclare 0 1 30 0
    opObject 30 0 Caption [ "Ferry repaint" ]
    opObject 30 0 ClientWidth [ 200 ]
    opObject 30 0 ClientHeight [ 80 ]
    opObject 30 0 BindOnResize @resized
    opObject 30 0 BindOnPaint @paint
    opObject 30 0 ShowModal 0
    stPrint [ "closed" ] 0
    opEndRun
routine resized
    stPrint [ "resized " ] 11
    stPrint [ tkMember 30 0 ClientWidth ] 0
    opReturn
    opEndRun
routine paint
    stPrint [ "paint" ] 0
    opAssignVar 3 0 [ tkVariable 3 0 1 tkAdd ]
    stJumpIfFalse [ tkVariable 3 0 3 tkEqual ] @more
    stPostMessage [ tkMember 30 0 Handle ] [ 16 ] [ 0 ] [ 0 ]
more:
    opReturn
    opEndRun
"""


def desktop_env():
    """The environment without the settings that would make the runtime headless or scripted."""
    return {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "FERRY_HEADLESS", "FERRY_SCRIPT")}


def drive(ferry, program, title, act, after, expected, which=""):
    """Starts the program, waits for its window named title, hands the window to act (what a
    person does from outside, named by after) and tells whether the program printed expected;
    a FAIL line, naming the program by which, says what went wrong."""
    p = subprocess.Popen([ferry, "run", program], stdout=subprocess.PIPE, env=desktop_env())
    try:
        r = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                           capture_output=True, timeout=30)
        window = r.stdout.split()[0].decode() if r.stdout.split() else None
        if not window:
            print(f"FAIL: the {which}form's window did not appear")
            p.kill()
            return False
        time.sleep(0.3)  # let the window finish mapping before anything acts on it
        act(window)
        out, _ = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        print(f"FAIL: the {which}program did not end after {after}")
        return False
    if out != expected:
        print(f"FAIL: {which}output {out!r}")
        return False
    return True


def resize_and_expose(window):
    """Resizes, then unmaps and maps the window: OnResize and OnPaint run."""
    subprocess.run(["xdotool", "windowsize", window, "300", "120"], check=True, timeout=10)
    time.sleep(0.6)  # past the moment in which exposes still belong to the resize's paint
    subprocess.run(["xdotool", "windowunmap", "--sync", window], check=True, timeout=10)
    # No --sync: the program may close the window as soon as it is mapped again.
    subprocess.run(["xdotool", "windowmap", window], check=True, timeout=10)


def click_button(window):
    # The button is at client (20, 20), 75 x 25: click its centre.
    subprocess.run(["xdotool", "mousemove", "--window", window, "57", "32", "click", "1"], check=True, timeout=10)


def example_output(ferry, example, script, headless):
    with tempfile.TemporaryDirectory() as work:  # its snapshot goes there
        cmd = [ferry, "run"] + (["--headless"] if headless else []) + ["--script", script, example]
        return subprocess.run(cmd, capture_output=True, timeout=60, env=desktop_env(), cwd=work).stdout


def inner(ferry, program, repaint, example, script):
    """Runs inside xvfb-run: clicks the button of the first program, resizes the form of the
    second, and runs the example on X and headless."""
    if not drive(ferry, program, "Ferry end to end", click_button, "the click", b"shown\r\nclicked\r\n1\r\n"):
        return 1
    if not drive(ferry, repaint, "Ferry repaint", resize_and_expose, "the resize",
                 b"paint\r\nresized 300\r\npaint\r\npaint\r\nclosed\r\n", which="repaint "):
        return 1
    on_x = example_output(ferry, example, script, False)
    headless = example_output(ferry, example, script, True)
    if on_x != headless or not on_x:
        print(f"FAIL: the example printed {on_x!r} on X and {headless!r} headless")
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ferry", required=True)
    ap.add_argument("--example", required=True, help="the desktop example's listing")
    ap.add_argument("--inner", help=argparse.SUPPRESS)
    ap.add_argument("--example-program", help=argparse.SUPPRESS)
    ap.add_argument("--repaint-program", help=argparse.SUPPRESS)
    a = ap.parse_args()
    if a.inner:
        return inner(a.ferry, a.inner, a.repaint_program, a.example_program, str(Path(a.example).with_suffix(".script")))
    with tempfile.TemporaryDirectory() as work:
        listing = Path(work) / "e2e.lst"
        listing.write_text(PROGRAM)
        program = str(Path(work) / "e2e.fry")
        subprocess.run([a.ferry, "asm", str(listing), "-o", program], check=True)
        repaint_listing = Path(work) / "repaint.lst"
        repaint_listing.write_text(REPAINT)
        repaint = str(Path(work) / "repaint.fry")
        subprocess.run([a.ferry, "asm", str(repaint_listing), "-o", repaint], check=True)
        example = str(Path(work) / "example.fry")
        subprocess.run([a.ferry, "asm", a.example, "-o", example], check=True)
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x600x24", sys.executable, __file__,
                            "--ferry", a.ferry, "--example", a.example, "--example-program", example, "--repaint-program", repaint,
                            "--inner", program], timeout=100)
        return r.returncode


if __name__ == "__main__":
    sys.exit(main())
