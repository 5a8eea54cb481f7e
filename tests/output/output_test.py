#!/usr/bin/env python3
"""Standard output that is not a terminal: text is never lost, failures are never success.

Usage: output_test.py --ferry build/ferry --work DIR [unittest options]

Each test assembles a small listing, packs it with the runtime and runs it with standard
output on a pipe, a file or /dev/full:
- text printed before a long computation shows on a pipe while the program still runs;
- text collected when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program is written first;
- a failed write of standard output ends with status 1 and the system's reason, once;
  SIGPIPE still ends the program as before.
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import time
import unittest

FERRY = None
WORK = None

# Prints a line, then computes for ever.
PRINT_THEN_LOOP = """
code
    stPrint [ "before the loop" ] 0
    stDeclare 0 1 3 0
again:
    opAssignVar 3 0 [ tkVariable 3 0 1 tkAdd ]
    stJump @again
"""

# Prints a line, declares a 64 MiB array (the test watches the memory grow to know the line
# is printed) and sorts it in one long statement, so no poll of the statement loop can write
# the line before the signal does; then computes for ever.
PRINT_THEN_SORT = """
code
    stPrint [ "before the sort" ] 0
    stDeclare 0 3 [ 8388607 ] 0 11 7 0
    stSort 7 0 1 [ 0 ] 7 0 1 [ 8388607 ] [ 0 ]
    stDeclare 0 1 3 0
again:
    opAssignVar 3 0 [ tkVariable 3 0 1 tkAdd ]
    stJump @again
"""

PRINT_LINES = """
code
    stDeclare 0 1 3 0
    stFor 1 3 0 [ 1 ] [ 20000 ] [ 1 ] @done
again:
    stPrint [ "a line of text for the output" ] 0
    stNext @again
done:
    opEndRun
"""

PRINT_AND_TERMINATE = """
code
    stPrint [ "one line" ] 0
    stTerminate
"""


def build(name, listing):
    source = os.path.join(WORK, name + '.lst')
    with open(source, 'w') as f:
        f.write(listing)
    image = os.path.join(WORK, name + '.fry')
    exe = os.path.join(WORK, name)
    subprocess.run([FERRY, 'asm', source, '-o', image], check=True)
    subprocess.run([FERRY, 'pack', image, '-o', exe], check=True)
    return exe


def resident_kib(pid):
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def no_core_dump():
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class OutputTest(unittest.TestCase):
    def test_text_printed_before_a_long_computation_shows_on_a_pipe(self):
        exe = build('print_then_loop', PRINT_THEN_LOOP)
        p = subprocess.Popen([exe], stdout=subprocess.PIPE)
        try:
            ready, _, _ = select.select([p.stdout], [], [], 5)
            self.assertTrue(ready, 'nothing arrived within 5 s')
            self.assertEqual(os.read(p.stdout.fileno(), 100), b'before the loop\r\n')
            self.assertIsNone(p.poll(), 'the program should still be computing')
        finally:
            p.kill()
            p.wait()
            p.stdout.close()

    def test_a_terminating_signal_writes_the_collected_text_first(self):
        exe = build('print_then_sort', PRINT_THEN_SORT)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            for target in ('file', 'pipe'):
                with self.subTest(signal=sig.name, output=target):
                    out_path = os.path.join(WORK, 'signal.out')
                    out = open(out_path, 'wb') if target == 'file' else subprocess.PIPE
                    # A fresh session: a real Ctrl-C would reach the program alone.
                    p = subprocess.Popen([exe], stdout=out, start_new_session=True, preexec_fn=no_core_dump)
                    deadline = time.monotonic() + 30
                    while resident_kib(p.pid) < 60 * 1024 and p.poll() is None and time.monotonic() < deadline:
                        time.sleep(0.002)
                    os.kill(p.pid, sig)
                    text = p.stdout.read() if target == 'pipe' else b''
                    p.wait(timeout=30)
                    if target == 'file':
                        out.close()
                        with open(out_path, 'rb') as f:
                            text = f.read()
                    else:
                        p.stdout.close()
                    self.assertEqual(p.returncode, -sig, 'the program should end by the signal')
                    self.assertEqual(text, b'before the sort\r\n')

    def test_a_failed_write_ends_with_status_1_and_the_reason(self):
        lines = build('print_lines', PRINT_LINES)
        terminate = build('print_and_terminate', PRINT_AND_TERMINATE)
        for exe in (lines, terminate):
            with self.subTest(program=os.path.basename(exe)):
                with open('/dev/full', 'wb') as full:
                    r = subprocess.run([exe], stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode(),
                                 os.path.basename(exe) + ': Cannot write to standard output: No space left on device\n')

    def test_a_closed_pipe_is_a_failure_when_sigpipe_is_ignored_and_ends_by_sigpipe_otherwise(self):
        exe = build('print_lines', PRINT_LINES)
        for ignored in (True, False):
            with self.subTest(sigpipe_ignored=ignored):
                def pipe_disposition():
                    signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignored else signal.SIG_DFL)
                p = subprocess.Popen([exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=pipe_disposition)
                p.stdout.read(10)
                p.stdout.close()  # the reader goes away
                err = p.stderr.read()
                p.wait(timeout=30)
                p.stderr.close()
                if ignored:
                    self.assertEqual(p.returncode, 1)
                    self.assertEqual(err.decode(), 'print_lines: Cannot write to standard output: Broken pipe\n')
                else:
                    self.assertEqual(p.returncode, -signal.SIGPIPE)
                    self.assertEqual(err, b'')


def main():
    global FERRY, WORK
    ap = argparse.ArgumentParser()
    ap.add_argument('--ferry', required=True)
    ap.add_argument('--work', required=True)
    args, rest = ap.parse_known_args()
    FERRY = os.path.abspath(args.ferry)
    WORK = os.path.abspath(args.work)
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
