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

from ._brevot import Error, Result, Run, Stats, __version__
from . import _brevot

__all__ = [
    "Error",
    "Function",
    "Result",
    "Run",
    "Stats",
    "__version__",
    "from_truth_table",
    "minimise",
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


def from_truth_table(values: Any, dc: Any = None) -> Function:
    """A `Function` from its truth table.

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
        if values.ndim != 1:
            raise _usage_error("a truth table of several outputs (2-D) needs the PLA functions")
        n = _variables(len(columns[0]))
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
