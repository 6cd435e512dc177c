#!/usr/bin/python3
"""\\brief Draws the benchmark's figures: for every function, each heuristic's
cover size relative to the smallest cover found for that function, against
its minimisation time.

    tools/plot_bench.py BENCH.csv OUT      (writes OUT.svg and OUT.png)

BENCH.csv is what `brevot_bench --csv FILE` writes: one row per function and
heuristic with the columns function, heuristic, cubes, literals, ms (the
heuristics A to H, and best and exact where the benchmark ran them).
Needs matplotlib (Debian: python3-matplotlib).
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

MARKERS = {"A": "o", "B": "s", "C": "^", "D": "v", "E": "D", "F": "P", "G": "X", "H": "<",
           "best": "*", "exact": "h"}
# Times below this (ms) are drawn at it: the axis is logarithmic.
FLOOR_MS = 1e-3


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot_bench.py BENCH.csv OUT")
    with open(sys.argv[1], newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["cubes"] not in ("", "-")]
    if not rows:
        sys.exit("%s: no rows" % sys.argv[1])
    fewest = {}
    for r in rows:
        fewest[r["function"]] = min(fewest.get(r["function"], float("inf")), int(r["cubes"]))
    heuristics = sorted({r["heuristic"] for r in rows}, key=lambda h: (len(h) > 1, h != "best", h))

    plt.rcParams["svg.hashsalt"] = "brevot"
    fig, ax = plt.subplots(figsize=(9, 5.5))
    for h in heuristics:
        mine = [r for r in rows if r["heuristic"] == h and fewest[r["function"]] > 0]
        ax.scatter([max(float(r["ms"]), FLOOR_MS) for r in mine],
                   [int(r["cubes"]) / fewest[r["function"]] for r in mine],
                   marker=MARKERS.get(h, "o"), s=60 if len(h) > 1 else 30, alpha=0.7, label=h)
    ax.set_xscale("log")
    # Logarithmic too, so that ratios near 1 stay apart next to a few large ones.
    ax.set_yscale("log")
    worst = max(int(r["cubes"]) / fewest[r["function"]] for r in rows if fewest[r["function"]] > 0)
    ticks = [t for t in (1, 1.1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32) if t <= worst * 1.1]
    ax.set_yticks(ticks)
    ax.set_yticklabels(["%g" % t for t in ticks])
    ax.minorticks_off()
    ax.set_xlabel("minimisation time (ms, log scale)")
    ax.set_ylabel("cubes / fewest cubes found for the function (log scale)")
    ax.set_title("Cover size against time over %d benchmark functions" % len(fewest))
    ax.grid(True, which="major", alpha=0.3)
    ax.legend(title="heuristic", loc="upper left", bbox_to_anchor=(1.01, 1.0))
    fig.tight_layout()
    fig.savefig(sys.argv[2] + ".svg", metadata={"Date": None})
    fig.savefig(sys.argv[2] + ".png", dpi=100)


if __name__ == "__main__":
    main()
