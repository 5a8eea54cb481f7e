#!/usr/bin/env python3
"""The console on a real terminal: programs run in an 80 x 25 tmux pane.

Usage: console_terminal_test.py --ferry build/ferry [unittest options]

Each test assembles a listing of programs/ (or examples/console_box.lst), packs it with the
runtime, runs it in its own tmux server and checks what the screen shows, in which colours,
which keys arrive, and that the terminal's modes, cursor and colours are given back at the end.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, '..', '..', 'examples')
FERRY = None
WORK = None

# PC colour -> the colour number tmux reports (ANSI order; 8-15 the bright ones).
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def colour(pc):
    return ANSI_OF_PC[pc & 7] + (8 if pc & 8 else 0)


def build(listing):
    name = os.path.splitext(os.path.basename(listing))[0]
    image = os.path.join(WORK, name + '.fry')
    exe = os.path.join(WORK, name)
    subprocess.run([FERRY, 'asm', listing, '-o', image], check=True)
    subprocess.run([FERRY, 'pack', image, '-o', exe], check=True)
    return exe


def program(name):
    return build(os.path.join(HERE, 'programs', name + '.lst'))


class Pane:
    """A tmux server of its own with one 80 x 25 pane running `command` from a shell script
    that records the terminal modes before and after it and its exit status."""
    count = 0

    def __init__(self, command):
        Pane.count += 1
        self.socket = 'ferry-console-test-%d-%d' % (os.getpid(), Pane.count)
        self.dir = tempfile.mkdtemp(dir=WORK)
        script = os.path.join(self.dir, 'run.sh')
        with open(script, 'w') as f:
            # The shell survives the Ctrl-C it passes on (a trap, unlike an ignored signal, is
            # not inherited by the program).
            # The modes after the program are written whole before the file appears (a
            # reader must never see it half written).
            f.write('trap : INT\nstty -g > %s/before\n%s\necho "exit=$?"\n'
                    'stty -g > %s/after.part && mv %s/after.part %s/after\nexec sleep 60\n'
                    % (self.dir, command, self.dir, self.dir, self.dir))
        self.tmux('new-session', '-d', '-x', '80', '-y', '25', '-s', 't', 'sh ' + script)

    def tmux(self, *args):
        return subprocess.run(['tmux', '-L', self.socket, '-f', '/dev/null'] + list(args),
                              capture_output=True, text=True, check=True).stdout

    def close(self):
        subprocess.run(['tmux', '-L', self.socket, 'kill-server'], capture_output=True)

    def lines(self):
        return self.tmux('capture-pane', '-p', '-t', 't').split('\n')[:25]

    def grid(self):
        """The screen as rows of (character, foreground, background); None is the default."""
        rows = []
        fg = bg = None
        for line in self.tmux('capture-pane', '-p', '-e', '-t', 't').split('\n')[:25]:
            row = []
            i = 0
            while i < len(line):
                m = re.match(r'\x1b\[([0-9;]*)m', line[i:])
                if not m:
                    row.append((line[i], fg, bg))
                    i += 1
                    continue
                params = [int(x) if x else 0 for x in m.group(1).split(';')]
                j = 0
                while j < len(params):
                    v = params[j]
                    if v == 0:
                        fg = bg = None
                    elif 30 <= v <= 37 or 90 <= v <= 97:
                        fg = v - 30 if v < 90 else v - 90 + 8
                    elif 40 <= v <= 47 or 100 <= v <= 107:
                        bg = v - 40 if v < 100 else v - 100 + 8
                    elif v == 39:
                        fg = None
                    elif v == 49:
                        bg = None
                    elif v in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        if v == 38:
                            fg = params[j + 2]
                        else:
                            bg = params[j + 2]
                        j += 2
                    j += 1
                i += m.end()
            rows.append(row)
        return rows

    def keys(self, *keys):
        self.tmux('send-keys', '-t', 't', *keys)

    def raw(self, data):
        self.tmux('send-keys', '-t', 't', '-H', *['%02x' % b for b in data])

    def cursor_visible(self):
        return self.tmux('display', '-p', '-t', 't', '#{cursor_flag}').strip() == '1'

    def wait_for(self, predicate, what, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            lines = self.lines()
            if predicate(lines):
                return lines
            time.sleep(0.05)
        raise AssertionError('timed out waiting for %s; screen:\n%s' % (what, '\n'.join(self.lines())))

    def wait_text(self, needle, timeout=10.0):
        return self.wait_for(lambda ls: any(needle in l for l in ls), repr(needle), timeout)

    def modes_restored(self):
        with open(os.path.join(self.dir, 'before')) as a, open(os.path.join(self.dir, 'after')) as b:
            return a.read() == b.read()


@unittest.skipIf(shutil.which('tmux') is None, 'tmux is not installed')
class TerminalTest(unittest.TestCase):
    def run_in_pane(self, exe):
        pane = Pane(exe)
        self.addCleanup(pane.close)
        return pane

    def finish(self, pane, key='q'):
        """Ends the program with a key and checks that the terminal was given back."""
        pane.keys(key)
        lines = pane.wait_text('exit=')
        pane.wait_for(lambda ls: os.path.exists(os.path.join(pane.dir, 'after')), 'the modes after the end')
        self.assertTrue(pane.modes_restored(), 'terminal modes differ after the program')
        self.assertTrue(pane.cursor_visible())
        return lines

    def test_colours_pokes_and_read_back(self):
        pane = self.run_in_pane(program('colours'))
        lines = pane.wait_text('ready')
        self.assertEqual(lines[0], 'A')  # poked at offsets 0 and 1; the poke at 4001 did nothing
        self.assertEqual(lines[9:14], ['65', '31', '72', '30', '20'])
        self.assertEqual(lines[19], '      7,20')
        g = pane.grid()
        self.assertEqual(g[0][0], ('A', colour(15), colour(1)))   # attribute 31
        self.assertEqual(''.join(c for c, _, _ in g[2][4:9]), 'Hello')
        self.assertEqual(g[2][4][1:], (colour(14), colour(1)))  # attribute 30
        self.assertEqual(g[2][9], ('X', colour(4), colour(1)))   # attribute 20
        self.assertEqual(g[9][0][1:], (None, None))              # attribute 7: the defaults
        self.finish(pane)

    def test_locate_forms(self):
        pane = self.run_in_pane(program('locate'))
        lines = pane.wait_text('ready')
        self.assertEqual(lines[4], ' ' * 9 + 'a' + ' ' * 9 + 'b')
        self.assertEqual(lines[7], ' ' * 20 + 'c')
        self.assertEqual(lines[8], ' ' * 21 + 'de')
        self.assertTrue(pane.cursor_visible())
        self.finish(pane)

    def test_pages_copy_to_and_from_the_screen(self):
        pane = self.run_in_pane(program('pages'))
        lines = pane.wait_text('step 1')
        self.assertEqual(lines[:5], ['saved line', '120', '0', '7', '115'])
        pane.keys('n')
        lines = pane.wait_text('x' * 80)
        self.assertEqual(lines[:3], ['x' * 80, 'x' * 20, ''])
        pane.keys('n')
        lines = pane.wait_text('saved line')
        self.assertEqual(lines[:4], ['saved line', '120', '0', '7'])
        self.finish(pane)

    def test_printing_past_the_last_row_scrolls(self):
        for name in ('scroll_drawn', 'scroll_streamed'):
            with self.subTest(program=name):
                pane = self.run_in_pane(program(name))
                lines = pane.wait_text('end')
                self.assertEqual(lines[23], 'line 30')
                self.assertEqual(lines[24], 'end')
                if name == 'scroll_drawn':
                    self.assertEqual(lines[0], 'line 7')
                self.finish(pane)

    def test_keys(self):
        for report in (False, True):
            with self.subTest(modifiers_reported=report):
                pane = self.run_in_pane(program('keys_reported' if report else 'keys'))
                pane.wait_text('ready')
                pane.keys('a')
                pane.wait_text('[a]')
                pane.keys('Up')
                pane.wait_text('[a][←H]')  # ESC shows as its code-page glyph, then scan code 72
                pane.raw(b'\x1b[57441;2u')  # Shift alone, as a terminal that reports it sends it
                pane.keys('F1', 'é', 'Escape')
                if report:
                    lines = pane.wait_text('[a][←H][←*][←;]')  # Shift alone is 42, F1 59
                else:
                    lines = pane.wait_text('[a][←H][←;]')       # Shift alone gave nothing
                pane.wait_text('[é][←]')  # a UTF-8 character as its code-page byte; Escape alone
                self.finish(pane)

    def test_read_line_after_keys(self):
        pane = self.run_in_pane(program('read_line'))
        pane.wait_text('key?')
        pane.keys('z')
        pane.wait_text('name?')
        pane.keys('hello', 'BSpace', 'p', 'Enter')  # the terminal's line editing
        lines = pane.wait_text('ready')
        self.assertEqual(lines[4:9], ['key? z', 'name? hellp', '[hellp]', '104', 'ready'])
        self.finish(pane)

    def check_box(self, pane):
        lines = pane.wait_text('waiting...')
        self.assertEqual(lines[5][10:51], '╔' + '═' * 39 + '╗')
        self.assertEqual(lines[6][10:51], '║' + ' ' * 39 + '║')
        self.assertEqual(lines[8][10:51], '║    Press an arrow key' + ' ' * 17 + '║')
        self.assertEqual(lines[12][10:51], '╚' + '═' * 39 + '╝')
        g = pane.grid()
        self.assertEqual(g[5][10], ('╔', colour(14), colour(1)))
        self.assertEqual(g[7][30], (' ', colour(14), colour(1)))
        self.assertEqual(g[8][15], ('P', colour(15), colour(1)))
        self.assertEqual(g[19][0], ('w', colour(10), None))
        self.assertFalse(pane.cursor_visible())
        self.assertEqual(pane.tmux('display', '-p', '-t', 't', '#{pane_title}').strip(), 'Ferry console demo')

    def test_message_boxes_answered_on_the_terminal(self):
        pane = self.run_in_pane(program('message_box'))
        lines = pane.wait_text('Save changes?')
        self.assertIn('Editor', '\n'.join(lines))
        self.assertIn('[ Yes ]  [ No ]  [ Cancel ]', '\n'.join(lines))
        self.assertNotIn('under the dialog', '\n'.join(lines))
        pane.keys('n')                       # the accelerator of No
        lines = pane.wait_text('Really?')
        self.assertIn('[ OK ]  [ Cancel ]', '\n'.join(lines))
        self.assertIn('Confirm', '\n'.join(lines))
        pane.keys('Right', 'Enter')          # from OK (the default) to Cancel
        pane.wait_text('Escape me')
        pane.keys('Escape')
        lines = pane.wait_text('ready')
        self.assertEqual(lines[:5], ['under the dialog', '7', '2', '2', 'ready'])
        self.finish(pane)

    def test_box_example_ends_normally_and_gives_the_terminal_back(self):
        pane = self.run_in_pane(build(os.path.join(EXAMPLES, 'console_box.lst')))
        self.check_box(pane)
        pane.keys('x')  # not an arrow: still waiting
        time.sleep(0.3)
        self.assertNotIn('bye', '\n'.join(pane.lines()))
        lines = self.finish(pane, 'Left')
        self.assertEqual(lines[20], 'bye')
        self.assertEqual(lines[21], 'exit=0')  # the shell goes on below the drawing
        self.assertEqual(lines[5][10], '╔')    # and the drawing stays

    def test_ctrl_c_gives_the_terminal_back(self):
        pane = self.run_in_pane(build(os.path.join(EXAMPLES, 'console_box.lst')))
        self.check_box(pane)
        lines = self.finish(pane, 'C-c')
        self.assertEqual(lines[20], 'exit=130')  # below the drawing
        self.assertEqual(lines[5][10], '╔')

    def test_run_time_error_and_terminate_give_the_terminal_back(self):
        for name, status in (('end_error', '1'), ('end_terminate', '0')):
            with self.subTest(program=name):
                pane = self.run_in_pane(program(name))
                pane.wait_text('drawn')
                lines = self.finish(pane, 'z')
                row = next(i for i, l in enumerate(lines) if l.startswith('exit='))
                self.assertEqual(lines[row], 'exit=' + status)
                if name == 'end_error':
                    self.assertIn('division by zero', lines[row - 1])  # the report, below the drawing
                    self.assertEqual(row, 2)
                self.assertEqual(pane.grid()[row][0][1:], (None, None), 'colours were reset')


class SoundTest(unittest.TestCase):
    def test_a_tone_takes_its_time(self):
        # 9 ticks of 1/18 s: half a second each, with or without a sound device.
        exe = program('sound')
        start = time.monotonic()
        r = subprocess.run([exe], capture_output=True, timeout=10)
        self.assertEqual(r.stdout, b'done\r\n')
        self.assertGreaterEqual(time.monotonic() - start, 1.0)


def main():
    global FERRY, WORK
    ap = argparse.ArgumentParser()
    ap.add_argument('--ferry', required=True)
    args, rest = ap.parse_known_args()
    FERRY = os.path.abspath(args.ferry)
    WORK = tempfile.mkdtemp(prefix='ferry-console-')
    try:
        unittest.main(argv=[sys.argv[0]] + rest)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == '__main__':
    main()
