#!/usr/bin/env python3
"""The ferry command as a user meets it: output files (FIFOs, symlinks, devices, read-only
folders, files it must not touch), standard input and output as "-", the messages for files
that are not programs, failed writes of standard output, usage errors and help.

Run as: ferry_command_test.py FERRY (the built ferry binary, ferry-runtime beside it).
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

FERRY = None
HELLO = 'code\n    stPrint [ "hello" ] 0\n    opEndRun\n'


def ferry(*args, stdin=b"", cwd=None, timeout=20, user=None):
    cmd = [FERRY, *args]
    if user is not None:
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *cmd]
    return subprocess.run(cmd, input=stdin, capture_output=True, cwd=cwd, timeout=timeout)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="ferry-tool-"))
        self.dir.chmod(0o755)
        (self.dir / "hello.lst").write_text(HELLO)

    def tearDown(self):
        for p in self.dir.rglob("*"):
            if p.is_dir() and not p.is_symlink():
                p.chmod(0o755)
        shutil.rmtree(self.dir)

    def assemble(self, name="hello.fry"):
        r = ferry("asm", str(self.dir / "hello.lst"), "-o", str(self.dir / name))
        self.assertEqual(r.returncode, 0, r.stderr)
        return (self.dir / name).read_bytes()

    def entries(self):
        return sorted(p.name for p in self.dir.iterdir())


class OutputFiles(Scratch):
    def test_default_names_and_the_executable_bit(self):
        self.assertEqual(ferry("asm", "hello.lst", cwd=self.dir).returncode, 0)
        self.assertEqual(ferry("pack", "hello.fry", cwd=self.dir).returncode, 0)
        mode = (self.dir / "hello").stat().st_mode
        self.assertTrue(mode & stat.S_IXUSR)
        self.assertFalse((self.dir / "hello.fry").stat().st_mode & stat.S_IXUSR)
        out = subprocess.run([str(self.dir / "hello")], capture_output=True, timeout=20)
        self.assertEqual(out.stdout, b"hello\r\n")
        self.assertEqual(self.entries(), ["hello", "hello.fry", "hello.lst"])  # no temporaries left

    def test_an_unrelated_tmp_file_is_never_touched(self):
        (self.dir / "OUT.tmp").write_bytes(b"keep me")
        self.assertEqual(ferry("asm", "hello.lst", "-o", "OUT", cwd=self.dir).returncode, 0)
        self.assertEqual((self.dir / "OUT.tmp").read_bytes(), b"keep me")
        self.assertEqual(self.entries(), ["OUT", "OUT.tmp", "hello.lst"])

    def test_a_symlink_is_written_through_to_its_target(self):
        image = self.assemble()
        (self.dir / "sub").mkdir()
        (self.dir / "link.fry").symlink_to("sub/target.fry")  # dangling: the target is created
        self.assertEqual(ferry("asm", "hello.lst", "-o", "link.fry", cwd=self.dir).returncode, 0)
        self.assertTrue((self.dir / "link.fry").is_symlink())
        self.assertEqual((self.dir / "sub" / "target.fry").read_bytes(), image)
        (self.dir / "sub" / "target.fry").write_bytes(b"old")
        self.assertEqual(ferry("asm", "hello.lst", "-o", "link.fry", cwd=self.dir).returncode, 0)
        self.assertTrue((self.dir / "link.fry").is_symlink())
        self.assertEqual((self.dir / "sub" / "target.fry").read_bytes(), image)

    def test_a_fifo_is_written_directly_and_stays_a_fifo(self):
        image = self.assemble()
        fifo = self.dir / "pipe"
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(fifo.read_bytes()))
        reader.start()
        r = ferry("asm", "hello.lst", "-o", "pipe", cwd=self.dir)
        reader.join(20)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(stat.S_ISFIFO(fifo.stat().st_mode))
        self.assertEqual(got, [image])

    def test_devices_and_dev_stdout_are_written_not_replaced(self):
        image = self.assemble()
        r = ferry("asm", str(self.dir / "hello.lst"), "-o", "/dev/null")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        r = ferry("asm", str(self.dir / "hello.lst"), "-o", "/dev/stdout")
        self.assertEqual((r.returncode, r.stdout), (0, image))
        with open(self.dir / "redirected", "wb") as f:  # /dev/stdout behind a shell redirection
            subprocess.run([FERRY, "asm", str(self.dir / "hello.lst"), "-o", "/dev/stdout"], stdout=f, timeout=20)
        self.assertEqual((self.dir / "redirected").read_bytes(), image)

    def test_dash_is_standard_input_and_output(self):
        image = self.assemble()
        r = ferry("asm", "-", "-o", "-", stdin=HELLO.encode())
        self.assertEqual((r.returncode, r.stdout), (0, image))
        r = ferry("pack", "-", "-o", "-", stdin=image)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.endswith(image))
        r = ferry("dis", "-", stdin=image)
        self.assertIn(b'stPrint [ tkLiteral 0 "hello" ] 0', r.stdout)
        r = ferry("run", "-", stdin=image)
        self.assertEqual((r.returncode, r.stdout), (0, b"hello\r\n"))

    def test_a_read_only_folder_is_a_clean_error(self):
        ro = self.dir / "ro"
        ro.mkdir()
        ro.chmod(0o555)
        user = None
        if os.geteuid() == 0:  # root writes anywhere: run the tool as nobody
            if shutil.which("setpriv") is None:
                self.skipTest("running as root without setpriv")
            user = 65534
        r = ferry("asm", str(self.dir / "hello.lst"), "-o", str(ro / "x.fry"), user=user)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), f"ferry: error: cannot write {ro}/x.fry: Permission denied\n")
        self.assertEqual(list(ro.iterdir()), [])


class ProgramFiles(Scratch):
    CASES = [
        # (file content or kind, expected message after "ferry: error: ")
        (b"\x7fELF" + b"\x00" * 60, "{f} holds no program image"),
        (HELLO.encode(), "{f} is not a program file (its last 4 bytes give an image length of 175011154, "
                         "larger than the file); if it is a listing, assemble it with `ferry asm`"),
        (b"ab", "{f} is not a program file (it is shorter than the 4-byte length at its end)"),
        ("directory", "{f} is a directory"),
        ("fifo", "{f} is not a regular file"),
        ("missing", "{f}: No such file or directory"),
    ]

    def test_files_that_are_not_programs(self):
        for n, (content, message) in enumerate(self.CASES):
            f = self.dir / f"case{n}"
            if content == "directory":
                f.mkdir()
            elif content == "fifo":
                os.mkfifo(f)  # no writer: opening it must not block
            elif isinstance(content, bytes):
                f.write_bytes(content)
            for command in ("run", "dis", "pack"):
                with self.subTest(content=content, command=command):
                    args = [command, str(f)] + (["-o", str(self.dir / "out")] if command == "pack" else [])
                    r = ferry(*args, timeout=10)
                    self.assertEqual(r.returncode, 1)
                    self.assertEqual(r.stderr.decode(), "ferry: error: " + message.format(f=f) + "\n")
                    self.assertEqual(r.stdout, b"")

    def test_the_bare_runtime_stays_quiet(self):
        runtime = Path(FERRY).parent / "ferry-runtime"
        r = subprocess.run([str(runtime)], capture_output=True, timeout=20)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))


class Messages(Scratch):
    def test_failed_writes_of_standard_output_are_reported(self):
        self.assemble()
        for args in (["dis", str(self.dir / "hello.fry")], ["help"], ["version"], ["help", "dis"],
                     ["asm", str(self.dir / "hello.lst"), "-o", "-"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = subprocess.run([FERRY, *args], stdout=full, stderr=subprocess.PIPE, timeout=20)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode(), "ferry: error: standard output: No space left on device\n")

    def test_usage_errors_are_one_line_with_status_2(self):
        for args, message in [
            ([], "no command given (see 'ferry help')"),
            (["frobnicate"], "unknown command 'frobnicate' (see 'ferry help')"),
            (["asm"], "asm: no LISTING given (see 'ferry help asm')"),
            (["asm", "a.lst", "b.lst"], "asm: unexpected argument 'b.lst' (see 'ferry help asm')"),
            (["dis", "--frob", "x"], "dis: unknown option '--frob' (see 'ferry help dis')"),
            (["dis", "--at"], "dis: option --at needs a value (see 'ferry help dis')"),
            (["dis", "--at", "x1", "f"], "dis: --at needs a code position (decimal or 0x hex), not 'x1' (see 'ferry help dis')"),
            (["pack", "prog"], "pack: cannot name the executable after 'prog' (it has no .fry extension); give -o OUT (see 'ferry help pack')"),
            (["run"], "run: no FILE given (see 'ferry help run')"),
        ]:
            with self.subTest(args=args):
                r = ferry(*args)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.decode(), "ferry: error: " + message + "\n")

    def test_help_and_version(self):
        for command in ("run", "pack", "asm", "dis"):
            with self.subTest(command=command):
                a, b = ferry(command, "--help"), ferry("help", command)
                self.assertEqual((a.returncode, b.returncode), (0, 0))
                self.assertEqual(a.stdout, b.stdout)
                self.assertTrue(a.stdout.startswith(f"usage: ferry {command}".encode()))
                self.assertIn(b"example:", a.stdout)
        versions = {ferry(v).stdout for v in ("-V", "--version", "version")}
        self.assertEqual(len(versions), 1)
        self.assertRegex(versions.pop().decode(), r"^ferry \d+\.\d+\.\d+\n$")

    def test_assembler_errors_name_file_line_and_column(self):
        (self.dir / "bad.lst").write_text('code\n    stPrint [ "x" ]\n    opEndRun\n')
        r = ferry("asm", "bad.lst", cwd=self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "bad.lst:2:20: error: stPrint expects a trailer byte (11 stays on the "
                                            "line) (-128 to 255) after its expression, found 'opEndRun'\n")
        self.assertEqual(self.entries(), ["bad.lst", "hello.lst"])
        r = ferry("asm", str(self.dir), "-o", str(self.dir / "x.fry"))
        self.assertEqual((r.returncode, r.stderr.decode()), (1, f"ferry: error: {self.dir} is a directory\n"))

    def test_dis_positions_and_the_statements_around_one(self):
        self.assemble()
        listing = ferry("dis", str(self.dir / "hello.fry")).stdout.decode()
        self.assertIn("; 5 0x5\n", listing)
        self.assertNotIn("0x5", ferry("dis", "--no-positions", str(self.dir / "hello.fry")).stdout.decode())
        around = ferry("dis", "--at", "0x8", str(self.dir / "hello.fry")).stdout.decode()
        self.assertIn('=>     stPrint [ tkLiteral 0 "hello" ] 0', around)
        r = ferry("dis", "--at", "1000", str(self.dir / "hello.fry"))
        self.assertEqual((r.returncode, r.stderr.decode()),
                         (1, f"ferry: error: code position 1000 is not in the code of {self.dir}/hello.fry\n"))


if __name__ == "__main__":
    FERRY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
