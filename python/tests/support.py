"""Helpers of the module's tests: small functions, an independent check of
covers, and the command line as the reference."""

import json
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def binary():
    """The command line to compare with (BREVOT_BINARY, else build/brevot)."""
    path = os.environ.get("BREVOT_BINARY") or os.path.join(SOURCE, "build", "brevot")
    return path if os.access(path, os.X_OK) else None


def shared(kind):
    """The shared benchmark's folder `kind` (problems, pla), or None when it is not there."""
    folder = os.path.join(os.environ.get("BREVOT_SHARED_DIR") or os.path.join(SOURCE, "..", "shared"), "bench", kind)
    return folder if os.path.isdir(folder) else None


def shared_problems():
    """The shared benchmark's problem files, or [] when they are not there."""
    folder = shared("problems")
    if folder is None:
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".dat"))


def minterms(cube):
    """The minterm numbers of a cube string (variable n-1 first)."""
    out = [0]
    for ch in cube.upper().replace("-", "X"):
        out = [2 * m + b for m in out for b in ((0, 1) if ch == "X" else (int(ch),))]
    return set(out)


def covered(cubes):
    out = set()
    for cube in cubes:
        out |= minterms(cube)
    return out


def random_function(rng, n, on_cubes, dc_cubes, free=0.5):
    """ON and DC cubes over n variables, each position free with probability `free`."""

    def cube():
        return "".join("X" if rng.random() < free else rng.choice("01") for _ in range(n))

    return [cube() for _ in range(on_cubes)], [cube() for _ in range(dc_cubes)]


# Small functions (name, n, ON cubes, DC cubes): the README's example, the
# full adder's outputs, constants, one variable, cubes written with '-' and
# 'x', and seeded random functions up to 9 variables.
def table():
    rng = random.Random(19)
    rows = [
        ("example", 4, ["0X0X", "110X", "0111"], ["1111", "0011"]),
        ("sum", 3, ["001", "010", "100", "111"], []),
        ("carry", 3, ["011", "101", "110", "111"], []),
        ("one variable", 1, ["1"], []),
        ("zero", 3, [], ["01X"]),
        ("one", 3, ["XXX"], []),
        ("dash and x", 5, ["1-0-1", "0x11-", "11111"], ["--000"]),
        ("dc everywhere", 4, ["0101"], ["XXXX"]),
    ]
    for n, on, dc in ((5, 6, 2), (6, 10, 3), (7, 14, 4), (9, 24, 6)):
        cubes_on, cubes_dc = random_function(rng, n, on, dc, free=0.45)
        rows.append((f"random{n}", n, cubes_on, cubes_dc))
    return rows


def problem_text(n, on, dc):
    """A problem file's text (problem files write 'X' for a free position)."""
    lines = [str(n), str(len(on))] + [c.upper().replace("-", "X") for c in on]
    lines += [str(len(dc))] + [c.upper().replace("-", "X") for c in dc]
    return "\n".join(lines) + "\n"


def command_line(algorithm, problems):
    """The command line's JSON outputs for problem texts, in order."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for k, text in enumerate(problems):
            path = os.path.join(folder, f"p{k}.dat")
            with open(path, "w") as f:
                f.write(text)
            paths.append(path)
        run = subprocess.run(
            [binary(), "-a", algorithm, "--format", "json", "--input-format", "dat", "-j", "1"] + paths,
            capture_output=True,
            text=True,
            check=True,
        )
    return json.loads(run.stdout)["outputs"]
