#!/usr/bin/env python3
"""\\brief The web page in headless Chromium, served by a local static file
server: a function clicked into the Karnaugh map gives the known cover, SOP
and drawn groups; a three-output PLA gives every output the command line's
covers and PLA; bad input shows its message and keeps what was typed; a
long run stops; the page works offline once loaded and fits a phone's width.

    page_test.py SITE_DIR BREVOT
"""
import functools
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    return condition


class QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def text(page, element_id):
    return page.evaluate("document.getElementById(%s).textContent" % json.dumps(element_id))


def wait_idle(page, timeout=60):
    """Until the run asked for last has ended (none pending, none running)."""
    page.wait_for("document.body.dataset.busy === '0' && !state.pending && /^(Done|Ready)/.test("
                  "document.getElementById('progress').textContent)", timeout, "the run to end")


def set_field(page, element_id, value):
    """Replaces a field's text as pasting would, with an input event."""
    page.evaluate("(() => { const e = document.getElementById(%s); e.focus(); e.value = %s;"
                  " e.dispatchEvent(new Event('input', {bubbles: true})); })()"
                  % (json.dumps(element_id), json.dumps(value)))


def contains(cube, m):
    n = len(cube)
    return all(c == "X" or int(c) == (m >> (n - 1 - i)) & 1 for i, c in enumerate(cube))


def covered_cells(page):
    """Per drawn cube (data-cube), the minterms of the cells its rectangles lie over."""
    return page.evaluate("""(() => {
      const svg = document.querySelector('#map-svg svg');
      const cells = [...svg.querySelectorAll('rect.cell')].map(r => ({m: +r.dataset.minterm,
        x: +r.getAttribute('x'), y: +r.getAttribute('y'), w: +r.getAttribute('width'), h: +r.getAttribute('height')}));
      const out = {};
      for (const r of svg.querySelectorAll('rect.cube')) {
        const x = +r.getAttribute('x'), y = +r.getAttribute('y');
        const w = +r.getAttribute('width'), h = +r.getAttribute('height');
        const k = r.dataset.cube;
        out[k] = out[k] || [];
        for (const c of cells) {
          const cx = c.x + c.w / 2, cy = c.y + c.h / 2;
          if (cx > x && cx < x + w && cy > y && cy < y + h) out[k].push(c.m);
        }
      }
      for (const k in out) out[k].sort((a, b) => a - b);
      return out;
    })()""")


def test_map(page):
    """The corners of the 4-input map (wrapping both ways) and 5, 13 with don't cares 7, 15:
    the only minimum cover is x2'*x0' + x2*x0."""
    page.click("#tab-map")
    page.click("#map-clear")
    for m in (0, 2, 8, 10, 5, 13):
        page.click('#map .cell[data-m="%d"]' % m)
    for m in (7, 15):
        page.click('#map .cell[data-m="%d"]' % m)
        page.click('#map .cell[data-m="%d"]' % m)
    values = page.evaluate("[...document.querySelectorAll('#map .cell')].map(b => [+b.dataset.m, b.textContent])")
    want = {0: "1", 2: "1", 8: "1", 10: "1", 5: "1", 13: "1", 7: "-", 15: "-"}
    check(all(v == want.get(m, "0") for m, v in values), "map cells after clicking: %s" % values)
    # The truth table shows the same function.
    table = page.evaluate("[...document.querySelectorAll('#truth-table .cell')].map(b => b.textContent).join('')")
    check(table == "".join(want.get(m, "0") for m in range(16)), "truth table of the clicked map: " + table)
    page.click("#minimise")
    wait_idle(page)
    cubes = text(page, "cubes").split()
    check(sorted(cubes) == ["X0X0", "X1X1"], "map cover: %s" % cubes)
    sop = text(page, "sop")
    check(sop in ("f = x2'*x0' + x2*x0", "f = x2*x0 + x2'*x0'"), "map SOP: " + sop)
    summary = text(page, "summary")
    check(summary.startswith("2 cubes, 4 literals (exact mode)") and "Lower bound: 2 cubes. Proven minimal." in summary,
          "map summary: " + summary)
    check(page.evaluate("document.getElementById('shown-shared').parentElement.hidden"),
          "'all outputs together' offered for a single function")
    drawn = covered_cells(page)
    check(len(drawn) == 2, "drawn cubes: %s" % drawn)
    for k, cube in enumerate(cubes):
        expected = [m for m in range(16) if contains(cube, m)]
        check(drawn.get(str(k)) == expected, "cube %s drawn over %s, expected %s" % (cube, drawn.get(str(k)), expected))
    legend = page.evaluate("[...document.querySelectorAll('#map-svg text.legend')].map(t => t.textContent)")
    check(sorted(legend) == sorted(sop[4:].split(" + ")), "legend %s against SOP %s" % (legend, sop))
    # The eight heuristics, best and exact all in the table.
    rows = page.evaluate("[...document.querySelectorAll('#methods tbody tr')].map(r => r.cells[0].textContent"
                         " + ' ' + r.cells[1].textContent)")
    check(len(rows) == 11 and rows[-1] == "exact mode 2" and rows[-2] == "best mode 2", "methods table: %s" % rows)

    # Keyboard alone: from cell 0 the right arrow reaches cell 1 (Gray order), '1' sets it, '0' clears it.
    page.evaluate("document.querySelector('#map .cell[data-m=\"0\"]').focus()")
    page.key("ArrowRight")
    check(page.evaluate("document.activeElement.dataset.m") == "1", "arrow right from cell 0")
    page.key("1", "Digit1", "1")
    check(page.evaluate("document.activeElement.textContent") == "1", "key 1 sets the cell")
    page.key("Enter", "Enter", "\r")
    check(page.evaluate("document.activeElement.textContent") == "-", "Enter cycles 1 to don't care")
    page.key("0", "Digit0", "0")
    check(page.evaluate("document.activeElement.textContent") == "0", "key 0 clears the cell")
    labels = page.evaluate("[...document.querySelectorAll('input, select, textarea')].filter(e => e.type !== 'hidden'"
                           " && !(e.labels && e.labels.length)).map(e => e.id)")
    check(labels == [], "controls without a label: %s" % labels)
    wait_idle(page)


PLA = """# three outputs, don't cares among them
.i 5
.o 3
.ilb a b c d e
.ob f g h
.p 7
0-0-1 1-0
1101- 110
01110 101
1-111 -11
00110 0-1
10-00 011
-0000 1-1
11-01 01-
.e
"""


def cli(brevot, path, *args):
    return subprocess.run([brevot, *args, path], check=True, capture_output=True, text=True).stdout


def parse_cube_lists(listing):
    """`# ... output K (NAME)` headed lists of cubes -> {K: [cube...]}."""
    out, k = {}, None
    for line in listing.splitlines():
        m = re.match(r"# .*output (\d+) ", line)
        if m:
            k = int(m.group(1))
            out[k] = []
        elif line.strip():
            out[k].append(line.strip())
    return out


def test_pla(page, brevot, tmp):
    path = os.path.join(tmp, "three.pla")
    with open(path, "w") as f:
        f.write(PLA)
    page.click("#tab-pla")
    set_field(page, "pla-text", PLA)
    page.wait_for("document.getElementById('pla-output').options.length === 4", 10, "the output picker")
    note = text(page, "pla-text-note")
    check(note == "pasted PLA, line 6: .p says 7 rows, the PLA has 8", "PLA warning: " + note)
    page.evaluate("document.getElementById('pla-output').value = 'all'")
    page.click("#minimise")
    wait_idle(page)
    # The page minimises a PLA output by output: the command line's --separate.
    for mode, radio in (("all", "#shown-all"), ("best", "#shown-best")):
        page.click(radio)
        shown = parse_cube_lists(text(page, "cubes"))
        expected = parse_cube_lists(cli(brevot, path, "-a", mode, "--separate", "--format", "cubes"))
        check(shown == expected, "PLA %s covers: page %s, command line %s" % (mode, shown, expected))
        sop = text(page, "sop")
        expected_sop = cli(brevot, path, "-a", mode, "--separate", "--format", "sop").rstrip("\n")
        check(sop == expected_sop, "PLA %s SOP: page %r, command line %r" % (mode, sop, expected_sop))
        pla = page.evaluate("fetch(document.getElementById('download').href).then(r => r.text())")
        expected_pla = cli(brevot, path, "-a", mode, "--separate")
        check(pla == expected_pla, "PLA %s download: page %r, command line %r" % (mode, pla, expected_pla))
    # All outputs together: the command line's default, best mode on the
    # whole PLA, never more rows than output by output.
    check(not page.evaluate("document.getElementById('shown-shared').parentElement.hidden"),
          "'all outputs together' not offered for all outputs of a PLA")
    page.click("#shown-shared")
    shown = parse_cube_lists(text(page, "cubes"))
    expected = parse_cube_lists(cli(brevot, path, "--format", "cubes"))
    check(shown == expected, "PLA shared covers: page %s, command line %s" % (shown, expected))
    pla = page.evaluate("fetch(document.getElementById('download').href).then(r => r.text())")
    expected_pla = cli(brevot, path)
    check(pla == expected_pla, "PLA shared download: page %r, command line %r" % (pla, expected_pla))
    rows = len([line for line in expected_pla.splitlines() if line and line[0] in "01-"])
    separate_rows = len([line for line in cli(brevot, path, "--separate").splitlines() if line and line[0] in "01-"])
    summary = text(page, "summary")
    check("All outputs together: %d rows" % rows in summary and rows <= separate_rows,
          "rows together %d, output by output %d, summary %r" % (rows, separate_rows, summary))
    # Exact mode: the same cost as the command line's for every output (its
    # covers may differ where several minimum covers exist).
    page.click("#shown-exact")
    costs = page.evaluate("[...document.querySelectorAll('#outputs-table tbody tr')].map(r => r.cells[3].textContent)")
    runs = json.loads(cli(brevot, path, "-a", "exact", "--separate", "--format", "json"))["outputs"]
    expected_costs = ["%d/%d" % (o["cube_count"], o["literals"]) for o in runs]
    check(costs == expected_costs, "PLA exact costs: page %s, command line %s" % (costs, expected_costs))
    # The maps of the three outputs in one drawing.
    names = page.evaluate("[...document.querySelectorAll('#map-svg text.name')].map(t => t.textContent)")
    check(names == ["f", "g", "h"], "maps drawn: %s" % names)


def test_bad_input(page):
    bad = ".i 3\n.o 1\n0011 1\n.e\n"
    page.click("#tab-pla")
    set_field(page, "pla-text", bad)
    message = page.wait_for("document.getElementById('pla-text-msg').textContent", 10, "the PLA's message")
    check(message == "pasted PLA, line 3: the input part has 4 characters, .i says 3", "PLA message: " + message)
    check(page.evaluate("document.getElementById('pla-text').value") == bad, "the malformed PLA is kept")
    check(page.evaluate("document.getElementById('pla-text').getAttribute('aria-invalid')") == "true",
          "the PLA field is marked invalid")
    # A cube list with a stray character: its message, its text kept, nothing run.
    page.click("#tab-cubes")
    set_field(page, "on-cubes", "0X0X\n01a1\n")
    message = text(page, "on-cubes-msg")
    check(message == 'line 2: "01a1" holds a character other than 0, 1, X and -', "cube message: " + message)
    before = page.evaluate("state.nextId")
    page.click("#minimise")
    check(page.evaluate("state.nextId") == before, "a bad cube list is not minimised")
    check(page.evaluate("document.getElementById('on-cubes').value") == "0X0X\n01a1\n", "the cube list is kept")
    set_field(page, "on-cubes", "0X0X\n110X\n0111\n")
    check(text(page, "on-cubes-msg") == "", "the message goes once the cubes are right")
    # Wrong names and time limits.
    set_field(page, "names", "a b c")
    check(text(page, "names-msg") == "4 names needed, 3 given", "names message: " + text(page, "names-msg"))
    set_field(page, "names", "")
    set_field(page, "time-limit", "-1")
    check(text(page, "time-limit-msg") == "a number of seconds above 0", "time limit message")
    set_field(page, "time-limit", "60")


def test_stop(page):
    """A random 15-input function large enough for best mode to run a while: stopped there,
    the eight heuristics' result stays, and the next run works."""
    import random
    rng = random.Random(7)
    cubes = sorted({"".join(rng.choice("01") for _ in range(15)) for _ in range(12000)})
    page.click("#tab-cubes")
    set_field(page, "on-cubes", "\n".join(cubes))
    set_field(page, "dc-cubes", "")
    page.click("#minimise")
    page.wait_for("/best mode/.test(document.getElementById('progress').textContent)", 60, "best mode to start")
    page.click("#stop")
    progress = text(page, "progress")
    check(progress.startswith("Stopped during best mode after"), "progress after stop: " + progress)
    check(page.evaluate("document.body.dataset.busy") == "0", "not busy after stop")
    summary = text(page, "summary")
    check("best of the eight heuristics" in summary, "after stop the eight heuristics' cover is shown: " + summary)
    set_field(page, "on-cubes", "0X0X\n110X\n0111\n")
    set_field(page, "dc-cubes", "1111\n0011\n")
    page.click("#minimise")
    wait_idle(page)
    check(text(page, "summary").startswith("3 cubes, 6 literals (exact mode)"), "a run after stop: " + text(page, "summary"))


def test_phone(page):
    page.set_size(360, 740, mobile=True)
    page.click("#tab-map")
    page.evaluate("document.getElementById('inputs').value = 6;"
                  " document.getElementById('inputs').dispatchEvent(new Event('input'))")
    wait_idle(page)
    width = page.evaluate("document.documentElement.scrollWidth")
    check(width <= 360, "page width on a phone: %d" % width)
    small = page.evaluate("[...document.querySelectorAll('#map .cell')].filter(b => b.getBoundingClientRect().width < 32).length")
    check(small == 0, "map cells narrower than 32 px on a phone: %d" % small)
    page.set_size(1100, 900)


def test_offline(page, server, url):
    """Once loaded, the page needs no server."""
    page.wait_for("navigator.serviceWorker.ready.then(() => caches.keys()).then(ks => Promise.all(ks.map(k =>"
                  " caches.open(k).then(c => c.match('brevot.wasm'))))).then(hits => hits.some(h => h))",
                  30, "the offline copy")
    server.shutdown()
    server.server_close()
    page.goto(url)
    page.wait_for("document.body && document.body.dataset.ready === '1'", 30, "the page to load offline")
    wait_idle(page)
    check(text(page, "summary").startswith("3 cubes, 6 literals"), "offline run: " + text(page, "summary"))


def main():
    site, brevot = sys.argv[1], sys.argv[2]
    server = serve(site)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    with tempfile.TemporaryDirectory() as tmp, Browser() as browser:
        page = browser.new_page()
        started = time.monotonic()
        page.goto(url)
        page.wait_for("document.body && document.body.dataset.ready === '1'", 30, "the page to load")
        print("page ready after %.2f s" % (time.monotonic() - started))
        wait_idle(page)
        results = []
        for name, test in (("map", lambda: test_map(page)), ("pla", lambda: test_pla(page, brevot, tmp)),
                           ("bad input", lambda: test_bad_input(page)), ("stop", lambda: test_stop(page)),
                           ("phone", lambda: test_phone(page)),
                           ("offline", lambda: test_offline(page, server, url))):
            before = len(failures)
            try:
                test()
            except Exception as e:  # a failed wait: the other parts still run
                check(False, "%s: %s" % (name, e))
            results.append(len(failures) == before)
            print("%s: %s" % (name, "ok" if results[-1] else "FAILED"))
    print("web page: %d passed, %d failed" % (results.count(True), results.count(False)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
