#!/usr/bin/env python3
"""Wide random PLAs with don't-care rows, for the multi-output benchmark.

    wide_random_pla.py INPUTS OUTPUTS CUBES [--dc N] [--seed S] [--literals L]

Writes a .type fd PLA to standard output: CUBES ON rows and N DC rows
(default CUBES / 4), each fixing about L inputs (default 12) at random
positions, feeding each output with probability 1/3 (at least one).
"""
import argparse
import random
import sys


def row(rng, inputs, outputs, literals, mark):
    cells = ["-"] * inputs
    for j in rng.sample(range(inputs), min(literals, inputs)):
        cells[j] = rng.choice("01")
    outs = [mark if rng.random() < 1 / 3 else "~" for _ in range(outputs)]
    if mark not in outs:
        outs[rng.randrange(outputs)] = mark
    return "".join(cells) + " " + "".join(outs)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("inputs", type=int)
    p.add_argument("outputs", type=int)
    p.add_argument("cubes", type=int)
    p.add_argument("--dc", type=int)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--literals", type=int, default=12)
    a = p.parse_args()
    rng = random.Random(a.seed)
    dc = a.cubes // 4 if a.dc is None else a.dc
    lines = [f".i {a.inputs}", f".o {a.outputs}", ".type fd", f".p {a.cubes + dc}"]
    lines += [row(rng, a.inputs, a.outputs, a.literals, "1") for _ in range(a.cubes)]
    lines += [row(rng, a.inputs, a.outputs, a.literals, "-") for _ in range(dc)]
    lines.append(".e")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
