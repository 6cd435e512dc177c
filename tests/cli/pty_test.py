#!/usr/bin/env python3
"""The program on a real terminal (a pseudo-terminal).

Checks that the start-up key is read without echo, that the screen is
cleared, that the menus use the Unicode box-drawing characters, that a
refused entry rings the bell, and that the terminal's modes are the ones it
started with after a normal end, the end of input, a fatal error, Ctrl-C and
SIGTERM; and that the batch command line shows progress on a terminal.

Usage: pty_test.py PATH_TO_BREVOT [unittest options]
"""

import fcntl
import os
import select
import shutil
import signal
import sys
import tempfile
import termios
import time
import unittest

BINARY = None
CLEAR = b"\x1b[H\x1b[2J"
KEY_PROMPT = b"Press any key to continue"
ALGORITHM_PROMPT = b"Please choose one algorithm to run. (1 to 8) -> "
OPTION_PROMPT = b"Please enter 1, 2 or 3 -> "
BOX = ["\u2554", "\u2557", "\u255a", "\u255d", "\u2550", "\u2551"]
TIMEOUT = 20.0


class Session:
    """The program running on a pseudo-terminal in a scratch directory."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="brevot-pty-")
        self.master, self.slave = os.openpty()
        self.initial = termios.tcgetattr(self.slave)
        self.output = b""
        pid = os.fork()
        if pid == 0:  # the program, with the terminal as its controlling one
            try:
                os.close(self.master)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP, signal.SIGPIPE):
                    signal.signal(sig, signal.SIG_DFL)
                os.chdir(self.dir)
                os.execv(BINARY, [BINARY])
            finally:
                os._exit(127)
        self.pid = pid
        self.status = None

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)

    def modes(self):
        return termios.tcgetattr(self.slave)

    def _pump(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                data = b""
            self.output += data
            return bool(data)
        return False

    def read_until(self, token, start=0):
        """Output from `start` on, once it holds `token`."""
        deadline = time.monotonic() + TIMEOUT
        while token not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in output %r" % (token, self.output[start:]))
            self._pump(left)
        return self.output[start:]

    def send(self, data):
        mark = len(self.output)
        os.write(self.master, data)
        return mark

    def wait_for_modes(self, accept):
        deadline = time.monotonic() + TIMEOUT
        while not accept(self.modes()):
            if time.monotonic() > deadline:
                raise AssertionError("terminal modes never became as expected")
            self._pump(0.01)

    def wait_exit(self):
        deadline = time.monotonic() + TIMEOUT
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
                while self._pump(0.05):
                    pass
                return status
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; output %r" % self.output)
            self._pump(0.05)


def key_mode(attrs):
    lflag = attrs[3]
    return not lflag & termios.ECHO and not lflag & termios.ICANON


class Terminal(unittest.TestCase):
    def setUp(self):
        self.s = Session()
        self.addCleanup(self.s.close)
        self.s.read_until(KEY_PROMPT)
        # The key is awaited with echo and line editing off.
        self.s.wait_for_modes(key_mode)

    def assertModesRestored(self):
        self.assertEqual(self.s.modes(), self.s.initial)

    def to_menu(self):
        mark = self.s.send(b"Q")
        shown = self.s.read_until(ALGORITHM_PROMPT, mark)
        return shown

    def test_key_menus_bell_and_normal_end(self):
        self.assertTrue(self.s.output.startswith(CLEAR))
        shown = self.to_menu()
        self.assertNotIn(b"Q", shown, "the key press was echoed")
        self.assertTrue(shown.startswith(CLEAR), "the screen is not cleared for the menu")
        self.assertModesRestored()
        text = shown.decode("utf-8")
        for ch in BOX:
            self.assertIn(ch, text)
        self.assertIn("\u2554" + "\u2550" * 49 + "\u2557", text)
        # A refused choice: the bell, then the prompt again.
        mark = self.s.send(b"9\n")
        self.s.read_until(b"\a" + b"               " + ALGORITHM_PROMPT, mark)
        mark = self.s.send(b"1\n")
        shown = self.s.read_until(OPTION_PROMPT, mark)
        self.assertIn(CLEAR, shown)
        self.assertIn("\u2554" + "\u2550" * 44 + "\u2557", shown.decode("utf-8"))
        mark = self.s.send(b"x\n")
        self.s.read_until(b"\a\r\n               " + OPTION_PROMPT, mark)
        self.s.send(b"3\n")
        status = self.s.wait_exit()
        self.assertTrue(os.WIFEXITED(status))
        self.assertEqual(os.WEXITSTATUS(status), 0)
        self.assertModesRestored()

    def test_end_of_input(self):
        self.to_menu()
        self.s.send(termios.tcgetattr(self.s.slave)[6][termios.VEOF])  # Ctrl-D
        status = self.s.wait_exit()
        self.assertTrue(os.WIFEXITED(status))
        self.assertEqual(os.WEXITSTATUS(status), 0)
        self.assertModesRestored()

    def test_fatal_error(self):
        self.to_menu()
        mark = self.s.send(b"1\n2\nmissing.dat\n\n")
        self.s.read_until(b"Error opening file, missing.dat\r\nProgram Terminated - 1\r\n", mark)
        status = self.s.wait_exit()
        self.assertTrue(os.WIFEXITED(status))
        self.assertEqual(os.WEXITSTATUS(status), 1)
        self.assertModesRestored()

    def test_ctrl_c_while_waiting_for_the_key(self):
        self.s.send(b"\x03")
        status = self.s.wait_exit()
        self.assertTrue(os.WIFSIGNALED(status))
        self.assertEqual(os.WTERMSIG(status), signal.SIGINT)
        self.assertModesRestored()

    def test_sigterm_while_waiting_for_the_key(self):
        os.kill(self.s.pid, signal.SIGTERM)
        status = self.s.wait_exit()
        self.assertTrue(os.WIFSIGNALED(status))
        self.assertEqual(os.WTERMSIG(status), signal.SIGTERM)
        self.assertModesRestored()

    def test_ctrl_c_at_a_menu(self):
        self.to_menu()
        self.s.send(b"\x03")
        status = self.s.wait_exit()
        self.assertTrue(os.WIFSIGNALED(status))
        self.assertEqual(os.WTERMSIG(status), signal.SIGINT)
        self.assertModesRestored()


class BatchProgress(unittest.TestCase):
    """The command line shows progress on standard error only when it is a terminal."""

    def run_batch(self, outputs):
        d = tempfile.mkdtemp(prefix="brevot-pty-")
        self.addCleanup(shutil.rmtree, d, True)
        rows = "".join("%s %s\n" % (format(k, "04b"), "0" * k + "1" + "0" * (outputs - k - 1))
                       for k in range(outputs))
        pla = os.path.join(d, "many.pla")
        with open(pla, "w") as f:
            f.write(".i 4\n.o %d\n%s.e\n" % (outputs, rows))
        master, slave = os.openpty()
        out_r, out_w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.dup2(slave, 2)
                os.dup2(out_w, 1)
                os.execv(BINARY, [BINARY, "--format", "cubes", pla])
            finally:
                os._exit(127)
        os.close(slave)
        os.close(out_w)
        err, out = b"", b""
        deadline = time.monotonic() + TIMEOUT
        open_fds = [master, out_r]
        while open_fds and time.monotonic() < deadline:
            ready, _, _ = select.select(open_fds, [], [], 0.1)
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    open_fds.remove(fd)
                elif fd == master:
                    err += data
                else:
                    out += data
        _, status = os.waitpid(pid, 0)
        os.close(master)
        os.close(out_r)
        self.assertEqual(os.WEXITSTATUS(status), 0, err)
        self.assertEqual(out.count(b"# "), outputs)
        return err

    def test_many_outputs_show_progress(self):
        err = self.run_batch(12)
        self.assertIn(b"of 12 outputs", err)
        # The line is cleared at the end.
        self.assertTrue(err.endswith(b"\r\x1b[K"), err)

    def test_few_outputs_show_none(self):
        self.assertEqual(self.run_batch(3), b"")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
