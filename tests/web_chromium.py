#!/usr/bin/python3
"""Plays the browser build of Nimbra in headless Chromium as a child would: real mouse, touch
and key events on the canvas (through the DevTools protocol), screenshots of the page.

    web_chromium.py SHIPPED-DIR TEST-DIR LINUX-MENU-DIR OUT-DIR
    web_chromium.py --scales          the scales above 1 at which the Linux menu is needed

TEST-DIR is a test build (scripts/web.sh --tests: build/web-test), whose program answers
nimbraTestState(): the windows on show, their controls, captions and places, which the test
reads to know where to click and what the program said; it never changes anything through it.
LINUX-MENU-DIR holds the Linux build's menu, its client area only: linux-menu.png unscaled and
linux-menu-S.png at each scale S that --scales prints. Failures go to stderr with exit status
1; the screenshots stay in OUT-DIR.

The page is played at its own size (scale 1) and at real ones: every click, double click and
drag again at a scale above 1 and at one below, with the mouse and with a finger. Last, a
queued call must be able to wait in exec(), and the test page must trap on a wait under a
function not built to suspend, the guard the browser tests rely on for the functions that are.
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
from selenium.common.exceptions import TimeoutException, WebDriverException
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
# Real pages, each played from a fresh start: width, height, device pixel ratio, pointer.
SIZES = [
    (1024, 768, 1, "mouse"),   # an old LIM projector (scale 1.42)
    (1920, 1080, 1, "mouse"),  # a board (2.05)
    (844, 390, 1, "mouse"),    # a phone held sideways (0.74), one device pixel per CSS pixel
    (844, 390, 1, "touch"),
    (844, 390, 3, "mouse"),    # the same phone at its own ratio
    (844, 390, 3, "touch"),
    (844, 390, 1, "pen"),      # a pen on a small screen: it plays the mouse, drags included
    (390, 844, 1, "touch"),    # the phone upright (0.54)
]


def fit(width, height):
    """The scale the program takes for a page: an activity window with its frame just fits."""
    # The frame (a 4-pixel border, an 18-pixel title bar) is drawn unscaled, in CSS pixels.
    return max(0.25, min(8.0, (width - 8) / 715, (height - 30) / 498))


def linux_scales():
    """The scales above 1 of the sizes played, as the program writes them (four decimals)."""
    return sorted({"%.4f" % fit(w, h) for w, h, _, _ in SIZES if fit(w, h) > 1})


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def failed(error, report, page=None, shot="failure"):
    """What a browser test prints when it fails: a screenshot and the page's last console lines
    when it has a page, the failure, and what it had found so far. Returns the exit status."""
    if page is not None:
        page.shot(shot)
    print("FAIL: %s" % error, file=sys.stderr)
    if page is not None:
        for entry in page.logs()[-20:]:
            print("  console: %s %s" % (entry["level"], entry["message"][:300]), file=sys.stderr)
    print("\n".join(report), file=sys.stderr)
    return 1


def words(text):
    return " ".join((text or "").split())


class Report(list):
    """What one browser test found, line by line, and the page it is playing: a screenshot of
    that page is taken at a failure, and it is closed at the end, as is whatever else the test
    hands to later()."""

    def __init__(self, shot="failure"):
        super().__init__()
        self.page = None
        self.shot = shot
        self.cleanups = []

    def open(self, folder, out, size=PAGE, start=True, args=()):
        """A fresh Chromium on the page in `folder` (the page before is closed), its screenshots
        in `out`; at `size` (width, height; None leaves Chromium's own), the program started and
        its menu on show unless start is False."""
        self.close_page()
        os.makedirs(out, exist_ok=True)
        self.page = Page(folder, out, args)
        if size:
            self.page.viewport(*size)
        if start:
            self.page.open()
        return self.page

    def close_page(self):
        page, self.page = self.page, None
        if page is not None:
            page.close()

    def later(self, cleanup):
        """Runs `cleanup` at the end, after the page is closed, even when the test failed."""
        self.cleanups.append(cleanup)

    def close(self):
        try:
            self.close_page()
        finally:
            while self.cleanups:
                self.cleanups.pop()()


def run(test, shot="failure"):
    """The main() of every browser test: test(report) plays, appends what it found to the report
    and raises Failure at the first fault. Prints the report and returns 0; or prints the failure,
    with a screenshot (`shot`.png) and the last console lines of the page it was playing, and
    what it had found so far, and returns 1. Use as sys.exit(run(main))."""
    report = Report(shot)
    try:
        test(report)
    except Failure as e:
        return failed(e, report, report.page, report.shot)
    finally:
        report.close()
    print("\n".join(report))
    return 0


class Page:
    def __init__(self, folder, out, args=()):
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
                    "--disable-sync", "--user-data-dir=" + self.profile, "--window-size=1024,768", *args]:
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=options)
        self.driver.set_script_timeout(3)
        self.console = []
        self.pointer = "mouse"
        self.size = (1024, 768, 1)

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
        self.size = (width, height, ratio)
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})

    def open(self):
        self.driver.get(self.url)
        self.wait(lambda: self.menu(), 60, "the menu never showed")
        time.sleep(0.5)

    def logs(self):
        self.console += self.driver.get_log("browser")
        return self.console

    def errors(self):
        """The console's errors so far, each cut to 300 characters."""
        return [e["message"][:300] for e in self.logs() if e["level"] == "SEVERE"]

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
        """A mouse event, or a pen's when the page's pointer is a pen."""
        self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" or buttons else "none",
                                              "buttons": buttons, "clickCount": count,
                                              "pointerType": "pen" if self.pointer == "pen" else "mouse"})

    def press(self, x, y):
        """A click with the page's pointer at page pixels x, y: the mouse's, or a finger's tap."""
        if self.pointer == "touch":
            self.tap(x, y)
            return
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1)
        time.sleep(0.05)
        self.mouse("mouseReleased", x, y, 0)
        time.sleep(0.3)

    def click(self, box, dx=0.5, dy=0.5):
        self.press(*self.point(box, dx, dy))

    def double_click(self, box):
        if self.pointer == "touch":
            self.double_tap(box)
            return
        x, y = self.point(box)
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1, 1)
        self.mouse("mouseReleased", x, y, 0, 1)
        self.mouse("mousePressed", x, y, 1, 2)
        self.mouse("mouseReleased", x, y, 0, 2)
        time.sleep(0.3)

    def drag(self, start, end, steps=10):
        if self.pointer == "touch":
            self.touch_drag(start, end, steps)
            return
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
        image = Image.open(path).convert("RGB")
        # In CSS pixels, as the page and its events count: a ratio above 1 gives more.
        width, height, ratio = self.size
        return image.resize((width, height), Image.LANCZOS) if ratio != 1 else image


def tile_difference(a, b, scale=1.0):
    """The largest RMSE (0 equal, 1 opposite) over 8 x 6 tiles between two pictures of one
    size, after a blur of a program pixel that makes the last pixel of letter shapes count
    little. A label cut short or a button missing scores 0.15 or more in its tile."""
    width, height = a.size
    a = a.convert("RGB").filter(ImageFilter.GaussianBlur(max(1.0, scale)))
    b = b.convert("RGB").filter(ImageFilter.GaussianBlur(max(1.0, scale)))
    worst, where = 0.0, None
    for row in range(6):
        for col in range(8):
            box = (col * width // 8, row * height // 6, (col + 1) * width // 8, (row + 1) * height // 6)
            diff = ImageChops.difference(a.crop(box), b.crop(box))
            rms = (sum(v * v for v in ImageStat.Stat(diff).rms) / 3) ** 0.5 / 255
            if rms > worst:
                worst, where = rms, (col, row)
    return worst, where


def menu_difference(page, linux, scale=1.0):
    """The page's menu against the Linux build's at the same scale: the menu's page is the
    top-left 715 x 498 program pixels. Below a scale of 1 the page draws at full size and the
    browser shrinks it: so does the Linux menu here."""
    size = (round(715 * scale), round(498 * scale))
    linux = linux.convert("RGB").crop((0, 0, 715, 498)) if scale <= 1 else linux.convert("RGB")
    if linux.size != size:
        linux = linux.resize(size, Image.LANCZOS)
    return tile_difference(page.crop((0, 0) + size), linux, scale)


def linux_menu(folder, scale):
    return Image.open(os.path.join(folder, "linux-menu.png" if scale <= 1 else "linux-menu-%.4f.png" % scale))


def colours(image, box):
    return len(image.crop(box).getcolors(1 << 20) or [])


def cyan_pixels(image, box):
    return sum(1 for p in image.crop(box).getdata() if p[0] < 40 and p[1] > 215 and p[2] > 215)


def close_box(page, title):
    """Clicks the x at the right end of the window's title bar."""
    w = page.window(title)
    s = page.state()["scale"]
    f = w["frame"]
    # The frame is drawn in page pixels: a 4-pixel border and an 18-pixel title bar at any scale.
    x = (f["x"] + f["w"]) * s - 4 - 9
    y = f["y"] * s + 4 + 9
    page.press(x, y)
    try:
        page.wait(lambda: page.window(title) is None, 10, "%r did not close from the x of its title bar" % title)
    except Failure:
        page.shot("close-failed")
        raise


def test_menu(page, linux_dir, report, size=PAGE, tag=""):
    scale = page.state()["scale"]
    shot = page.shot("menu" + tag)
    difference, tile = menu_difference(shot, linux_menu(linux_dir, scale), scale)
    report.append("menu%s: differs from the Linux build's at scale %.4f by at most RMSE %.3f in a tile (tile %s;"
                  " limit %.2f)" % (tag, scale, difference, tile, MAX_MENU_DIFFERENCE))
    if difference > MAX_MENU_DIFFERENCE:
        fail("the menu%s does not look like the Linux build's (RMSE %.3f in tile %s)" % (tag, difference, tile))
    m = page.menu()
    if m["x"] != 0 or m["y"] != 0 or m["w"] * scale < size[0] - 2 or m["h"] * scale < size[1] - 2:
        fail("the menu does not fill the %d x %d page at scale %.4f: %r" % (size + (scale, {k: m[k] for k in "xywh"})))


def client_area(page, shot, w):
    s = page.state()["scale"]
    return shot.crop(tuple(round(v * s) for v in (w["x"], w["y"], w["x"] + w["w"], w["y"] + w["h"])))


def test_activities(page, report, size=PAGE, tag="", unscaled=None):
    """Opens each activity from the menu with the page's pointer and closes it with its x. Its
    window is centred on the page and drawn whole: at scale 1 its client area is kept in
    unscaled (a dict), and at other scales it must look like that picture scaled."""
    s = page.state()["scale"]
    worst = 0.0
    for k, (caption, title) in enumerate(ACTIVITIES):
        page.click(page.item("NIMBRA", text=caption))
        w = page.wait(lambda: page.window(title), 10, "%s: a %s on %r opened nothing" % (tag, page.pointer, caption))
        time.sleep(0.5)
        shot = page.shot("activity-%d%s" % (k, tag))
        inside = client_area(page, shot, w)
        if colours(inside, (0, 0) + inside.size) < 30:
            fail("%r is blank" % title)
        if unscaled is not None and title in unscaled:
            # Two program pixels of blur: the figures' hatching is a brush pattern drawn in device
            # pixels at every scale, so its stripes cannot match a scaled picture line for line.
            difference, tile = tile_difference(inside, unscaled[title].resize(inside.size, Image.LANCZOS), 2 * s)
            worst = max(worst, difference)
            if difference > MAX_MENU_DIFFERENCE:
                fail("%s: %r is not drawn whole: it differs from its unscaled picture by RMSE %.3f in tile %s"
                     % (tag, title, difference, tile))
        elif unscaled is not None:
            unscaled[title] = inside
        # Centred on the page, over the full-page menu.
        f = w["frame"]
        if abs(f["x"] + f["w"] / 2 - size[0] / s / 2) > 2 or abs(f["y"] + f["h"] / 2 - size[1] / s / 2) > 2:
            fail("%r is not centred: its frame is %r" % (title, f))
        close_box(page, title)
        if page.menu() is None:
            fail("the menu went away with %r" % title)
    report.append("activities%s: each opened from the menu with a %s and closed back to it with its x%s"
                  % (tag, {"touch": "tap", "pen": "pen click"}.get(page.pointer, "click"),
                     "; drawn whole (RMSE %.3f at worst against scale 1)" % worst if worst else ""))


def play_fattori(page, how):
    title = "Fattori Climatici"
    factor = next((words(i["text"]) for i in page.window(title)["items"]
                   if i["shown"] and i["name"].startswith("LBLProblema(")), None)
    if factor not in RIGHT_BOX:
        fail("no climate factor on show (%r)" % factor)
    right = page.item(title, text=RIGHT_BOX[factor])
    if how == "pointer":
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
    with Return, with a tap on its OK button ("tap") or with the page's pointer on it ("OK"), the
    button found at the box's bottom right. While the box waits the program is suspended in its
    event loop, so the box is seen in the pixels alone."""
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
        # OK: 80 x 24 program pixels, 10 from the box's right edge and 10 from its bottom,
        # inside a frame of 4 page pixels.
        x = middle[0] + box[2] - 4 - 50 * s
        y = middle[1] + box[3] - 4 - 22 * s
        page.tap(x, y) if answer == "tap" else page.press(x, y)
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
    first = play_fattori(page, "pointer")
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


def test_pot(page, report, tag=""):
    """Cards into the pot, out again with a double click or tap, and the pot's message box. At
    scale 1 by a mouse drag, a touch drag and click-click; elsewhere with the page's pointer,
    by a drag and by click-click, and the message box answered with it too."""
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

    pointer = "tap" if page.pointer == "touch" else "click"
    last = "LblIngr(2)" if not tag else "LblIngr(1)"
    click_click = ("%s-%s" % (pointer, pointer), lambda c: (page.click(c), page.click(page.item(title, last, shown=False))))
    if not tag:
        ways = [("mouse drag", lambda c: page.drag(c, pot)),
                ("touch drag", lambda c: page.touch_drag(c, pot)), click_click]
    else:
        ways = [("%s drag" % page.pointer, lambda c: page.drag(c, pot)), click_click]
    for k, (how, act) in enumerate(ways):
        card = cards[k]
        act(card)
        got = page.wait(lambda: place_text(page, k) or None, 5,
                        "a %s of %r put nothing in the pot's place %d" % (how, name_of(card), k))
        if got != name_of(card):
            fail("a %s of %r put %r in the pot" % (how, name_of(card), got))
        if how == "touch drag":
            page.shot("pot-touch-drag")
    report.append("pot%s: %s each put their card in the pot" % (tag, ", ".join(how for how, _ in ways)))
    # A double click and a double tap take ingredients out again.
    time.sleep(1)
    if not tag:
        page.double_click(page.item(title, "LblIngr(2)"))
        page.wait(lambda: place_text(page, 2) == "", 5, "a double click did not empty the pot's place 2")
        page.double_tap(page.item(title, "LblIngr(1)"))
        page.wait(lambda: place_text(page, 1) == "", 5, "a double tap did not empty the pot's place 1")
    else:
        # Qt's page platform stamps an event when it handles it, not when the browser saw it: on
        # a loaded machine, with three device pixels per CSS pixel drawn in software, the two
        # presses may be handled further apart than a double click's interval. A child then
        # double-clicks again; so does the test, once, and says so.
        again = ""
        for attempt in range(2):
            page.double_click(page.item(title, "LblIngr(1)"))
            try:
                page.wait(lambda: place_text(page, 1) == "", 5, "%s: a double %s did not empty the pot's place 1"
                          % (tag, pointer))
                break
            except Failure:
                if attempt:
                    raise
                again = " (at the second try: the page was slow to handle the first)"
        report.append("pot%s: the double %s emptied the place%s" % (tag, pointer, again))
    before = page.text(title, "Label4")
    # One ingredient of seven: a message box says some are missing; OK answers it.
    answer_message_box(page, title, lambda: page.click(page.item(title, text="Controlla")), "pot-message-box" + tag,
                       "OK" if tag else "tap")
    verdict = page.wait(lambda: (lambda t: t if t != before else None)(page.text(title, "Label4")), 5,
                        "\"Controlla\" did not judge the pot")
    page.shot("pot-judged" + tag)
    report.append("pot%s: a double %s took an ingredient out; the message box answered with %s on OK; one"
                  " ingredient judged: %r" % (tag, "click and a double tap" if not tag else pointer,
                                              "a tap" if not tag or page.pointer == "touch" else "a click", verdict))
    close_box(page, title)


def counts(page, title):
    return page.text(title, "Label7(0)"), page.text(title, "Label7(1)")


def test_fattori_buttons(page, report, tag):
    """"Fattori climatici" with the page's pointer alone: the message box answered on its OK,
    the game won, the count started again with "azzera conteggio"."""
    title = "Fattori Climatici"
    page.click(page.item("NIMBRA", text="Fattori climatici"))
    page.wait(lambda: page.window(title), 10, "%s: \"Fattori climatici\" did not open" % tag)
    time.sleep(0.5)
    page.click(page.item(title, text="cambia"))
    answer_message_box(page, title, lambda: page.click(page.item(title, text="Controlla")), "message-box" + tag, "OK")
    factor = play_fattori(page, "pointer")
    if counts(page, title) != ("1", "0"):
        fail("%s: \"Eccezionale !!!\" counted %r" % (tag, counts(page, title)))
    page.shot("fattori-eccezionale" + tag)
    page.click(page.item(title, text="azzera conteggio"))
    page.wait(lambda: counts(page, title) == ("0", "0"), 5, "%s: \"azzera conteggio\" left the count at %r"
              % (tag, counts(page, title)))
    close_box(page, title)
    report.append("Fattori climatici%s: \"cambia\", the message box's OK, \"Eccezionale !!!\" for %s by %ss,"
                  " \"azzera conteggio\"" % (tag, factor, {"touch": "tap", "pen": "pen click"}.get(page.pointer, "click")))


def test_size(page, linux_dir, report, width, height, ratio, pointer, unscaled):
    """A fresh start on a page of the given size, played with one pointer."""
    tag = "-%dx%d-dpr%d-%s" % (width, height, ratio, pointer)
    page.pointer = pointer
    page.viewport(width, height, ratio)
    page.open()
    scale = page.state()["scale"]
    if abs(scale - fit(width, height)) > 0.001:
        fail("%s: the program took scale %.4f, not %.4f" % (tag, scale, fit(width, height)))
    test_menu(page, linux_dir, report, (width, height), tag)
    test_activities(page, report, (width, height), tag, unscaled)
    test_fattori_buttons(page, report, tag)
    test_pot(page, report, tag)


def turn(page, width, height, ratio):
    """Turns or resizes the page; the program takes the new fit where it stands."""
    page.viewport(width, height, ratio)
    return page.wait(lambda: (lambda st: st if st and abs(st["scale"] - fit(width, height)) < 0.001 else None)(
        page.state()), 10, "at %d x %d the program did not take scale %.4f" % (width, height, fit(width, height)))


def test_turn(page, report):
    """A phone turned in the middle of a question: nothing is lost. The count, the factor on show
    and the box marked stay, and the program plays on at the new scale; then a large board."""
    title = "Fattori Climatici"
    page.pointer = "touch"
    page.viewport(844, 390, 3)
    page.open()
    page.click(page.item("NIMBRA", text="Fattori climatici"))
    page.wait(lambda: page.window(title), 10, "\"Fattori climatici\" did not open")
    time.sleep(0.5)
    play_fattori(page, "pointer")
    page.click(page.item(title, text="cambia"))
    factor = next(words(i["text"]) for i in page.window(title)["items"]
                  if i["shown"] and i["name"].startswith("LBLProblema("))
    wrong = next(i for i in page.window(title)["items"] if i["shown"] and i["name"].startswith("Label3(")
                 and words(i["text"]) != RIGHT_BOX[factor])
    page.click(wrong)
    mark = "Label9(" + wrong["name"][len("Label3("):]
    if not page.item(title, mark, shown=False)["shown"]:
        fail("a tap on a box did not mark it")
    before = counts(page, title)
    for width, height, ratio in [(390, 844, 3), (1920, 1080, 1), (844, 390, 1)]:
        state = turn(page, width, height, ratio)
        time.sleep(0.5)
        shown = [w["title"] for w in state["windows"]]
        now = next(words(i["text"]) for i in page.window(title)["items"]
                   if i["shown"] and i["name"].startswith("LBLProblema("))
        if title not in shown or counts(page, title) != before or now != factor \
                or not page.item(title, mark, shown=False)["shown"]:
            fail("turned to %d x %d, the program lost the question: windows %r, count %r (was %r), factor %r (was %r)"
                 % (width, height, shown, counts(page, title), before, now, factor))
        # The window stays wholly on the page, its bottom buttons included, wherever it was.
        w, s = page.window(title), state["scale"]
        if w["x"] * s < -1 or w["y"] * s < -1 or (w["x"] + w["w"]) * s > width + 1 \
                or (w["y"] + w["h"]) * s > height + 1:
            fail("turned to %d x %d, the activity window lies off the page: %d, %d, %d x %d at %.4f"
                 % (width, height, w["x"], w["y"], w["w"], w["h"], s))
        m = page.menu()
        if m["w"] * state["scale"] < width - 2 or m["h"] * state["scale"] < height - 2:
            fail("at %d x %d the menu does not cover the page (%d x %d at %.4f)" % (width, height, m["w"], m["h"],
                                                                                  state["scale"]))
        page.shot("turned-%dx%d-dpr%d" % (width, height, ratio))
    # Played on: the wrong box marked before the turns is judged wrong.
    page.click(page.item(title, text="Controlla"))
    page.wait(lambda: counts(page, title) == (before[0], str(int(before[1]) + 1)), 5,
              "after the turns \"Controlla\" did not count the wrong answer (%r)" % (counts(page, title),))
    report.append("turned mid-question from 844 x 390 to 390 x 844 (ratio 3), 1920 x 1080 and 844 x 390: the"
                  " program kept its question (%s), the marked box and the count %r, took each new scale and"
                  " judged the answer afterwards" % (factor, before))
    page.pointer = "mouse"


def wait_menu_pixels(page, linux_dir, name, seconds=60):
    """The page's menu looks like the Linux one (pixels only: the shipped page has no hook)."""
    deadline = time.monotonic() + seconds
    while True:
        difference, tile = menu_difference(page.shot(name), linux_menu(linux_dir, 1))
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


def test_offline(page, linux_dir, report):
    page.viewport(*PAGE)
    test_loading(page, report)
    page.driver.get(page.url)
    d = wait_menu_pixels(page, linux_dir, "shipped-menu")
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
    d = wait_menu_pixels(page, linux_dir, "shipped-menu-offline")
    report.append("offline: with the network cut and the server gone, a reload shows the menu again (RMSE %.3f)" % d)
    check_console(page, report)


def no_console_errors(page, what="errors in the browser console"):
    errors = page.errors()
    if errors:
        fail(what + ":\n" + "\n".join("  " + m for m in errors[:10]))


def check_console(page, report):
    no_console_errors(page)
    report.append("console: no errors (%d other lines)" % len(page.logs()))


def play(page, linux_dir, report):
    unscaled = {}
    test_menu(page, linux_dir, report)
    test_activities(page, report, unscaled=unscaled)
    test_fattori(page, report)
    test_pot(page, report)
    for width, height, ratio, pointer in SIZES:
        test_size(page, linux_dir, report, width, height, ratio, pointer, unscaled)
    test_turn(page, report)
    test_queued_wait(page, report)
    check_console(page, report)
    test_suspend_trap(page, report)  # last: its trap ends the program


# Only the functions that can lie under a suspended exec() are built to suspend in the page;
# the test page fails loudly on any other caught on such a stack, and every browser test relies
# on that. A queued call (as a screen reader's action is) may wait; a function off the list may not.
def test_queued_wait(page, report):
    page.driver.execute_script("qtLoader.module().nimbraTestQueuedWait()")
    page.wait(lambda: page.driver.execute_script("return qtLoader.module().nimbraQueuedWaitDone === true"),
              10, "a queued call that waited in exec() never came back")
    report.append("suspending: a queued call waited in exec() and came back")


def test_suspend_trap(page, report):
    try:
        page.driver.execute_script("qtLoader.module().nimbraTestUnlistedWait()")
        outcome = "it returned"
    except WebDriverException as e:
        outcome = e.msg or str(e)
    if "unreachable" not in outcome:
        fail("waiting in a function not built to suspend did not trap (%s): the test page's guard is off"
             % outcome[:200])
    report.append("suspending: a wait under a function not built for it trapped at once (%s)"
                  % outcome.splitlines()[0][:80])


def main(report):
    shipped, testing, linux_dir, out = sys.argv[1:5]
    play(report.open(testing, out), linux_dir, report)
    test_offline(report.open(shipped, out, start=False), linux_dir, report)


if __name__ == "__main__":
    if sys.argv[1:] == ["--scales"]:
        print(" ".join(linux_scales()))
        sys.exit(0)
    sys.exit(run(main))
