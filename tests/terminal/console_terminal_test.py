#!/usr/bin/env python3
"""The console on a real terminal (tmux, 80 x 25) and on pipes.

Usage: console_terminal_test.py --runtime build/ferry-runtime [unittest options]

Each test builds a small program, packs it behind the runtime and runs it: in a tmux pane for
the terminal behaviour (what the screen shows, in which colours, which keys arrive, and that
the terminal is given back as it was), or with pipes for the plain-byte behaviour.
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ferry_image import (BF, NO, TK_ADD, TK_EQUAL, TK_NOT_EQUAL, VT_DOUBLE, VT_STRING, Program,  # noqa: E402
                         bf, expr, num, pack, text, var)

RUNTIME = None
WORK = None

# PC colour -> the colour number tmux reports (ANSI order; 8-15 bright).
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def build(program, name):
    return pack(RUNTIME, program.image(), os.path.join(WORK, name))


def wait_key(p, label, s=0):
    """s$ := the next key (busy-waits on inkey, as console programs do)."""
    p.label(label).assign(VT_STRING, s, bf('inkey'))
    p.jump_if_false(expr(var(VT_STRING, s), text(''), [TK_NOT_EQUAL]), label)
    return p


# --- tmux ---------------------------------------------------------------------------------
class Pane:
    count = 0

    def __init__(self, command):
        Pane.count += 1
        self.socket = 'ferry-console-test-%d-%d' % (os.getpid(), Pane.count)
        self.dir = tempfile.mkdtemp(dir=WORK)
        script = os.path.join(self.dir, 'run.sh')
        with open(script, 'w') as f:
            # The shell survives the Ctrl-C it passes on (a trap, unlike an ignored signal, is
            # not inherited by the program).
            f.write('trap : INT\nstty -g > %s/before\n%s\necho "exit=$?"\nstty -g > %s/after\nexec sleep 60\n'
                    % (self.dir, command, self.dir))
        self.tmux('new-session', '-d', '-x', '80', '-y', '25', '-s', 't', 'sh ' + script)

    def tmux(self, *args):
        return subprocess.run(['tmux', '-L', self.socket, '-f', '/dev/null'] + list(args),
                              capture_output=True, text=True, check=True).stdout

    def close(self):
        subprocess.run(['tmux', '-L', self.socket, 'kill-server'], capture_output=True)

    def lines(self):
        return self.tmux('capture-pane', '-p', '-t', 't').split('\n')[:25]

    def grid(self):
        """The screen as rows of (character, foreground, background); None is the default colour."""
        out = self.tmux('capture-pane', '-p', '-e', '-t', 't').split('\n')[:25]
        rows = []
        fg = bg = None
        for line in out:
            row = []
            i = 0
            while i < len(line):
                m = re.match(r'\x1b\[([0-9;]*)m', line[i:])
                if m:
                    params = [int(x) if x else 0 for x in m.group(1).split(';')]
                    j = 0
                    while j < len(params):
                        v = params[j]
                        if v == 0:
                            fg = bg = None
                        elif 30 <= v <= 37:
                            fg = v - 30
                        elif 90 <= v <= 97:
                            fg = v - 90 + 8
                        elif v == 39:
                            fg = None
                        elif 40 <= v <= 47:
                            bg = v - 40
                        elif 100 <= v <= 107:
                            bg = v - 100 + 8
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
                    continue
                row.append((line[i], fg, bg))
                i += 1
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


def colour(pc):
    """The colour tmux reports for a PC colour; light grey and black are the defaults."""
    return (ANSI_OF_PC[pc & 7] + (8 if pc & 8 else 0))


@unittest.skipIf(shutil.which('tmux') is None, 'tmux is not installed')
class TerminalTest(unittest.TestCase):
    def run_in_pane(self, program, name):
        pane = Pane(build(program, name))
        self.addCleanup(pane.close)
        return pane

    def finish(self, pane, key='q'):
        """Ends the program with a key and checks that the terminal was given back."""
        pane.keys(key)
        lines = pane.wait_text('exit=')
        self.assertTrue(pane.wait_for(lambda ls: os.path.exists(os.path.join(pane.dir, 'after')), 'stty'))
        self.assertTrue(pane.modes_restored(), 'terminal modes differ after the program')
        self.assertTrue(pane.cursor_visible())
        return lines

    def test_colours_pokes_and_read_back(self):
        p = Program().declare_string(0)
        p.st('cls').color(14, 1).locate(3, 5).print('Hello', True)
        p.color(4).print('X', True)  # attribute 20: red on blue
        p.st('screen_poke', expr(0), expr(65)).st('screen_poke', expr(1), expr(31))
        p.st('screen_poke', expr(4001), expr(66))
        p.color(7, 0).locate(10, 1)
        for args in ([0], [1]):
            p.print((bf('screen_peek', *args),))
        p.print((bf('screen_cell', 3, 5, 0),)).print((bf('screen_cell', 3, 5, 1),))
        p.print((bf('screen_cell', 3, 10, 1),))
        p.locate(20, 7).print((bf('cursor_x', 0),), True).print(',', True).print((bf('cursor_y'),))
        p.print('ready')
        wait_key(p, 'k').end()
        pane = self.run_in_pane(p, 'colours')
        pane.wait_text('ready')
        lines = pane.lines()
        self.assertEqual(lines[9:14], ['65', '31', '72', '30', '20'])
        self.assertEqual(lines[19], '      7,20')
        g = pane.grid()
        self.assertEqual(g[0][0], ('A', colour(15), colour(1)))
        self.assertEqual(''.join(c for c, _, _ in g[2][4:9]), 'Hello')
        self.assertEqual(g[2][4][1:], (colour(14), colour(1)))  # attribute 30
        self.assertEqual(g[2][9], ('X', colour(4), colour(1)))   # attribute 20
        self.assertEqual(lines[0], 'A')  # the poke at 4001 changed nothing
        self.finish(pane)

    def test_locate_forms(self):
        p = Program().declare_string(0)
        p.st('cls').locate(5, 10).print('a', True)   # row 5, column 10
        p.locate(None, 20).print('b', True)          # column only: row stays 5
        p.locate(8, None).print('c', True)           # row only: column stays (21)
        p.locate(9, None, 0).print('d', True)        # row with marker 2 and a shape: hidden cursor
        p.locate(None, None, 100).print('e')         # shape only: shown again
        p.locate(12, 1).print('ready')
        wait_key(p, 'k').end()
        pane = self.run_in_pane(p, 'locate')
        lines = pane.wait_text('ready')
        self.assertEqual(lines[4], ' ' * 9 + 'a' + ' ' * 9 + 'b')
        self.assertEqual(lines[7], ' ' * 20 + 'c')
        self.assertEqual(lines[8], ' ' * 21 + 'de')
        self.assertTrue(pane.cursor_visible())
        self.finish(pane)

    def test_pages_copy_to_and_from_the_screen(self):
        p = Program().declare_string(0)
        p.st('cls').print('saved line')
        p.st('page_print', expr(3), expr('x' * 100), NO)
        p.print((bf('page_peek', 3, 198),)).print((bf('page_peek', 3, 200),))
        p.print((bf('page_peek', 3, 1),))
        p.st('page_copy', expr(0), expr(2))          # the screen to page 2
        p.print((bf('page_peek', 2, 0),))
        p.print('step 1')
        wait_key(p, 'k1')
        p.st('page_copy', expr(3), expr(0))          # page 3 to the screen
        wait_key(p, 'k2')
        p.st('page_copy', expr(2), expr(0))          # and the saved screen back
        wait_key(p, 'k3').end()
        pane = self.run_in_pane(p, 'pages')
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
        for clear in (True, False):
            with self.subTest(drawn=clear):
                p = Program().declare_string(0)
                if clear:
                    p.st('cls')
                for i in range(1, 31):
                    p.print('line %d' % i)
                p.print('end', True)
                wait_key(p, 'k').end()
                pane = self.run_in_pane(p, 'scroll%d' % clear)
                lines = pane.wait_text('end')
                self.assertEqual(lines[23], 'line 30')
                self.assertEqual(lines[24], 'end')
                if clear:
                    self.assertEqual(lines[0], 'line 7')
                self.finish(pane)
                pane.close()

    def test_keys(self):
        for report in (False, True):
            with self.subTest(modifiers_reported=report):
                p = Program().declare_string(0)
                if report:
                    p.st('modifier_keys', 1)
                p.print('ready')
                wait_key(p, 'loop')
                p.jump_if_false(expr(var(VT_STRING, 0), text('q'), [TK_NOT_EQUAL]), 'done')
                p.print((text('['), var(VT_STRING, 0), [TK_ADD], text(']'), [TK_ADD]), True)
                p.jump('loop').label('done').end()
                pane = self.run_in_pane(p, 'keys%d' % report)
                pane.wait_text('ready')
                pane.keys('a')
                pane.wait_text('[a]')
                pane.keys('Up')
                pane.wait_text('[a][←H]')  # ESC shows as its code-page glyph, then scan code 72
                pane.raw(b'\x1b[57441;2u')  # Shift alone, from a terminal that reports it
                pane.keys('F1', 'é', 'Escape')
                if report:
                    lines = pane.wait_text('[←*]')  # 42
                else:
                    lines = pane.wait_text('[←;]')  # F1 is 59; the Shift press gave nothing
                    self.assertNotIn('*', lines[1])
                pane.wait_text('[\u00e9]')
                pane.wait_text('[é][←]')  # a lone ESC is the Escape key
                self.finish(pane)
                pane.close()

    def test_read_line_after_keys(self):
        # Keys in raw mode, then a line in the terminal's line mode: echoed where the cursor
        # stands, and the model follows the echo.
        p = Program().declare_string(0).declare_string(1)
        p.st('cls').locate(5, 1).print('key? ', True)
        wait_key(p, 'k')
        p.print((var(VT_STRING, 0),)).print('name? ', True)
        p.assign(VT_STRING, 1, bf('read_line'))
        p.print((text('['), var(VT_STRING, 1), [TK_ADD], text(']'), [TK_ADD]))
        p.print((bf('screen_cell', 6, 7, 0),)).print('ready')
        wait_key(p, 'k2').end()
        pane = self.run_in_pane(p, 'readline')
        pane.wait_text('key?')
        pane.keys('z')
        pane.wait_text('name?')
        pane.keys('hello', 'BSpace', 'p', 'Enter')
        lines = pane.wait_text('ready')
        self.assertEqual(lines[4:9], ['key? z', 'name? hellp', '[hellp]', '104', 'ready'])
        self.finish(pane)

    def demo(self):
        """Clears the screen, draws a box with pokes, writes text at positions and waits for an
        arrow key."""
        p = Program().declare_string(0)
        p.st('cls').st('title', expr('Ferry demo')).locate(None, None, 0)
        top, left, bottom, right = 5, 10, 12, 50
        attr = 0x1E  # yellow on blue

        def poke(row, col, ch):
            off = (row * 80 + col) * 2
            p.st('screen_poke', expr(off), expr(ch)).st('screen_poke', expr(off + 1), expr(attr))

        for c in range(left + 1, right):
            poke(top, c, 205)
            poke(bottom, c, 205)
        for r in range(top + 1, bottom):
            poke(r, left, 186)
            poke(r, right, 186)
            for c in range(left + 1, right):
                poke(r, c, 32)
        poke(top, left, 201), poke(top, right, 187), poke(bottom, left, 200), poke(bottom, right, 188)
        p.color(15, 1).locate(top + 4, left + 6).print('Press an arrow key', True)
        p.color(10, 0).locate(20, 1).print('waiting...', True)
        p.label('loop').assign(VT_STRING, 0, bf('inkey'))
        p.jump_if_false(expr(var(VT_STRING, 0), text(''), [TK_EQUAL]), 'got')
        p.jump('loop').label('got')
        p.jump_if_false(expr(var(VT_STRING, 0), text('\x1bH'), [TK_NOT_EQUAL]), 'done')
        p.jump('loop').label('done')
        p.color(7, 0).locate(21, 1).print('bye').end()
        return p

    def check_demo_screen(self, pane):
        lines = pane.wait_text('waiting...')
        self.assertEqual(lines[5][10:51], '╔' + '═' * 39 + '╗')
        self.assertEqual(lines[8][10:51], '║    Press an arrow key' + ' ' * 17 + '║')
        self.assertEqual(lines[12][10:51], '╚' + '═' * 39 + '╝')
        g = pane.grid()
        self.assertEqual(g[5][10], ('╔', colour(14), colour(1)))
        self.assertEqual(g[8][15], ('P', colour(15), colour(1)))
        self.assertEqual(g[19][0], ('w', colour(10), None))
        self.assertFalse(pane.cursor_visible())

    def test_demo_ends_normally_and_gives_the_terminal_back(self):
        pane = self.run_in_pane(self.demo(), 'demo')
        self.check_demo_screen(pane)
        pane.keys('x')  # not an arrow: still waiting
        time.sleep(0.2)
        self.assertNotIn('bye', '\n'.join(pane.lines()))
        lines = self.finish(pane, 'Up')
        self.assertEqual(lines[20], 'bye')
        self.assertEqual(lines[21], 'exit=0')  # the shell goes on below the drawing
        self.assertEqual(lines[5][10], '╔')    # the drawing stays

    def test_ctrl_c_gives_the_terminal_back(self):
        pane = self.run_in_pane(self.demo(), 'demo_interrupt')
        self.check_demo_screen(pane)
        lines = self.finish(pane, 'C-c')
        self.assertIn('exit=130', '\n'.join(lines))
        self.assertEqual(lines[20], 'exit=130')  # below the drawing

    def test_run_time_error_and_terminate_give_the_terminal_back(self):
        for name, tail in (('error', lambda p: p.print(([6, 4],))),  # bfMid: not carried out by this build
                           ('terminate', lambda p: p.st('terminate'))):
            with self.subTest(end=name):
                p = Program().declare_string(0).st('cls').locate(None, None, 0).color(12, 0)
                p.print('drawn')
                wait_key(p, 'k')
                tail(p)
                p.end()
                pane = self.run_in_pane(p, 'end_' + name)
                pane.wait_text('drawn')
                lines = self.finish(pane, 'z')
                g = pane.grid()
                row = next(i for i, l in enumerate(lines) if l.startswith('exit='))
                self.assertEqual(g[row][0][1:], (None, None), 'colours were reset')
                pane.close()


# --- pipes --------------------------------------------------------------------------------
class PipeTest(unittest.TestCase):
    def run_program(self, program, name, stdin=b''):
        exe = build(program, name)
        r = subprocess.run([exe], input=stdin, capture_output=True, timeout=10)
        self.assertEqual(r.stderr, b'')
        self.assertEqual(r.returncode, 0)
        return r.stdout

    def test_printed_bytes_are_plain(self):
        p = Program()
        p.print('a').std_out('b').print(2.5).print('x', True).print('y')
        p.st('cls').color(14, 1).locate(3, 5).print('\xc9\x01').st('title', expr('t'))
        p.st('screen_poke', expr(0), expr(65)).locate(None, None, 0)
        p.print((bf('screen_peek', 0),)).std_out(2.5).end()
        self.assertEqual(self.run_program(p, 'plain'),
                         b'a\r\nb\n2.500000000\r\nxy\r\n\xc9\x01\r\n65\r\n2.5\n')

    def test_lines_and_blocks_from_standard_input(self):
        p = Program().declare_double(0)
        p.print((bf('read_line'),))
        p.assign(VT_DOUBLE, 0, bf('read_line'))  # the line's number goes to a numeric variable
        p.print((var(VT_DOUBLE, 0),))
        p.print((bf('read_line'),))
        p.print((text('<'), bf('read_input', 3), [TK_ADD], text('>'), [TK_ADD]))
        p.print((text('<'), bf('read_input', 100), [TK_ADD], text('>'), [TK_ADD]))
        p.print((text('<'), bf('read_line'), [TK_ADD], text('>'), [TK_ADD]))
        p.end()
        out = self.run_program(p, 'lines', b'first\r\n12.5abc\nthird\rrest of it')
        self.assertEqual(out, b'first\r\n12.500000000\r\nthird\r\n<res>\r\n<t of it>\r\n<>\r\n')

    def test_sound_takes_its_time(self):
        # 9 ticks of 1/18 s: half a second, with or without a sound device; 18 Hz is silent.
        for frequency in (440, 18):
            with self.subTest(frequency=frequency):
                p = Program().st('sound', expr(frequency), expr(9)).print('done').end()
                start = time.monotonic()
                self.assertEqual(self.run_program(p, 'sound%d' % frequency), b'done\r\n')
                self.assertGreaterEqual(time.monotonic() - start, 0.5)

    def test_keys_from_a_pipe(self):
        p = Program().declare_string(0)
        wait_key(p, 'loop')
        p.jump_if_false(expr(var(VT_STRING, 0), text('q'), [TK_NOT_EQUAL]), 'done')
        p.print((text('['), var(VT_STRING, 0), [TK_ADD], text(']'), [TK_ADD]), True)
        p.jump('loop').label('done').end()
        # ESC before a character is that character with Alt held: the character.
        out = self.run_program(p, 'pipekeys', b'a\x1b[A\x1b[3~\x1b\xc3\xa9\x0dq')
        self.assertEqual(out, b'[a][\x1bH][\x1bS][\x82][\r]')


def main():
    global RUNTIME, WORK
    ap = argparse.ArgumentParser()
    ap.add_argument('--runtime', required=True)
    args, rest = ap.parse_known_args()
    RUNTIME = os.path.abspath(args.runtime)
    WORK = tempfile.mkdtemp(prefix='ferry-console-')
    try:
        unittest.main(argv=[sys.argv[0]] + rest)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == '__main__':
    main()
