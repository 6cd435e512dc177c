"""Single functions through every entry point of the module, against the
command line's covers and an independent check of each cover."""

import doctest
import os
import re
import tempfile
import unittest
import xml.etree.ElementTree as ET

import brevot
import support

try:
    import numpy
except ImportError:
    numpy = None

ALGORITHMS = ["A", "D", "H", "all", "best", "exact"]
SVG = "{http://www.w3.org/2000/svg}"


def load_tests(loader, tests, pattern):
    # The examples of the package's docstrings and of the README's Python
    # section (its pycon blocks) are run too.
    tests.addTests(doctest.DocTestSuite(brevot))
    readme = os.path.join(support.SOURCE, "README.md")
    if numpy is not None and os.path.exists(readme):
        text = open(readme).read()
        blocks = re.findall(r"```pycon\n(.*?)```", text, re.S)
        test = doctest.DocTestParser().get_doctest("".join(blocks), {}, "README.md", readme, 0)
        # From the checkout's root, as the README's commands are.
        where = []
        tests.addTest(doctest.DocTestCase(test, setUp=lambda t: (where.append(os.getcwd()), os.chdir(support.SOURCE)),
                                          tearDown=lambda t: os.chdir(where.pop())))
    return tests


def truth_table(n, on, dc):
    """Cells 0, 1, '-' of a function given by cubes (ON wins over DC)."""
    ones, free = support.covered(on), support.covered(dc)
    return [1 if i in ones else "-" if i in free else 0 for i in range(2**n)]


class EntryPointsAgainstCommandLine(unittest.TestCase):
    """Each function of the table, given as cubes, as a Function, as a
    problem file and its text, and as a truth table (list and NumPy), gives
    the command line's cover, run figures and bound for each algorithm."""

    @classmethod
    def setUpClass(cls):
        if support.binary() is None:
            raise unittest.SkipTest("the command line is not built (BREVOT_BINARY)")
        cls.rows = support.table()

    def check(self, result, want, n, on, dc):
        self.assertEqual(result.cubes, want["cubes"])
        self.assertEqual(len(result), want["cube_count"])
        self.assertEqual(result.literals, want["literals"])
        self.assertEqual(result.algorithm, want["heuristic"])
        self.assertEqual(result.lower_bound, want["lower_bound"])
        self.assertEqual(result.proven_minimal, want["proven_minimal"])
        self.assertEqual([(r.algorithm, r.cubes, r.literals, r.improved) for r in result.runs],
                         [(r["heuristic"], r["cubes"], r["literals"],
                           (r["improved"]["cubes"], r["improved"]["literals"]) if "improved" in r else None)
                          for r in want["runs"]])
        self.assertEqual(result.n, n)
        # ON <= cover <= ON + DC, minterm by minterm, without the library.
        ones, cover = support.covered(on), support.covered(result.cubes)
        self.assertLessEqual(ones, cover)
        self.assertLessEqual(cover, ones | support.covered(dc))

    def test_cubes_function_and_problem_files(self):
        for algorithm in ALGORITHMS:
            texts = [support.problem_text(n, on, dc) for _, n, on, dc in self.rows]
            wants = support.command_line(algorithm, texts)
            with tempfile.TemporaryDirectory() as folder:
                for (name, n, on, dc), text, want in zip(self.rows, texts, wants):
                    with self.subTest(function=name, algorithm=algorithm):
                        self.check(brevot.minimise(on, dc, algorithm=algorithm), want, n, on, dc)
                        self.check(brevot.minimise(tuple(on), iter(dc), algorithm=algorithm), want, n, on, dc)
                        self.check(brevot.Function(n, on, dc).minimise(algorithm=algorithm), want, n, on, dc)
                        self.check(brevot.minimise(brevot.read_problem(text), algorithm=algorithm), want, n, on, dc)
                        path = os.path.join(folder, "p.dat")
                        with open(path, "w") as f:
                            f.write(text)
                        function = brevot.read_problem(path)
                        self.assertEqual(function.name, path)
                        self.check(function.minimise(algorithm=algorithm), want, n, on, dc)

    def test_truth_tables(self):
        for algorithm in ALGORITHMS:
            tables = [truth_table(n, on, dc) for _, n, on, dc in self.rows]
            functions = [brevot.from_truth_table(t) for t in tables]
            # The command line on the same minterms, written as problem files.
            wants = support.command_line(algorithm, [support.problem_text(f.n, f.on, f.dc) for f in functions])
            for (name, n, on, dc), table, function, want in zip(self.rows, tables, functions, wants):
                with self.subTest(function=name, algorithm=algorithm):
                    self.assertEqual(function.n, n)
                    # Value i is the minterm whose binary form is the cube.
                    self.assertEqual(function.on, tuple(format(i, f"0{n}b") for i, v in enumerate(table) if v == 1))
                    self.check(function.minimise(algorithm=algorithm), want, n, on, dc)
                    self.check(brevot.minimise(function, algorithm=algorithm), want, n, on, dc)
                    none_for_dc = [None if v == "-" else v for v in table]
                    self.assertEqual(brevot.from_truth_table(none_for_dc), function)
                    if numpy is not None:
                        array = numpy.array([numpy.nan if v == "-" else v for v in table], dtype=float)
                        self.assertEqual(brevot.from_truth_table(array), function)
                        mask = numpy.array([v == "-" for v in table])
                        ints = numpy.array([1 if v == 1 else 0 for v in table], dtype=numpy.uint8)
                        self.assertEqual(brevot.from_truth_table(ints, dc=mask), function)
                        self.assertEqual(brevot.from_truth_table(ints.astype(bool), dc=mask), function)


class TruthTableCells(unittest.TestCase):
    def test_cell_spellings_and_dc_flags(self):
        # Minterm 0 is 1, minterm 1 a don't care, 2 is 0, 3 is 1, whichever spelling.
        want = brevot.Function(2, ["00", "11"], ["01"])
        for values in ([1, None, 0, 1], [True, "-", False, 1], ["1", "x", "0", "1"], [1.0, float("nan"), 0, 1]):
            with self.subTest(values=values):
                self.assertEqual(brevot.from_truth_table(values), want)
        self.assertEqual(brevot.from_truth_table([1, 1, 0, 1], dc=[0, 1, 0, 0]), want)
        self.assertEqual(brevot.from_truth_table([1, 1, 0, 1], dc=[False, True, True, False]),
                         brevot.Function(2, ["00", "11"], ["01", "10"]))
        self.assertEqual(brevot.from_truth_table(range(2)), brevot.Function(1, ["1"], []))

    def test_empty_function(self):
        result = brevot.from_truth_table([0] * 8).minimise()
        self.assertEqual((result.cubes, result.n, result.sop()), ([], 3, "0"))
        self.assertEqual(brevot.Function(3).minimise(algorithm="A").cubes, [])


class TimeLimit(unittest.TestCase):
    def test_time_limit_ends_best_and_exact_mode_with_a_cover(self):
        name, n, on, dc = support.table()[-1]
        for algorithm in ("best", "exact"):
            for limit, out_of_time in ((0, True), (float("inf"), False), (None, False)):
                with self.subTest(algorithm=algorithm, time_limit=limit):
                    result = brevot.minimise(on, dc, algorithm=algorithm, time_limit=limit)
                    self.assertEqual(result.out_of_time, out_of_time)
                    cover = support.covered(result.cubes)
                    self.assertLessEqual(support.covered(on), cover)
                    self.assertLessEqual(cover, support.covered(on) | support.covered(dc))


class SumOfProducts(unittest.TestCase):
    def evaluate(self, text, names, minterm, n):
        # Each name is bit 0 of an int, so ~, & and | act as on booleans in bit 0.
        values = {name: (minterm >> (n - 1 - j)) & 1 for j, name in enumerate(names)}
        return eval(text, {"__builtins__": {}}, values) & 1

    def test_sop_evaluates_to_the_cover(self):
        for name, n, on, dc in support.table():
            result = brevot.minimise(on, dc) if on or dc else None
            if result is None:
                continue
            names = [f"v{j}" for j in range(n)]
            for given, used in ((None, [f"x{n - 1 - j}" for j in range(n)]), (names, names)):
                text = result.sop(given)
                cover = support.covered(result.cubes)
                with self.subTest(function=name, sop=text):
                    for m in range(2**n):
                        self.assertEqual(self.evaluate(text, used, m, n), int(m in cover))

    def test_sop_text(self):
        result = brevot.minimise(["0X0X", "110X", "0111"], ["1111", "0011"], algorithm="C")
        self.assertEqual(result.sop(), "~x3 & ~x1 | x2 & ~x1 | x2 & x0")
        self.assertEqual(result.sop(["a", "b", "c", "d"]), "~a & ~c | b & ~c | b & d")
        self.assertEqual(brevot.minimise(["XX"]).sop(), "1")
        self.assertEqual(brevot.minimise([], ["X1"]).sop(), "0")


class KarnaughMap(unittest.TestCase):
    """The notebook representation is the command line's SVG map: each cell
    holds the function's value at its minterm, and each cube's rectangles
    enclose exactly the cells of its minterms."""

    def test_map_cells_and_cubes(self):
        for name, n, on, dc in support.table():
            if not (on or dc) or n > 6:
                continue
            result = brevot.minimise(on, dc)
            root = ET.fromstring(result._repr_svg_())
            self.assertEqual(root.tag, SVG + "svg")
            items = list(root.iter())
            cells = {}
            ones, free = support.covered(on), support.covered(dc)
            with self.subTest(function=name):
                for k, item in enumerate(items):
                    if item.tag == SVG + "rect" and item.get("class") == "cell":
                        m = int(item.get("data-minterm"))
                        value = items[k + 1].text
                        self.assertEqual(value, "1" if m in ones else "-" if m in free else "0")
                        x, y, w, h = (float(item.get(a)) for a in ("x", "y", "width", "height"))
                        cells[m] = (x + w / 2, y + h / 2)
                self.assertEqual(sorted(cells), list(range(2**n)))
                for c, cube in enumerate(result.cubes):
                    parts = [i for i in items if i.get("class") == "cube" and i.get("data-cube") == str(c)]
                    self.assertTrue(parts)
                    inside = set()
                    for p in parts:
                        x, y, w, h = (float(p.get(a)) for a in ("x", "y", "width", "height"))
                        inside |= {m for m, (cx, cy) in cells.items() if x <= cx <= x + w and y <= cy <= y + h}
                    self.assertEqual(inside, support.minterms(cube))

    def test_no_map_past_six_variables(self):
        self.assertIsNone(brevot.minimise(["1X0X1X1"])._repr_svg_())
        self.assertIsNotNone(brevot.minimise(["1X0X1X"])._repr_svg_())


if __name__ == "__main__":
    unittest.main()
