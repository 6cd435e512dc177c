#!/usr/bin/env python3
"""\\brief Figures of the web page (printed, never checked): the time from
asking for the page to its being ready (WebAssembly included), from a fresh
browser profile and on reload, and best mode on 16-input functions of the
shared benchmark in the page beside the command line.

    bench/web_page.py [--site build-web/site] [--brevot build/brevot] [--repeat 3] [PLA...]

Without PLA files: the 16-input functions of ../shared/bench/pla1.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser  # noqa: E402
from page_test import serve, set_field  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def load_time(url, reloads):
    """Seconds to a ready page: from a fresh profile, then each reload."""
    with Browser() as browser:
        page = browser.new_page()
        t0 = time.monotonic()
        page.goto(url)
        page.wait_for("document.body && document.body.dataset.ready === '1'", 60)
        fresh = time.monotonic() - t0
        warm = []
        for _ in range(reloads):
            t0 = time.monotonic()
            page.reload()
            page.wait_for("document.body && document.body.dataset.ready === '1'", 60)
            warm.append(time.monotonic() - t0)
    return fresh, warm


def page_best(page, text, repeat):
    """Best mode's wall milliseconds in the worker, the smallest of `repeat` runs, and its cost."""
    page.click("#tab-pla")
    set_field(page, "pla-text", text)
    page.wait_for("document.getElementById('pla-output').options.length > 0", 30)
    page.evaluate("document.getElementById('run-exact').checked = false")
    times, cost = [], None
    for _ in range(repeat):
        page.click("#minimise")
        page.wait_for("document.body.dataset.busy === '0' && state.result.functions[0].stages.best", 600)
        best = page.evaluate("state.result.functions[0].stages.best")
        times.append(best["wall_ms"])
        cost = "%d/%d" % (best["cost"]["cubes"], best["cost"]["literals"])
    return min(times), cost


def cli_best(brevot, path, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.monotonic()
        out = subprocess.run([brevot, "-a", "best", "--format", "json", path], check=True, capture_output=True,
                             text=True).stdout
        times.append((time.monotonic() - t0) * 1e3)
    import json
    o = json.loads(out)["outputs"][0]
    return min(times), "%d/%d" % (o["cube_count"], o["literals"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    ap.add_argument("--brevot", default=os.path.join(ROOT, "build", "brevot"))
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("plas", nargs="*")
    args = ap.parse_args()
    plas = args.plas
    if not plas:
        folder = os.path.join(ROOT, "..", "shared", "bench", "pla1")
        plas = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                      if f.endswith(".pla") and ".i 16\n" in open(os.path.join(folder, f)).read())
    server = serve(args.site)
    url = "http://127.0.0.1:%d/" % server.server_address[1]

    fresh, warm = load_time(url, 5)
    print("page ready: %.3f s from a fresh profile, %.3f s on reload (median of %d)"
          % (fresh, statistics.median(warm), len(warm)))

    print("%-14s %12s %12s %7s %10s %10s" % ("function", "page ms", "brevot ms", "ratio", "page", "brevot"))
    with Browser() as browser:
        page = browser.new_page()
        page.goto(url)
        page.wait_for("document.body && document.body.dataset.ready === '1'", 60)
        for path in plas:
            ms, cost = page_best(page, open(path).read(), args.repeat)
            cli_ms, cli_cost = cli_best(args.brevot, path, args.repeat)
            print("%-14s %12.1f %12.1f %7.2f %10s %10s" % (os.path.basename(path)[:-4], ms, cli_ms, ms / cli_ms,
                                                          cost, cli_cost))
    server.shutdown()


if __name__ == "__main__":
    main()
