"""BREVOT: two-level minimisation of Boolean functions.

A function of n variables is given by cubes: strings of n characters '0', '1'
and 'X' (or '-'), variable n-1 first, so that the minterm numbered i is the
cube of i written in binary. `minimise` takes the ON cubes (where the
function is 1) and the don't-care cubes and returns a `Result` holding a
cover of the ON minterms by cubes that stay inside ON and DC.

    >>> import brevot
    >>> r = brevot.minimise(["0X0X", "110X", "0111"], dc=["1111", "0011"])
    >>> r.cubes
    ['0X0X', 'X10X', 'X1X1']
    >>> r.sop(["a", "b", "c", "d"])
    '~a & ~c | b & ~c | b & d'

`from_truth_table` and `read_problem` give a `Function` to minimise.
Errors of the library raise `brevot.Error` (a `ValueError`); arguments of
the wrong type raise `TypeError`. Minimisation releases the GIL, so several
threads minimise at once.
"""

from __future__ import annotations

import math
import numbers
import os
import sys
from typing import Any, Iterable, Optional, Sequence, Union

from ._brevot import Error, Pla, Result, Run, Stats, __version__
from . import _brevot

__all__ = [
    "Comparison",
    "Error",
    "Function",
    "Pla",
    "Result",
    "Run",
    "Stats",
    "__version__",
    "compare",
    "from_truth_table",
    "minimise",
    "minimise_pla",
    "read_pla",
    "read_problem",
]

ALGORITHMS = ("A", "B", "C", "D", "E", "F", "G", "H", "all", "best", "exact")


class Function:
    """A single-output function: n variables, ON cubes and don't-care cubes.

    Cubes are strings of n characters '0', '1', 'X' or '-', variable n-1
    first. `name` appears in messages and as the title of its map.
    """

    __slots__ = ("n", "on", "dc", "name")

    def __init__(self, n: int, on: Iterable[str] = (), dc: Iterable[str] = (), name: str = "") -> None:
        if isinstance(n, bool) or not isinstance(n, numbers.Integral):
            raise TypeError(f"n must be an int, not {type(n).__name__}")
        if not isinstance(name, str):
            raise TypeError(f"name must be a str, not {type(name).__name__}")
        if n < 0:
            raise _usage_error(f"n must be at least 0, not {n}")
        self.n = int(n)
        self.on = tuple(_cube_list(on, "on"))
        self.dc = tuple(_cube_list(dc, "dc"))
        self.name = name

    def minimise(self, *, algorithm: str = "best", time_limit: Optional[float] = None) -> Result:
        """Minimises the function; see `brevot.minimise`."""
        return _brevot.minimise(self.on, self.dc, algorithm, time_limit, self.n, self.name)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Function):
            return NotImplemented
        return (self.n, self.on, self.dc) == (other.n, other.on, other.dc)

    def __repr__(self) -> str:
        name = f", name={self.name!r}" if self.name else ""
        return f"Function(n={self.n}, on={list(self.on)!r}, dc={list(self.dc)!r}{name})"


def _usage_error(message: str) -> Error:
    error = Error(message)
    error.kind = "usage"
    return error


def _cube_list(cubes: Any, what: str) -> list:
    if isinstance(cubes, (str, bytes)):
        raise TypeError(f"{what} must be a sequence of cube strings, not a single {type(cubes).__name__}")
    try:
        items = list(cubes)
    except TypeError:
        raise TypeError(f"{what} must be a sequence of cube strings, not {type(cubes).__name__}") from None
    for k, item in enumerate(items):
        if not isinstance(item, str):
            raise TypeError(f"{what}[{k}] is {type(item).__name__}, not a cube string")
    return items


def minimise(
    on: Union[Sequence[str], Function],
    dc: Sequence[str] = (),
    *,
    algorithm: str = "best",
    time_limit: Optional[float] = None,
) -> Result:
    """Minimises a single-output function and returns its `Result`.

    on: the ON cubes, strings such as "01X1" ('X' or '-' for a free
        variable, variable n-1 first), or a `Function` (then without dc).
    dc: the don't-care cubes.
    algorithm: "A" to "H" (one greedy heuristic), "all" (the eight, the
        smallest cover kept), "best" (the eight, each cover improved) or
        "exact" (a cover with the fewest cubes, then literals).
    time_limit: seconds best and exact mode may take (default 60, None
        for the default, infinity for no limit); then the best cover found
        so far is returned and the result's out_of_time is True.

    The result's cubes cover every ON minterm and no minterm outside ON and
    DC. Raises brevot.Error for a malformed cube, cubes of different widths,
    an unknown algorithm, or a function over the limits (255 variables,
    65,535 minterms of ON and DC).
    """
    if isinstance(on, Function):
        if len(dc) != 0:
            raise TypeError("dc is part of the Function: pass dc only with a list of ON cubes")
        return _brevot.minimise(on.on, on.dc, algorithm, time_limit, on.n, on.name)
    return _brevot.minimise(on, dc, algorithm, time_limit, -1, "")


def read_problem(path_or_text: Union[str, "os.PathLike[str]"]) -> Function:
    """Reads a problem file (the dialogue's input format) into a `Function`.

    A string holding a line end is the file's text, anything else a path.
    """
    if isinstance(path_or_text, str) and "\n" in path_or_text:
        n, on, dc = _brevot.read_problem_text(path_or_text, "(text)")
        return Function(n, on, dc)
    if not isinstance(path_or_text, (str, os.PathLike)):
        raise TypeError(f"read_problem takes a path or a problem file's text, not {type(path_or_text).__name__}")
    path = os.fspath(path_or_text)
    if not isinstance(path, str):
        raise TypeError("read_problem takes a str path, not bytes")
    n, on, dc = _brevot.read_problem_file(path)
    return Function(n, on, dc, name=path)


def read_pla(path_or_text: Union[str, "os.PathLike[str]"]) -> Pla:
    """Reads a PLA (a string holding a line end is the PLA's text, anything
    else a path). `str(pla)` is its text again, `pla.write(path)` writes it,
    `pla.function(k)` is output k as a `Function`."""
    if isinstance(path_or_text, str) and "\n" in path_or_text:
        return _brevot.read_pla_text(path_or_text, "(text)")
    if not isinstance(path_or_text, (str, os.PathLike)):
        raise TypeError(f"read_pla takes a path or a PLA's text, not {type(path_or_text).__name__}")
    path = os.fspath(path_or_text)
    if not isinstance(path, str):
        raise TypeError("read_pla takes a str path, not bytes")
    return _brevot.read_pla_file(path)


def _pla_function(self: Pla, k: int) -> Function:
    """Output k as a single-output `Function` (its inputs in PLA order, input
    0 the leftmost cube position)."""
    if isinstance(k, bool) or not isinstance(k, numbers.Integral):
        raise TypeError(f"k must be an int, not {type(k).__name__}")
    if k < 0:
        raise _usage_error(f"output {k} of a PLA of {self.outputs} outputs")
    n, on, dc, name = self.problem(int(k))
    return Function(n, on, dc, name=name)


Pla.function = _pla_function


def minimise_pla(
    pla: Pla,
    algorithm: str = "best",
    separate: bool = False,
    jobs: Optional[int] = None,
    *,
    time_limit: Optional[float] = None,
) -> Pla:
    """Minimises a PLA and returns the minimised PLA (`.type f`, the input
    PLA's names and phase).

    With `algorithm="best"` (or `"exact"`) the outputs are minimised
    together, so that one row can feed several outputs: fewest rows, then
    literals. `separate=True` minimises each output on its own with
    `algorithm` (as `minimise` does) and joins rows with the same input
    part. The heuristics `"A"` to `"H"` and `"all"` always work output by
    output. `jobs` threads are used (default: the machine's cores); the PLA
    is the same for any number.

    `.results` holds each output's own minimisation, `.rows_lower_bound` a
    proven lower bound on the rows of any cover and `.out_of_time` whether
    `time_limit` (seconds for the whole call) cut the run short.
    """
    if not isinstance(pla, Pla):
        raise TypeError(f"minimise_pla takes a Pla, not {type(pla).__name__}")
    if not isinstance(separate, bool):
        raise TypeError(f"separate must be a bool, not {type(separate).__name__}")
    return _brevot.minimise_pla(pla, algorithm, time_limit, jobs, separate)


class Comparison:
    """What `compare` found: true when the two agree. Otherwise `output` is
    an output where they differ, `minterm` an input where they do (as a PLA
    input part) and `one` the PLA ("a" or "b") whose output is 1 there."""

    __slots__ = ("equal", "output", "minterm", "one")

    def __init__(self, equal: bool, output: Optional[int], minterm: Optional[str], one: Optional[str]) -> None:
        self.equal, self.output, self.minterm, self.one = equal, output, minterm, one

    def __bool__(self) -> bool:
        return self.equal

    def __repr__(self) -> str:
        if self.equal:
            return "Comparison(equal=True)"
        return f"Comparison(equal=False, output={self.output}, minterm={self.minterm!r}, one={self.one!r})"


def compare(a: Pla, b: Pla) -> Comparison:
    """Compares two PLAs of the same inputs and outputs: they agree when
    every output is the same function wherever neither has a don't care
    (e.g. a PLA and its minimised PLA)."""
    for x in (a, b):
        if not isinstance(x, Pla):
            raise TypeError(f"compare takes two Pla, not {type(x).__name__}")
    return Comparison(*_brevot.compare(a, b))


# Truth tables. A cell is 0, 1 or don't care; a table holds 2^n of them in
# minterm order (cell i is minterm i, variable v weighing 2^v).
_DONT_CARE = 2
_CELL_TEXT = {"0": 0, "1": 1, "-": _DONT_CARE, "x": _DONT_CARE, "X": _DONT_CARE}


def _cell(value: Any, where: str) -> int:
    if value is None:
        return _DONT_CARE
    if isinstance(value, str):
        cell = _CELL_TEXT.get(value)
        if cell is None:
            raise _usage_error(f"{where} is {value!r}: a truth table holds 0, 1, '-' or None")
        return cell
    if isinstance(value, numbers.Real):
        if isinstance(value, float) and math.isnan(value):
            return _DONT_CARE
        if value == 0 or value == 1:
            return int(value)
        raise _usage_error(f"{where} is {value!r}: a truth table holds 0, 1, '-' or None")
    if type(value).__name__ == "bool_":  # numpy's bool, not registered as a number
        return int(bool(value))
    raise TypeError(f"{where} is {type(value).__name__}: a truth table holds 0, 1, '-' or None")


def _variables(size: int) -> int:
    n = size.bit_length() - 1
    if size < 2 or size != 1 << n:
        raise _usage_error(f"a truth table holds 2^n values for n >= 1, not {size}")
    return n


def _cubes(minterms: Iterable[int], n: int) -> list:
    return [format(i, f"0{n}b") for i in minterms]


def _numpy_cells(values: Any, dc: Any) -> Optional[list]:
    """The cells of a NumPy table (minterms down the first axis), or None
    when values is not a NumPy array of numbers."""
    np = sys.modules.get("numpy")
    if np is None or not isinstance(values, np.ndarray) or values.dtype.kind not in "biuf":
        return None
    if values.ndim not in (1, 2):
        raise _usage_error(f"a truth table is 1-D (one output) or 2-D (one column per output), not {values.ndim}-D")
    table = values.reshape(len(values), -1)
    free = np.isnan(table) if table.dtype.kind == "f" else np.zeros(table.shape, dtype=bool)
    bad = ~free & (table != 0) & (table != 1)
    if bad.any():
        row, col = (int(k) for k in np.argwhere(bad)[0])
        raise _usage_error(f"value {row} is {table[row, col]!r}: a truth table holds 0, 1, '-' or None")
    cells = np.where(free, _DONT_CARE, table != 0).astype(np.int8)
    if dc is not None:
        mask = np.asarray(dc)
        if mask.shape != values.shape:
            raise _usage_error(f"dc has shape {mask.shape}, the truth table {values.shape}")
        cells[mask.reshape(cells.shape).astype(bool)] = _DONT_CARE
    return [cells[:, k] for k in range(cells.shape[1])]


def _table_pla(columns: list, n: int) -> Pla:
    """A PLA (`.type fd`) of truth-table columns: one row per minterm where
    some output is 1 or a don't care."""
    lines = [f".i {n}", f".o {len(columns)}", ".type fd"]
    marks = "01-"
    for i in range(1 << n):
        cells = [int(c[i]) for c in columns]
        if any(cells):
            lines.append(format(i, f"0{n}b") + " " + "".join(marks[c] for c in cells))
    lines.append(".e")
    return _brevot.read_pla_text("\n".join(lines) + "\n", "(truth table)")


def from_truth_table(values: Any, dc: Any = None) -> Union[Function, Pla]:
    """A `Function` from its truth table, or a `Pla` from a table of several
    outputs (2-D: one row per minterm, one column per output).

    values: 2^n values in minterm order (value i is the function at the
        minterm whose binary form, variable n-1 first, is i): 0, 1 (or
        False, True), "-" or None for a don't care; or a NumPy array of
        numbers, NaN for a don't care.
    dc: optionally 2^n flags, true where the function is a don't care
        whatever values says.
    """
    if isinstance(values, (str, bytes)):
        raise TypeError("values must be a sequence of 0, 1, '-' or None, not a single string")
    columns = _numpy_cells(values, dc)
    if columns is not None:
        n = _variables(len(columns[0]))
        if values.ndim == 2:
            return _table_pla(columns, n)
        import numpy as np

        column = columns[0]
        return Function(
            n, _cubes(np.flatnonzero(column == 1).tolist(), n), _cubes(np.flatnonzero(column == _DONT_CARE).tolist(), n)
        )
    try:
        items = list(values)
    except TypeError:
        raise TypeError(f"values must be a sequence of 0, 1, '-' or None, not {type(values).__name__}") from None
    n = _variables(len(items))
    if not isinstance(items[0], (str, bytes)) and hasattr(items[0], "__len__"):
        # Several outputs: one row per minterm, one column per output.
        width = len(items[0])
        if any(len(row) != width for row in items) or width == 0:
            raise _usage_error("the rows of a truth table of several outputs have one value per output")
        flags = None if dc is None else list(dc)
        if flags is not None and (len(flags) != len(items) or any(len(row) != width for row in flags)):
            raise _usage_error("dc has another shape than the truth table")
        columns = []
        for k in range(width):
            column = [_cell(row[k], f"value [{i}][{k}]") for i, row in enumerate(items)]
            if flags is not None:
                column = [_DONT_CARE if _cell(flags[i][k], f"dc[{i}][{k}]") == 1 else c for i, c in enumerate(column)]
            columns.append(column)
        return _table_pla(columns, n)
    cells = [_cell(v, f"value {i}") for i, v in enumerate(items)]
    if dc is not None:
        if isinstance(dc, (str, bytes)):
            raise TypeError("dc must be a sequence of flags, not a string")
        flags = list(dc)
        if len(flags) != len(cells):
            raise _usage_error(f"dc holds {len(flags)} flags, the truth table {len(cells)} values")
        for i, flag in enumerate(flags):
            if _cell(flag, f"dc[{i}]") == 1:
                cells[i] = _DONT_CARE
    on = _cubes((i for i, c in enumerate(cells) if c == 1), n)
    free = _cubes((i for i, c in enumerate(cells) if c == _DONT_CARE), n)
    return Function(n, on, free)
