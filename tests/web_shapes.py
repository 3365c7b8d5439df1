#!/usr/bin/python3
"""The menu on the page shapes of boards and phones, in headless Chromium (tests/web_chromium.sh
runs it): a 16:9 board, a 21:9 one, a 16:10 laptop, a phone held sideways and upright. On each
the menu's page must look like the Linux build's, tile by tile, where the two have the same
shape (its 715 x 498 page, brought back to scale 1), and the rest of the page must be ruled
paper as the menu's own: the blue lines every 24 program pixels to the right and bottom edges,
the pink margin line down to the bottom, and no band of bare grey anywhere; the same on a page
turned where it stands.

    web_shapes.py PAGE-DIR LINUX-MENU-PNG OUT-DIR
"""
import math
import os
import sys
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from web_chromium import MAX_MENU_DIFFERENCE, fail, menu_difference, run  # noqa: E402

SHAPES = [("board 16:9", 1920, 1080, 1), ("board 21:9", 2560, 1080, 1), ("laptop 16:10", 1280, 800, 1),
          ("phone sideways", 844, 390, 3), ("phone upright", 390, 844, 3)]
# A board's page made narrow, and a phone turned, where they stand.
TURNS = [("board 16:9 turned to phone upright", (1920, 1080, 1), (390, 844, 3)),
         ("phone upright turned sideways", (390, 844, 3), (844, 390, 3))]
MENU = (715, 498)
RULE, MARGIN = (128, 128, 255), (255, 128, 128)
MARGIN_END = 512  # program pixels: where the menu's own margin line ends


def near(p, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(p, colour))


def bare_bands(image, box, scale, ratio):
    """Bands one ruling apart (24 program pixels) inside box that hold no ruled line."""
    x0, y0, x1, y1 = box
    if x1 - x0 < 4 or y1 - y0 < 4:
        return []
    step = 24 * scale * ratio
    bare = []
    # Each band is centred on where a line falls (every 24 program pixels from the top), so a
    # thin line below scale 1 never sits on a band's edge.
    y = (math.floor(y0 / step) + 0.5) * step
    while y + step <= y1:
        columns = [int(x0 + (x1 - x0) * f) for f in (0.1, 0.5, 0.9)]
        if not all(any(near(image.getpixel((x, int(yy))), RULE) for yy in range(int(y), int(y + step)))
                   for x in columns):
            bare.append(int(y))
        y += step
    return bare


def check_shape(page, linux, name, width, height, ratio, report, turned_from=None):
    page.viewport(*(turned_from or (width, height, ratio)))
    page.driver.get(page.url)
    page.wait(lambda: page.menu(), 60, "%s: the menu never showed" % name)
    if turned_from:
        # The same page turned or resized where it stands, with no new start: the program
        # takes its new scale and size as it runs.
        time.sleep(1)
        before = page.state()["scale"]
        page.viewport(width, height, ratio)
        page.wait(lambda: abs(page.state()["scale"] - before) > 0.001, 10, "%s: the scale never changed" % name)
    time.sleep(1)
    s = page.state()["scale"]
    # A full canvas drawn in software at ratio 3 on a loaded machine may take a few seconds to
    # show the menu's resized paper: look again until it holds, or fail as it stands at the end.
    deadline = time.monotonic() + 15
    while True:
        shot_name = "shape-%dx%d-dpr%d%s" % (width, height, ratio, "-turned" if turned_from else "")
        shot = page.shot(shot_name)
        # DevTools hands screenshots in CSS pixels or in device pixels: the pictures' own ratio.
        pixels = shot.size[0] / width
        page_right, page_bottom = int(MENU[0] * s * pixels) + 2, int(MENU[1] * s * pixels) + 2
        right = (page_right, 0, shot.size[0], shot.size[1])
        below = (0, page_bottom, page_right, shot.size[1])
        bare = bare_bands(shot, right, s, pixels) + bare_bands(shot, below, s, pixels)
        if not bare or time.monotonic() > deadline:
            break
        time.sleep(1)
    # The menu's page against Linux, at scale 1.
    menu = shot.crop((0, 0, round(MENU[0] * s * pixels), round(MENU[1] * s * pixels))).resize(MENU, Image.LANCZOS)
    difference, tile = menu_difference(menu, linux)
    if difference > MAX_MENU_DIFFERENCE:
        fail("%s: the menu differs from the Linux build's (RMSE %.3f in tile %s)" % (name, difference, tile))
    # Beyond the page: ruled to the edges.
    if bare:
        fail("%s: bands of bare paper without ruling at y = %r" % (name, bare[:8]))
    if below[3] - below[1] > 4:
        x = int(40 * s * pixels)
        column = [shot.getpixel((xx, y)) for y in range(below[1], below[3], 7) for xx in range(x - 3, x + 4)]
        if sum(near(p, MARGIN) for p in column) < (below[3] - below[1]) // 7:
            fail("%s: the margin line does not run down to the bottom" % name)
        # It carries on the page's own margin line without a step, just above and below that
        # line's end, looked at in the screen's own pixels (a step can be one of them).
        full = Image.open(os.path.join(page.out, shot_name + ".png")).convert("RGB")
        d = full.size[0] / width

        def margin_at(y):
            y = int(y * s * d)
            return [xx for xx in range(int((40 - 8) * s * d), int((40 + 8) * s * d) + 2)
                    if near(full.getpixel((xx, y)), MARGIN)]
        above_end = margin_at(MARGIN_END - 4)
        below_end = margin_at(MARGIN_END + 8) if (MARGIN_END + 8) * s * d < full.size[1] else above_end
        if not above_end or above_end != below_end:
            fail("%s: the margin line steps where the page's own ends: columns %r above, %r below"
                 % (name, above_end, below_end))
    extra = [("%d px to the right" % ((width - MENU[0] * s) // 1)) if width > MENU[0] * s + 2 else None,
             ("%d px below" % ((height - MENU[1] * s) // 1)) if height > MENU[1] * s + 2 else None]
    report.append("shape %s, %d x %d at ratio %d: scale %.3f, menu as on Linux (RMSE %.3f), ruled on %s"
                  % (name, width, height, ratio, s, difference, " and ".join(e for e in extra if e) or "nothing more"))


def main(report):
    folder, linux_menu, out = sys.argv[1:4]
    page = report.open(folder, out, size=None, start=False)
    linux = Image.open(linux_menu)
    for name, width, height, ratio in SHAPES:
        check_shape(page, linux, name, width, height, ratio, report)
    for name, start, (width, height, ratio) in TURNS:
        check_shape(page, linux, name, width, height, ratio, report, turned_from=start)


if __name__ == "__main__":
    sys.exit(run(main, "shapes-failure"))
