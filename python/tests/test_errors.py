"""Errors: the library's messages as brevot.Error (a ValueError) with their
kind, and TypeError for arguments of the wrong type."""

import unittest

import brevot

try:
    import numpy
except ImportError:
    numpy = None


class Errors(unittest.TestCase):
    def test_library_errors(self):
        cases = [
            # (call, kind, message)
            (lambda: brevot.minimise(["01", "1"]), "usage", "The cube 1 has 1 positions, 2 expected."),
            (lambda: brevot.minimise(["0a"]), "usage", 'a cube holds only 0, 1 and X: "0a"'),
            (lambda: brevot.minimise([]), "usage",
             "no cubes to take the number of variables from: give a Function for an empty one"),
            (lambda: brevot.Function(0).minimise(), "usage", "A problem needs at least one variable."),
            (lambda: brevot.minimise(["1" * 256]), "limit",
             "No. of variables exceeded maximum limit of 255 in input file."),
            (lambda: brevot.minimise(["0" + "X" * 16]), "limit", "Maximum number of minterms exceeded !"),
            (lambda: brevot.minimise(["01"], algorithm="Z"), "usage",
             'unknown algorithm "Z": A to H (or 1 to 8), all, best or exact'),
            (lambda: brevot.minimise(["01"], time_limit=-1), "usage", "time_limit must be a number of seconds >= 0"),
            (lambda: brevot.minimise(["01"], time_limit=float("nan")), "usage",
             "time_limit must be a number of seconds >= 0"),
            (lambda: brevot.minimise(["01"]).sop(["a"]), "usage",
             "names must give one name per variable: 1 for 2 variables"),
            (lambda: brevot.read_problem("3\nzz\n"), "input",
             "Error in input file (text), line 2: the ON count is not a number."),
            (lambda: brevot.read_problem("/nonexistent/p.dat"), "file", "Error opening file, /nonexistent/p.dat"),
            (lambda: brevot.from_truth_table([0, 1, 1]), "usage", "a truth table holds 2^n values for n >= 1, not 3"),
            (lambda: brevot.from_truth_table([1]), "usage", "a truth table holds 2^n values for n >= 1, not 1"),
            (lambda: brevot.from_truth_table([0, 2, 1, 1]), "usage",
             "value 1 is 2: a truth table holds 0, 1, '-' or None"),
            (lambda: brevot.from_truth_table([0, "?"]), "usage", "value 1 is '?': a truth table holds 0, 1, '-' or None"),
            (lambda: brevot.from_truth_table([0, 1], dc=[0]), "usage", "dc holds 1 flags, the truth table 2 values"),
        ]
        if numpy is not None:
            cases += [
                (lambda: brevot.from_truth_table(numpy.array([0, 1, 3, 1])), "usage",
                 "value 2 is 3: a truth table holds 0, 1, '-' or None"),
                (lambda: brevot.from_truth_table(numpy.zeros((2, 2, 2))), "usage",
                 "a truth table is 1-D (one output) or 2-D (one column per output), not 3-D"),
            ]
        for call, kind, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(brevot.Error) as caught:
                    call()
                self.assertIsInstance(caught.exception, ValueError)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(caught.exception.kind, kind)

    def test_wrong_types(self):
        cases = [
            lambda: brevot.minimise("0101"),
            lambda: brevot.minimise(5),
            lambda: brevot.minimise(["01", 1]),
            lambda: brevot.minimise(["01"], dc=b"01"),
            lambda: brevot.minimise(["01"], algorithm=3),
            lambda: brevot.minimise(["01"], time_limit="5"),
            lambda: brevot.minimise(["01"], time_limit=True),
            lambda: brevot.minimise(brevot.Function(2, ["01"]), ["11"]),
            lambda: brevot.minimise(["01"]).sop("ab"),
            lambda: brevot.minimise(["01"]).sop(["a", 2]),
            lambda: brevot.Function("2", ["01"]),
            lambda: brevot.Function(2, [b"01"]),
            lambda: brevot.read_problem(3),
            lambda: brevot.from_truth_table("0110"),
            lambda: brevot.from_truth_table(4),
            lambda: brevot.from_truth_table([0, object()]),
        ]
        for k, call in enumerate(cases):
            with self.subTest(case=k):
                self.assertRaises(TypeError, call)

    def test_error_is_the_modules_value_error(self):
        self.assertTrue(issubclass(brevot.Error, ValueError))
        self.assertEqual(brevot.Error.__module__, "brevot")


if __name__ == "__main__":
    unittest.main()
