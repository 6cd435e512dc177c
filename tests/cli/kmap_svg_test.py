#!/usr/bin/env python3
"""\\brief The SVG Karnaugh map in a real browser: `brevot --svg` draws the
maps of PLAs whose every output is one cube, headless Chromium renders them,
and the pixels show each output's cube colour over exactly the cells of its
minterms and over no other cell.

    kmap_svg_test.py BREVOT
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

# Per number of inputs, cubes to draw; among them cubes wrapping around the
# row edge, the column edge, both, and (five and six inputs) spanning maps.
CASES = {
    1: ["1", "0", "X"],
    2: ["X1", "0X", "10"],
    3: ["1X0", "XX0", "X10"],
    4: ["X0X0", "1XX0", "X01X", "XXXX", "0110"],
    5: ["X1X01", "0X0X0", "1XXXX"],
    6: ["XX0X1X", "1X1X11", "X0X0X0", "0X0110"],
}
SVG = "{http://www.w3.org/2000/svg}"


def read_png(path):
    """Pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def contains(cube, minterm):
    """Whether `cube` (variable n-1 first) holds `minterm` (variable v weighs 2^v)."""
    n = len(cube)
    return all(c == "X" or int(c) == (minterm >> (n - 1 - i)) & 1 for i, c in enumerate(cube))


def screenshot(browser, svg, png, width, height, profile):
    subprocess.run(
        [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + profile,
         "--screenshot=" + png, "--window-size=%d,%d" % (width, height), "file://" + svg],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def main():
    brevot = sys.argv[1]
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        sys.exit("chromium is missing (apt-get install -y chromium)")
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for n, cubes in CASES.items():
            pla = os.path.join(tmp, "map%d.pla" % n)
            svg = os.path.join(tmp, "map%d.svg" % n)
            png = os.path.join(tmp, "map%d.png" % n)
            with open(pla, "w") as f:
                f.write(".i %d\n.o %d\n" % (n, len(cubes)))
                for k, cube in enumerate(cubes):
                    f.write("%s %s\n" % (cube.replace("X", "-"), "".join("1" if j == k else "0" for j in range(len(cubes)))))
                f.write(".e\n")
            subprocess.run([brevot, "-a", "all", "--svg", svg, pla], check=True, stdout=subprocess.DEVNULL)
            root = ET.parse(svg).getroot()
            width, height = int(root.get("width")), int(root.get("height"))
            screenshot(browser, svg, png, width + 40, height + 40, os.path.join(tmp, "profile%d" % n))
            pixels = read_png(png)
            groups = root.findall(SVG + "g")
            assert len(groups) == len(cubes), "one map per cube expected"
            for cube, group in zip(cubes, groups):
                fill = [r for r in group.iter(SVG + "rect") if r.get("class") == "cube"][0].get("fill")
                colour = tuple(int(fill[i:i + 2], 16) for i in (1, 3, 5))
                # A fill of opacity 0.35 over white.
                tint = tuple(255 + 0.35 * (c - 255) for c in colour)
                cells = [r for r in group.iter(SVG + "rect") if r.get("class") == "cell"]
                assert len(cells) == 2 ** n, (n, len(cells))
                for cell in cells:
                    m = int(cell.get("data-minterm"))
                    x, y, w, h = (float(cell.get(k)) for k in ("x", "y", "width", "height"))
                    expected = tint if contains(cube, m) else (255, 255, 255)
                    # Points left and right of the cell's value, clear of its text.
                    for px, py in ((x + 0.3 * w, y + 0.5 * h), (x + 0.75 * w, y + 0.3 * h)):
                        got = pixels[int(py)][int(px)]
                        if any(abs(g - e) > 10 for g, e in zip(got, expected)):
                            failures.append("%s: minterm %d at (%d, %d) is %s, expected %s" %
                                            (cube, m, px, py, got, tuple(round(e) for e in expected)))
    for f in failures:
        print(f)
    print("%d cubes checked, %d faults" % (sum(len(c) for c in CASES.values()), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
