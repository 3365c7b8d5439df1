#!/usr/bin/python3
"""Plays the browser build of Nimbra in headless Chromium as a child would: real mouse, touch
and key events on the canvas (through the DevTools protocol), screenshots of the page.

    web_chromium.py PAGE-DIR LINUX-MENU-PNG OUT-DIR

PAGE-DIR is a test build (scripts/web.sh --tests: build/web-test), whose program answers
nimbraTestState(): the windows on show, their controls, captions and places, which the test
reads to know where to click and what the program said; it never changes anything through it.
LINUX-MENU-PNG is the Linux build's menu (its 715 x 498 client area). Failures go to stderr
with exit status 1; the screenshots stay in OUT-DIR.
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageFilter, ImageStat
from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

from fattori_key import RIGHT_BOX  # noqa: E402 (beside this script)
ACTIVITIES = [("In viaggio", "In Viaggio"), ("Fattori climatici", "Fattori Climatici"),
              ("Gli ingredienti del clima", "Gli ingredienti del clima")]
# The same program on Linux and in the page differs by antialiasing only; a missing picture or
# text block scores 0.15 or more in its tile (see tests/wine_windows.sh).
MAX_MENU_DIFFERENCE = 0.10
# The page at which the program runs unscaled: an activity window with its frame (a 4-pixel
# border, an 18-pixel title bar) just fits; the menu's first 715 x 498 pixels are its page.
PAGE = (723, 528)


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def words(text):
    return " ".join((text or "").split())


class Page:
    def __init__(self, folder, out):
        self.out = out
        self.server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), folder, "0"],
                                       stdout=subprocess.PIPE, text=True)
        self.port = int(self.server.stdout.readline())
        self.url = "http://127.0.0.1:%d/" % self.port
        self.profile = tempfile.mkdtemp(prefix="nimbra-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ["--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--disable-quic",
                    "--no-first-run", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--user-data-dir=" + self.profile, "--window-size=1024,768"]:
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=options)
        self.driver.set_script_timeout(3)
        self.console = []

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.stop_server()
            subprocess.run(["rm", "-rf", self.profile])

    def stop_server(self):
        if self.server.poll() is None:
            self.server.send_signal(signal.SIGTERM)
            self.server.wait(10)

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def viewport(self, width, height, ratio=1):
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})

    def open(self):
        self.driver.get(self.url)
        self.wait(lambda: self.menu(), 60, "the menu never showed")
        time.sleep(0.5)

    def logs(self):
        self.console += self.driver.get_log("browser")
        return self.console

    # --- What the program shows ---------------------------------------------------------------
    def state(self):
        try:
            text = self.driver.execute_script(
            "try { const m = qtLoader.module(); return m && m.nimbraTestState ? m.nimbraTestState() : null; }"
            " catch (e) { return null; }")
        except TimeoutException:  # a program suspended in a message box answers nothing
            return None
        return json.loads(text) if text else None

    def windows(self):
        s = self.state()
        return s["windows"] if s else []

    def window(self, title):
        return next((w for w in self.windows() if w["title"] == title), None)

    def menu(self):
        return self.window("NIMBRA")

    def item(self, title, name=None, text=None, shown=True):
        # A program busy with a drop just made may take a moment to answer.
        w = self.wait(lambda: self.window(title), 5, "no window %r on show" % title)
        for i in w["items"]:
            if (name is None or i["name"] == name) and (text is None or words(i.get("text")) == words(text)) \
                    and (not shown or i["shown"]):
                return i
        fail("no %s %s in %r" % (name or "control", repr(text) if text else "", title))

    def text(self, title, name):
        return words(self.item(title, name, shown=False).get("text"))

    def wait(self, what, seconds=10, message="timed out"):
        deadline = time.monotonic() + seconds
        while True:
            value = what()
            if value:
                return value
            if time.monotonic() > deadline:
                fail(message)
            time.sleep(0.1)

    # --- Input, as devices send it ----------------------------------------------------------
    def point(self, box, dx=0.5, dy=0.5):
        # Program pixels to page pixels: the canvas fills the viewport from its top-left corner.
        s = self.state()["scale"]
        return (box["x"] + box["w"] * dx) * s, (box["y"] + box["h"] * dy) * s

    def mouse(self, kind, x, y, buttons=0, count=1):
        self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" or buttons else "none",
                                              "buttons": buttons, "clickCount": count})

    def click(self, box, dx=0.5, dy=0.5):
        x, y = self.point(box, dx, dy)
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1)
        time.sleep(0.05)
        self.mouse("mouseReleased", x, y, 0)
        time.sleep(0.3)

    def double_click(self, box):
        x, y = self.point(box)
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1, 1)
        self.mouse("mouseReleased", x, y, 0, 1)
        self.mouse("mousePressed", x, y, 1, 2)
        self.mouse("mouseReleased", x, y, 0, 2)
        time.sleep(0.3)

    def drag(self, start, end, steps=10):
        (x0, y0), (x1, y1) = self.point(start), self.point(end)
        self.mouse("mouseMoved", x0, y0)
        self.mouse("mousePressed", x0, y0, 1)
        time.sleep(0.2)
        for k in range(1, steps + 1):
            self.mouse("mouseMoved", x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps, 1)
            time.sleep(0.05)
        time.sleep(0.2)
        self.mouse("mouseReleased", x1, y1, 0)
        time.sleep(0.5)

    def tap(self, x, y, pause=0.3):
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        time.sleep(0.05)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(pause)

    def double_tap(self, box):
        x, y = self.point(box)
        self.tap(x, y, 0.08)
        self.tap(x, y)

    def touch_drag(self, start, end, steps=10):
        (x0, y0), (x1, y1) = self.point(start), self.point(end)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x0, "y": y0, "id": 1}]})
        time.sleep(0.2)
        for k in range(1, steps + 1):
            self.cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [
                {"x": x0 + (x1 - x0) * k / steps, "y": y0 + (y1 - y0) * k / steps, "id": 1}]})
            time.sleep(0.05)
        time.sleep(0.2)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.5)

    KEYS = {"Tab": ("Tab", 9, ""), "Space": (" ", 32, " "), "Return": ("Enter", 13, "\r")}

    def key(self, name):
        key, code, text = self.KEYS[name]
        down = {"type": "keyDown", "key": key, "code": "Space" if name == "Space" else key,
                "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code}
        if text:
            down["text"] = text
        self.cdp("Input.dispatchKeyEvent", down)
        self.cdp("Input.dispatchKeyEvent", {**down, "type": "keyUp", "text": ""})
        time.sleep(0.15)

    # --- Pixels -------------------------------------------------------------------------------
    def shot(self, name):
        import base64
        path = os.path.join(self.out, name + ".png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"]))
        return Image.open(path).convert("RGB")


def menu_difference(page, linux):
    """The largest RMSE (0 equal, 1 opposite) over 8 x 6 tiles between two 715 x 498 menus,
    after a 1-pixel blur that makes the last pixel of letter shapes count little."""
    a = page.crop((0, 0, 715, 498)).filter(ImageFilter.GaussianBlur(1))
    b = linux.convert("RGB").crop((0, 0, 715, 498)).filter(ImageFilter.GaussianBlur(1))
    worst, where = 0.0, None
    for row in range(6):
        for col in range(8):
            box = (col * 715 // 8, row * 498 // 6, (col + 1) * 715 // 8, (row + 1) * 498 // 6)
            diff = ImageChops.difference(a.crop(box), b.crop(box))
            rms = (sum(v * v for v in ImageStat.Stat(diff).rms) / 3) ** 0.5 / 255
            if rms > worst:
                worst, where = rms, (col, row)
    return worst, where


def colours(image, box):
    return len(image.crop(box).getcolors(1 << 20) or [])


def cyan_pixels(image, box):
    return sum(1 for p in image.crop(box).getdata() if p[0] < 40 and p[1] > 215 and p[2] > 215)


def close_box(page, title):
    """Clicks the x at the right end of the window's title bar."""
    w = page.window(title)
    s = page.state()["scale"]
    f = w["frame"]
    x = (f["x"] + f["w"] - 4 - 9) * s
    y = (f["y"] + 4 + 9) * s
    page.mouse("mouseMoved", x, y)
    page.mouse("mousePressed", x, y, 1)
    time.sleep(0.05)
    page.mouse("mouseReleased", x, y, 0)
    try:
        page.wait(lambda: page.window(title) is None, 10, "%r did not close from the x of its title bar" % title)
    except Failure:
        page.shot("close-failed")
        raise


def test_menu(page, linux_menu, report):
    shot = page.shot("menu")
    difference, tile = menu_difference(shot, Image.open(linux_menu))
    report.append("menu: differs from the Linux build's by at most RMSE %.3f in a tile (tile %s; limit %.2f)"
                  % (difference, tile, MAX_MENU_DIFFERENCE))
    if difference > MAX_MENU_DIFFERENCE:
        fail("the menu does not look like the Linux build's (RMSE %.3f in tile %s)" % (difference, tile))
    m = page.menu()
    if (m["x"], m["y"], m["w"], m["h"]) != (0, 0) + PAGE:
        fail("the menu does not fill the %d x %d page: %r" % (PAGE + ({k: m[k] for k in "xywh"},)))


def test_activities(page, report):
    for caption, title in ACTIVITIES:
        page.click(page.item("NIMBRA", text=caption))
        w = page.wait(lambda: page.window(title), 10, "a click on %r opened nothing" % caption)
        time.sleep(0.5)
        shot = page.shot("activity-%d" % ACTIVITIES.index((caption, title)))
        s = page.state()["scale"]
        inside = tuple(int(v * s) for v in (w["x"], w["y"], w["x"] + w["w"], w["y"] + w["h"]))
        if colours(shot, inside) < 30:
            fail("%r is blank" % title)
        # Centred on the page, over the full-page menu.
        f = w["frame"]
        if abs(f["x"] + f["w"] / 2 - PAGE[0] / 2) > 2 or abs(f["y"] + f["h"] / 2 - PAGE[1] / 2) > 2:
            fail("%r is not centred: its frame is %r" % (title, f))
        close_box(page, title)
        if page.menu() is None:
            fail("the menu went away with %r" % title)
    report.append("activities: each opened from the menu with a click and closed back to it with its x")


def play_fattori(page, how):
    title = "Fattori Climatici"
    factor = next((words(i["text"]) for i in page.window(title)["items"]
                   if i["shown"] and i["name"].startswith("LBLProblema(")), None)
    if factor not in RIGHT_BOX:
        fail("no climate factor on show (%r)" % factor)
    right = page.item(title, text=RIGHT_BOX[factor])
    if how == "mouse":
        page.click(right)
        page.click(page.item(title, text="Controlla"))
    else:
        # Tab runs through the buttons, then the boxes; Space marks and presses.
        for target in (right, page.item(title, text="Controlla")):
            for _ in range(30):
                page.key("Tab")
                focused = next((i for i in page.window(title)["items"] if i.get("focus")), None)
                if focused and focused["name"] == target["name"]:
                    break
            else:
                fail("thirty Tabs and %r never took the focus" % target.get("text"))
            page.key("Space")
    verdict = page.wait(lambda: (lambda t: t if t.startswith("Eccezionale") or "bene" in t else None)(
        page.text(title, "Label4")), 5, "\"Controlla\" gave no verdict")
    if verdict != "Eccezionale !!!":
        fail("%s: the right box for %r gave %r" % (how, factor, verdict))
    return factor


def answer_message_box(page, title, press, shot, answer="Return"):
    """Does press() in window title, which must bring up a message box over it; answers the box
    with Return, or with a tap on its OK button, found at the box's bottom right. While the box
    waits the program is suspended in its event loop, so the box is seen in the pixels alone."""
    w = page.window(title)
    s = page.state()["scale"]
    middle = tuple(int(v * s) for v in (w["x"] + w["w"] * 0.25, w["y"] + w["h"] * 0.3,
                                        w["x"] + w["w"] * 0.75, w["y"] + w["h"] * 0.7))
    before = page.shot("before-" + shot).crop(middle)
    press()
    deadline = time.monotonic() + 10
    while True:
        changed = ImageChops.difference(page.shot(shot).crop(middle), before).getbbox()
        if changed and (changed[2] - changed[0]) > 100 * s and (changed[3] - changed[1]) > 40 * s:
            break
        if time.monotonic() > deadline:
            fail("no message box over %r" % title)
        time.sleep(0.3)
    time.sleep(0.5)
    shot_image = page.shot(shot)
    if answer == "Return":
        page.key("Return")
    else:
        box = ImageChops.difference(shot_image.crop(middle), before).getbbox()
        # OK: 80 x 24 pixels, 10 from the box's right edge and 10 from its bottom.
        x = middle[0] + box[2] - 50 * s
        y = middle[1] + box[3] - 22 * s
        page.tap(x, y)
    time.sleep(0.5)
    after = page.wait(lambda: page.state(), 10, "the program did not come back from the message box after %s" % answer)
    if any(w.get("text") for w in after["windows"]):
        fail("a message box is still open after %s" % answer)
    return before, middle


def test_message_box(page, report):
    """"Controlla" with no box marked asks for an answer."""
    title = "Fattori Climatici"
    page.click(page.item(title, text="cambia"))
    before, middle = answer_message_box(page, title, lambda: page.click(page.item(title, text="Controlla")),
                                        "message-box")
    if ImageChops.difference(page.shot("after-message-box").crop(middle), before).getbbox():
        fail("the page did not come back as it was after the message box")
    report.append("message box: shown over \"Fattori climatici\" after \"Controlla\" with nothing marked, answered with Return")


def test_fattori(page, report):
    page.click(page.item("NIMBRA", text="Fattori climatici"))
    page.wait(lambda: page.window("Fattori Climatici"), 10, "\"Fattori climatici\" did not open")
    time.sleep(0.5)
    test_message_box(page, report)
    first = play_fattori(page, "mouse")
    page.shot("fattori-eccezionale")
    page.click(page.item("Fattori Climatici", text="cambia"))
    second = play_fattori(page, "keyboard")
    report.append("Fattori climatici: \"Eccezionale !!!\" by clicks (%s) and by the keyboard (%s)" % (first, second))
    # Two activities at once: "Fattori climatici", moved down by its title bar, uncovers the
    # menu's buttons; the pot opens over it, and it stays.
    f = page.window("Fattori Climatici")["frame"]
    title_bar = {"x": f["x"] + f["w"] / 2 - 50, "y": f["y"] + 4, "w": 100, "h": 18}
    page.drag(title_bar, dict(title_bar, y=title_bar["y"] + 330))
    moved = page.window("Fattori Climatici")["frame"]
    if moved["y"] < f["y"] + 300:
        fail("\"Fattori climatici\" did not follow a drag of its title bar (%r, then %r)" % (f, moved))
    page.click(page.item("NIMBRA", text="Gli ingredienti del clima"))
    page.wait(lambda: page.window("Gli ingredienti del clima"), 10, "the pot did not open")
    if page.window("Fattori Climatici") is None:
        fail("\"Fattori climatici\" went away when the pot opened")
    page.shot("two-activities")
    close_box(page, "Gli ingredienti del clima")
    # The click on the menu left "Fattori climatici" over it: its x is there to click.
    close_box(page, "Fattori Climatici")
    report.append("two activities open at once, each closed with its x")


def place_text(page, k):
    return page.text("Gli ingredienti del clima", "LblIngr(%d)" % k)


def test_pot(page, report):
    title = "Gli ingredienti del clima"
    page.click(page.item("NIMBRA", text=title))
    page.wait(lambda: page.window(title), 10, "the pot did not open")
    time.sleep(0.5)
    cards = [i for i in page.window(title)["items"] if i["name"].startswith("picOption(") and i["shown"]]
    names = {i["name"]: words(i["text"]) for i in page.window(title)["items"] if i["name"].startswith("LblIngredienti(")}
    pot = page.item(title, "Image2")
    if len(cards) < 3:
        fail("fewer than three ingredient cards on show")
    if any(place_text(page, k) for k in range(3)):
        fail("the pot is not empty at the start")

    def name_of(card):
        return names["LblIngredienti(" + card["name"][len("picOption("):]]

    ways = [("mouse drag", lambda c: page.drag(c, pot)),
            ("touch drag", lambda c: page.touch_drag(c, pot)),
            ("click-click", lambda c: (page.click(c), page.click(page.item(title, "LblIngr(2)", shown=False))))]
    for k, (how, act) in enumerate(ways):
        card = cards[k]
        act(card)
        got = page.wait(lambda: place_text(page, k) or None, 5,
                        "a %s of %r put nothing in the pot's place %d" % (how, name_of(card), k))
        if got != name_of(card):
            fail("a %s of %r put %r in the pot" % (how, name_of(card), got))
        if how == "touch drag":
            page.shot("pot-touch-drag")
    report.append("pot: a mouse drag, a touch drag and click-click each put their card in the pot")
    # A double click and a double tap take ingredients out again.
    time.sleep(1)
    page.double_click(page.item(title, "LblIngr(2)"))
    page.wait(lambda: place_text(page, 2) == "", 5, "a double click did not empty the pot's place 2")
    page.double_tap(page.item(title, "LblIngr(1)"))
    page.wait(lambda: place_text(page, 1) == "", 5, "a double tap did not empty the pot's place 1")
    before = page.text(title, "Label4")
    # One ingredient of seven: a message box says some are missing; a tap on OK answers it.
    answer_message_box(page, title, lambda: page.click(page.item(title, text="Controlla")), "pot-message-box", "tap")
    verdict = page.wait(lambda: (lambda t: t if t != before else None)(page.text(title, "Label4")), 5,
                        "\"Controlla\" did not judge the pot")
    page.shot("pot-judged")
    report.append("pot: a double click and a double tap took ingredients out; the message box answered"
                  " with a tap on OK; one ingredient judged: %r" % verdict)
    close_box(page, title)


def test_fit(page, report):
    """A large board, then the page turned into a phone held sideways, then upright: each time
    the program starts again at the largest scale at which an activity window fits."""
    for width, height, ratio in [(1920, 1080, 1), (844, 390, 3), (390, 844, 3)]:
        fills = min(width / PAGE[0], height / PAGE[1])
        # A resize alone: the page itself starts the program again at the new size.
        page.viewport(width, height, ratio)
        state = page.wait(lambda: (lambda st: st if st and abs(st["scale"] - fills) < 0.01 and any(
            w["title"] == "NIMBRA" for w in st["windows"]) else None)(page.state()), 60,
            "at %d x %d the program did not start again at scale %.3f" % (width, height, fills))
        time.sleep(0.5)
        m = page.menu()
        if m["w"] * state["scale"] < width - 2 or m["h"] * state["scale"] < height - 2:
            fail("at %d x %d the menu does not cover the page (%d x %d at %.3f)" % (width, height, m["w"], m["h"],
                                                                                state["scale"]))
        page.shot("menu-%dx%d-dpr%d" % (width, height, ratio))
        report.append("fit: resized to %d x %d at device pixel ratio %d: started again at scale %.3f, an activity"
                      " window just fits" % (width, height, ratio, state["scale"]))
    page.viewport(*PAGE)


def wait_menu_pixels(page, linux_menu, name, seconds=60):
    """The page's menu looks like the Linux one (pixels only: the shipped page has no hook)."""
    deadline = time.monotonic() + seconds
    while True:
        difference, tile = menu_difference(page.shot(name), Image.open(linux_menu))
        if difference <= MAX_MENU_DIFFERENCE:
            return difference
        if time.monotonic() > deadline:
            fail("%s: the menu does not look like the Linux build's (RMSE %.3f in tile %s)" % (name, difference, tile))
        time.sleep(0.5)


def test_loading(page, report):
    """On a slow line the page says "Caricamento…" with how much of the program has arrived."""
    page.cdp("Network.enable")
    page.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 20, "downloadThroughput": 2_000_000,
                                                  "uploadThroughput": 1_000_000})
    page.cdp("Page.navigate", {"url": page.url})
    seen = set()
    deadline = time.monotonic() + 30
    while len(seen) < 2 and time.monotonic() < deadline:
        try:
            said = page.driver.execute_script("const e = document.getElementById('stato'); return e && e.textContent")
        except Exception:  # between two documents
            said = None
        m = re.fullmatch(r"Caricamento… (\d+) %", said or "")
        if m and 0 < int(m.group(1)) < 100:
            seen.add(int(m.group(1)))
        time.sleep(0.1)
    if len(seen) < 2:
        fail("no loading line with a growing share while the program arrived (saw %r)" % sorted(seen))
    page.shot("loading")
    page.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                  "uploadThroughput": -1})
    report.append("loading: \"Caricamento… N %%\" grew through %s while the program arrived" % sorted(seen))


def test_offline(page, linux_menu, report):
    page.viewport(*PAGE)
    test_loading(page, report)
    page.driver.get(page.url)
    d = wait_menu_pixels(page, linux_menu, "shipped-menu")
    report.append("shipped page: menu differs from the Linux build's by at most RMSE %.3f in a tile" % d)
    # The service worker has every file once it controls the page.
    page.wait(lambda: page.driver.execute_script(
        "return navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.state === 'activated'"),
        30, "no service worker took over the page")
    page.cdp("Network.enable")
    page.cdp("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                  "uploadThroughput": -1})
    page.stop_server()  # nothing to fall back on
    page.driver.refresh()
    d = wait_menu_pixels(page, linux_menu, "shipped-menu-offline")
    report.append("offline: with the network cut and the server gone, a reload shows the menu again (RMSE %.3f)" % d)


def check_console(page, report):
    entries = page.logs()
    errors = [e for e in entries if e["level"] == "SEVERE"]
    if errors:
        fail("errors in the browser console:\n" + "\n".join("  " + e["message"][:300] for e in errors))
    report.append("console: no errors (%d other lines)" % len(entries))


def main():
    shipped, testing, linux_menu, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    report = []
    for folder, run in [(testing, lambda p: (test_menu(p, linux_menu, report), test_activities(p, report),
                                             test_fattori(p, report), test_pot(p, report), test_fit(p, report))),
                        (shipped, lambda p: test_offline(p, linux_menu, report))]:
        page = Page(folder, out)
        try:
            page.viewport(*PAGE)
            if folder == testing:
                page.open()
            run(page)
            check_console(page, report)
        except Failure as e:
            page.shot("failure")
            print("FAIL: %s" % e, file=sys.stderr)
            for entry in page.logs()[-20:]:
                print("  console: %s %s" % (entry["level"], entry["message"][:300]), file=sys.stderr)
            print("\n".join(report), file=sys.stderr)
            return 1
        finally:
            page.close()
    print("\n".join(report))
    return 0


if __name__ == "__main__":
    sys.exit(main())
