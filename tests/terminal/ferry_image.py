"""A small builder of program images for the console's terminal tests.

The tests need a handful of statements and expressions; this writes their bytes directly,
with labels for jumps, and packs the image behind the runtime so the result is a program
that runs on its own.
"""
import struct

# Codes used by the tests (names as in src/interp/*.def and src/expr/*.def).
OP_STATEMENT, OP_ASSIGN_VAR, OP_END_RUN = 0, 1, 34
ST = dict(declare=0, print=2, jump_if_false=4, jump=5, color=10, locate=11, cls=12, terminate=14,
          title=25, page_copy=35, screen_poke=36, page_print=49, page_poke=50, std_out=59,
          modifier_keys=68, sound=69)
TK_VARIABLE, TK_LITERAL, TK_BUILTIN, TK_END = 1, 2, 6, 11
TK_ADD, TK_EQUAL, TK_NOT_EQUAL = 54, 60, 61
BF = dict(inkey=7, read_line=35, cursor_x=43, cursor_y=44, screen_peek=45, page_peek=60,
          read_input=87, screen_cell=115)
VT_STRING, VT_DOUBLE = 0, 7
NO = 11  # the "no operand" marker and the same-line trailer


# --- expressions: lists of token bytes, ended by expr() ---
def num(v):
    return [TK_LITERAL, VT_DOUBLE] + list(struct.pack('<d', float(v)))


def text(s):
    b = s.encode('latin-1') if isinstance(s, str) else bytes(s)
    return [TK_LITERAL, VT_STRING] + list(struct.pack('<h', len(b))) + list(b)


def var(t, i):
    return [TK_VARIABLE, t] + list(struct.pack('<h', i))


def bf(name, *args):
    out = [TK_BUILTIN, BF[name]]
    for a in args:
        out += expr(a)
    return out


def expr(*parts):
    """An expression from token lists (postfix), or a plain number or text."""
    out = []
    for p in parts:
        if isinstance(p, (int, float)):
            p = num(p)
        elif isinstance(p, (str, bytes)):
            p = text(p)
        out += p
    return out + [TK_END]


class Program:
    def __init__(self):
        self.code = []
        self.labels = {}
        self.fixups = []  # (position of the 4 offset bytes, label)

    def st(self, name, *operands):
        self.code += [OP_STATEMENT, ST[name]]
        for o in operands:
            self.code += o if isinstance(o, list) else [o]
        return self

    def label(self, name):
        self.labels[name] = len(self.code)
        return self

    def offset(self, name):
        self.fixups.append((len(self.code), name))
        self.code += [0, 0, 0, 0]

    # Statements with their operand layouts.
    def print(self, e, same_line=False):
        return self.st('print', expr(*e) if isinstance(e, tuple) else expr(e), NO if same_line else 0)

    def std_out(self, e, same_line=False):
        return self.st('std_out', expr(e), NO if same_line else 0)

    def declare_string(self, i):
        return self.st('declare', 0, 1, VT_STRING, list(struct.pack('<h', i)))

    def declare_double(self, i):
        return self.st('declare', 0, 1, VT_DOUBLE, list(struct.pack('<h', i)))

    def assign(self, t, i, *e):
        self.code += [OP_ASSIGN_VAR, t] + list(struct.pack('<h', i)) + expr(*e)
        return self

    def jump_if_false(self, cond, target):
        self.code += [OP_STATEMENT, ST['jump_if_false']] + cond
        self.offset(target)
        return self

    def jump(self, target):
        self.code += [OP_STATEMENT, ST['jump']]
        self.offset(target)
        return self

    def locate(self, row=None, column=None, shape=None):
        ops = []
        if row is None:
            ops.append(NO)
            if column is None:
                ops += [NO] + expr(shape)
            else:
                ops += [1] + expr(column) + ([NO] if shape is None else [1] + expr(shape))
        else:
            ops += [1] + expr(row)
            if column is None:
                ops += [NO] if shape is None else [2] + expr(shape)
            else:
                ops += [1] + expr(column) + ([NO] if shape is None else [1] + expr(shape))
        return self.st('locate', ops)

    def color(self, fg=None, bg=None):
        if fg is None:
            return self.st('color', NO, expr(bg))
        return self.st('color', 1, expr(fg), [NO] if bg is None else [1] + expr(bg))

    def end(self):
        self.code += [OP_END_RUN]
        return self

    def image(self):
        code = list(self.code)
        for pos, name in self.fixups:
            code[pos:pos + 4] = list(struct.pack('<i', self.labels[name] - (pos + 4)))
        # No skip or resource sections; an empty data section; the main code, ended by
        # end-run bytes (the loader wants more than four bytes of main code).
        return bytes([0]) + struct.pack('<i', 4) + bytes(code) + bytes([OP_END_RUN] * 5)


def pack(runtime_path, image, out_path):
    """The runtime (without its empty trailer), the image, the image's length."""
    import os
    with open(runtime_path, 'rb') as f:
        runtime = f.read()
    assert runtime[-4:] == b'\0\0\0\0', 'the runtime should end with an empty trailer'
    with open(out_path, 'wb') as f:
        f.write(runtime[:-4] + image + struct.pack('<i', len(image)))
    os.chmod(out_path, 0o755)
    return out_path
