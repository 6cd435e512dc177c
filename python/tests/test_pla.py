"""PLAs: reading, writing, minimise_pla against the command line's PLA
output, compare, and truth tables of several outputs."""

import os
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import brevot
import support

try:
    import numpy
except ImportError:
    numpy = None

SVG = "{http://www.w3.org/2000/svg}"
EXAMPLE = os.path.join(support.SOURCE, "examples", "example.pla")
# Small PLAs of the shared benchmark, of several outputs, some with don't cares.
SHARED = ["5xp1", "bw", "exp", "inc", "misex1", "rd53", "sao2", "t4"]


def plas():
    folder = support.shared("pla")
    paths = [os.path.join(folder, f"{name}.pla") for name in SHARED] if folder else []
    return [EXAMPLE] + [p for p in paths if os.path.exists(p)]


class MinimisePla(unittest.TestCase):
    def test_against_the_command_line(self):
        if support.binary() is None:
            self.skipTest("the command line is not built (BREVOT_BINARY)")
        for path in plas():
            pla = brevot.read_pla(path)
            for algorithm in ("C", "all", "best"):
                for separate in (True, False):
                    with self.subTest(pla=os.path.basename(path), algorithm=algorithm, separate=separate):
                        command = [support.binary(), "-a", algorithm, "-j", "1", path]
                        if separate:
                            command.insert(1, "--separate")
                        want = subprocess.run(command, capture_output=True, text=True, check=True).stdout
                        minimised = brevot.minimise_pla(pla, algorithm, separate, jobs=2)
                        self.assertEqual(str(minimised), want)
                        self.assertEqual(minimised.type, "f")
                        self.assertEqual(len(minimised.results), pla.outputs)
                        self.assertTrue(brevot.compare(pla, minimised))
                        self.assertTrue(brevot.compare(minimised, pla))
                        if not separate:
                            self.assertLessEqual(minimised.rows_lower_bound, len(minimised))
                        if separate or algorithm != "best":
                            # Each output's result is minimise on that output's function.
                            for k, result in enumerate(minimised.results):
                                self.assertEqual(result.cubes, pla.function(k).minimise(algorithm=algorithm).cubes)

    def test_best_shares_rows_between_outputs(self):
        # Output 1 is one minterm of output 0: alone, output 0 is 00- + -01,
        # three rows in all; sharing the minterm's row needs two.
        pla = brevot.read_pla(".i 3\n.o 2\n000 11\n001 10\n101 10\n.e\n")
        shared = brevot.minimise_pla(pla, jobs=1)
        alone = brevot.minimise_pla(pla, separate=True, jobs=1)
        self.assertEqual((len(shared), len(alone)), (2, 3))
        self.assertTrue(brevot.compare(pla, shared) and brevot.compare(shared, pla))
        self.assertEqual(str(brevot.minimise_pla(pla, jobs=2)), str(shared))

    def test_jobs_and_separate_give_one_pla(self):
        pla = brevot.read_pla(plas()[-1])
        one = str(brevot.minimise_pla(pla, "all", jobs=1))
        for jobs in (2, 5, None):
            for separate in (False, True):
                self.assertEqual(str(brevot.minimise_pla(pla, "all", separate, jobs)), one)


class ReadWriteCompare(unittest.TestCase):
    def test_text_path_and_write_round_trip(self):
        for path in plas():
            with self.subTest(pla=os.path.basename(path)):
                pla = brevot.read_pla(path)
                again = brevot.read_pla(str(pla))
                self.assertEqual((again.inputs, again.outputs, again.on, again.dc), (pla.inputs, pla.outputs, pla.on, pla.dc))
                self.assertTrue(brevot.compare(pla, again))
                with tempfile.TemporaryDirectory() as folder:
                    out = os.path.join(folder, "out.pla")
                    pla.write(out)
                    with open(out) as f:
                        self.assertEqual(f.read(), str(pla))

    def test_example_header(self):
        pla = brevot.read_pla(EXAMPLE)
        self.assertEqual((pla.inputs, pla.outputs, pla.type), (3, 2, "fd"))
        self.assertEqual((pla.input_names, pla.output_names), (["a", "b", "cin"], ["sum", "cout"]))
        self.assertEqual(pla.function(1), brevot.Function(3, ["111", "011", "101", "110"]))

    def test_compare_names_a_difference(self):
        pla = brevot.read_pla(EXAMPLE)
        minimised = brevot.minimise_pla(pla, "C")
        # The minimised PLA without its last row misses minterms of cout.
        text = "\n".join(line for line in str(minimised).splitlines() if line != minimised.on[-1])
        short = brevot.read_pla(text + "\n")
        found = brevot.compare(pla, short)
        self.assertFalse(found)
        self.assertEqual((found.output, found.one), (1, "a"))
        self.assertIn(int(found.minterm, 2), support.minterms(minimised.on[-1].split()[0]))
        self.assertEqual(brevot.compare(short, pla).one, "b")
        # A don't care of either side hides a difference.
        loose = brevot.read_pla(".i 3\n.o 2\n.type fd\n" + "\n".join(pla.on) + "\n" + minimised.on[-1].split()[0] + " 0-\n.e\n")
        self.assertTrue(brevot.compare(loose, short))


class Maps(unittest.TestCase):
    def test_one_map_per_output_with_its_cover(self):
        pla = brevot.read_pla(EXAMPLE)
        for shown in (pla, brevot.minimise_pla(pla, "C")):
            root = ET.fromstring(shown._repr_svg_())
            groups = [g for g in root.iter(SVG + "g") if g.get("class") == "function"]
            self.assertEqual(len(groups), 2)
            for k, group in enumerate(groups):
                with self.subTest(minimised=bool(shown.results), output=k):
                    names = [t.text for t in group.iter(SVG + "text") if t.get("class") == "name"]
                    self.assertEqual(names, [["sum", "cout"][k]])
                    self.assertEqual(len([r for r in group.iter(SVG + "rect") if r.get("class") == "cell"]), 8)
                    # A cube per row feeding output k: the read rows, or the minimised cover.
                    cubes = {r.get("data-cube") for r in group.iter(SVG + "rect") if r.get("class") == "cube"}
                    self.assertEqual(len(cubes), len([r for r in shown.on if r.split()[1][k] == "1"]))
        self.assertIsNone(brevot.read_pla(".i 7\n.o 1\n1111111 1\n.e\n")._repr_svg_())


class TruthTables(unittest.TestCase):
    # The full adder: row i is minterm i (a b cin), columns sum and cout.
    ADDER = [[0, 0], [1, 0], [1, 0], [0, 1], [1, 0], [0, 1], [0, 1], [1, 1]]

    def test_several_outputs(self):
        example = brevot.read_pla(EXAMPLE)
        tables = [self.ADDER, [tuple(r) for r in self.ADDER]]
        if numpy is not None:
            tables.append(numpy.array(self.ADDER))
        for table in tables:
            with self.subTest(table=type(table).__name__):
                pla = brevot.from_truth_table(table)
                self.assertIsInstance(pla, brevot.Pla)
                self.assertEqual((pla.inputs, pla.outputs), (3, 2))
                self.assertTrue(brevot.compare(pla, example))

    def test_dont_cares_of_several_outputs(self):
        cells = [[0, "-"], [1, 0], [1, 0], [0, 1], [1, 0], [0, 1], [None, 1], [1, 1]]
        pla = brevot.from_truth_table(cells)
        self.assertEqual(pla.function(0), brevot.Function(3, ["001", "010", "100", "111"], ["110"]))
        self.assertEqual(pla.function(1), brevot.Function(3, ["011", "101", "110", "111"], ["000"]))
        flagged = brevot.from_truth_table(self.ADDER, dc=[[0, 1]] + [[0, 0]] * 5 + [[1, 0], [0, 0]])
        self.assertTrue(brevot.compare(flagged, pla))
        self.assertEqual(flagged.function(0), pla.function(0))


class PlaErrors(unittest.TestCase):
    def test_errors_and_types(self):
        pla = brevot.read_pla(EXAMPLE)
        errors = [
            (lambda: brevot.read_pla(".i 3\n.o 1\n01 1\n.e\n"), "input"),
            (lambda: brevot.read_pla("/nonexistent/x.pla"), "file"),
            (lambda: brevot.compare(pla, brevot.read_pla(".i 2\n.o 2\n01 11\n.e\n")), "usage"),
            (lambda: brevot.minimise_pla(pla, "Z"), "usage"),
            (lambda: brevot.minimise_pla(pla, jobs=0), "usage"),
            (lambda: pla.function(2), "usage"),
            (lambda: brevot.from_truth_table([[0, 1], [1]]), "usage"),
        ]
        for k, (call, kind) in enumerate(errors):
            with self.subTest(case=k):
                with self.assertRaises(brevot.Error) as caught:
                    call()
                self.assertEqual(caught.exception.kind, kind)
        types = [
            lambda: brevot.read_pla(3),
            lambda: brevot.minimise_pla(".i 1\n.o 1\n1 1\n"),
            lambda: brevot.minimise_pla(pla, jobs="2"),
            lambda: brevot.minimise_pla(pla, separate="no"),
            lambda: brevot.compare(pla, brevot.Function(3)),
            lambda: pla.function("1"),
        ]
        for k, call in enumerate(types):
            with self.subTest(case=k):
                self.assertRaises(TypeError, call)


if __name__ == "__main__":
    unittest.main()
