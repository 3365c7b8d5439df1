#!/usr/bin/python3
"""Random input in the page, from a fixed seed, in headless Chromium (tests/web_chromium.sh
runs it): clicks, double clicks, mouse drags, taps, double taps, touch drags and keys on the
canvas, aimed at controls or anywhere, with message boxes and several windows open. After every
event the page must answer a probe within a few seconds: a message box the event brought up is
answered as a child would (Return, Escape, a tap), and a program that still does not answer is
stuck in a suspended exec(). The probe also runs the program's own rules (nimbraTestChecks in a
test build). At the end the browser console must hold no error.

    web_monkey.py PAGE-DIR OUT-DIR [--events N] [--seed S]

A failure prints the seed, the event and the events before it; --seed S repeats the run.
"""
import argparse
import os
import random
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from web_chromium import PAGE, Failure, fail, no_console_errors, run  # noqa: E402

SEED = 20261215
KEYS = {  # name: (key, code, virtual key code, text, modifiers)
    "Tab": ("Tab", "Tab", 9, "", 0), "Shift+Tab": ("Tab", "Tab", 9, "", 8),
    "Space": (" ", "Space", 32, " ", 0), "Return": ("Enter", "Enter", 13, "\r", 0),
    "Escape": ("Escape", "Escape", 27, "", 0), "Delete": ("Delete", "Delete", 46, "", 0),
    "Up": ("ArrowUp", "ArrowUp", 38, "", 0), "Down": ("ArrowDown", "ArrowDown", 40, "", 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, "", 0), "Right": ("ArrowRight", "ArrowRight", 39, "", 0),
    "a": ("a", "KeyA", 65, "a", 0),
}


class Monkey:
    def __init__(self, page, rng):
        self.page, self.rng = page, rng
        self.state = None
        self.stats = {"events": 0, "boxes": 0, "most windows": 1, "probe ms": 0.0, "suspended probes": 0}

    # --- Input --------------------------------------------------------------------------------
    @staticmethod
    def inside(x, y):
        """A point on the page: a window dragged partly off it keeps controls out of reach,
        as a finger or a mouse would find them (DevTools sends input beyond it elsewhere)."""
        return min(max(x, 0), PAGE[0] - 1), min(max(y, 0), PAGE[1] - 1)

    def mouse(self, kind, x, y, buttons=0, count=1):
        x, y = self.inside(x, y)
        self.page.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "clickCount": count,
                                                   "button": "left" if kind != "mouseMoved" or buttons else "none",
                                                   "buttons": buttons})

    def touch(self, kind, x=None, y=None):
        if kind != "touchEnd":
            x, y = self.inside(x, y)
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.page.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def key(self, name):
        key, code, vk, text, modifiers = KEYS[name]
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": vk,
                "nativeVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.page.cdp("Input.dispatchKeyEvent", down)
        self.page.cdp("Input.dispatchKeyEvent", {**down, "type": "keyUp", "text": ""})

    # --- Where -------------------------------------------------------------------------------
    def scale(self):
        return self.state["scale"] if self.state else 1.0

    def anywhere(self):
        return self.rng.uniform(0, PAGE[0]), self.rng.uniform(0, PAGE[1])

    def somewhere(self, names=None):
        """A point in a shown control (of the names given, if any), or anywhere on the page."""
        items = []
        if self.state:
            for w in self.state["windows"]:
                items += [i for i in w.get("items", []) if i["shown"] and i["w"] > 0 and i["h"] > 0
                          and (names is None or any(i["name"].startswith(n) for n in names))]
        if not items or (names is None and self.rng.random() < 0.25):
            return self.anywhere()
        i = self.rng.choice(items)
        s = self.scale()
        return self.inside((i["x"] + self.rng.uniform(0.2, 0.8) * i["w"]) * s,
                           (i["y"] + self.rng.uniform(0.2, 0.8) * i["h"]) * s)

    def title_bar(self, close_box=False):
        windows = [w for w in (self.state or {}).get("windows", []) if w["title"] != "NIMBRA" and "frame" in w]
        if not windows:
            return self.anywhere()
        f = self.rng.choice(windows)["frame"]
        s = self.scale()
        if close_box:
            return self.inside((f["x"] + f["w"] - 13) * s, (f["y"] + 13) * s)
        return self.inside((f["x"] + self.rng.uniform(20, f["w"] - 40)) * s, (f["y"] + 12) * s)

    # --- Events ------------------------------------------------------------------------------
    def event(self):
        r = self.rng.random()
        if r < 0.30:
            x, y = self.somewhere()
            self.mouse("mouseMoved", x, y)
            self.mouse("mousePressed", x, y, 1)
            self.mouse("mouseReleased", x, y, 0)
            return "click (%d, %d)" % (x, y)
        if r < 0.37:
            x, y = self.somewhere(["picOption", "LblIngr", "Label", "Image"])
            self.mouse("mouseMoved", x, y)
            self.mouse("mousePressed", x, y, 1, 1)
            self.mouse("mouseReleased", x, y, 0, 1)
            self.mouse("mousePressed", x, y, 1, 2)
            self.mouse("mouseReleased", x, y, 0, 2)
            return "double click (%d, %d)" % (x, y)
        if r < 0.47:
            x0, y0 = self.somewhere(["picOption"]) if self.rng.random() < 0.7 else self.title_bar()
            x1, y1 = self.somewhere(["Image2", "LblIngr"]) if self.rng.random() < 0.6 else self.anywhere()
            self.mouse("mouseMoved", x0, y0)
            self.mouse("mousePressed", x0, y0, 1)
            time.sleep(0.05)
            for k in range(1, 7):
                self.mouse("mouseMoved", x0 + (x1 - x0) * k / 6, y0 + (y1 - y0) * k / 6, 1)
                time.sleep(0.02)
            self.mouse("mouseReleased", x1, y1, 0)
            return "mouse drag (%d, %d) -> (%d, %d)" % (x0, y0, x1, y1)
        if r < 0.58:
            x, y = self.somewhere()
            self.touch("touchStart", x, y)
            self.touch("touchEnd")
            return "tap (%d, %d)" % (x, y)
        if r < 0.63:
            x, y = self.somewhere(["picOption", "LblIngr"])
            self.touch("touchStart", x, y)
            self.touch("touchEnd")
            time.sleep(0.08)
            self.touch("touchStart", x, y)
            self.touch("touchEnd")
            return "double tap (%d, %d)" % (x, y)
        if r < 0.70:
            x0, y0 = self.somewhere(["picOption"])
            x1, y1 = self.somewhere(["Image2", "LblIngr"]) if self.rng.random() < 0.6 else self.anywhere()
            self.touch("touchStart", x0, y0)
            time.sleep(0.05)
            for k in range(1, 7):
                self.touch("touchMove", x0 + (x1 - x0) * k / 6, y0 + (y1 - y0) * k / 6)
                time.sleep(0.02)
            self.touch("touchEnd")
            return "touch drag (%d, %d) -> (%d, %d)" % (x0, y0, x1, y1)
        if r < 0.88:
            name = self.rng.choice(list(KEYS))
            self.key(name)
            return "key %s" % name
        if r < 0.96:
            x, y = self.somewhere(["AniPushButton1("])  # the menu's buttons: open an activity
            self.mouse("mouseMoved", x, y)
            self.mouse("mousePressed", x, y, 1)
            self.mouse("mouseReleased", x, y, 0)
            return "menu button (%d, %d)" % (x, y)
        x, y = self.title_bar(close_box=True)
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, 1)
        self.mouse("mouseReleased", x, y, 0)
        return "close box (%d, %d)" % (x, y)

    # --- The probe -----------------------------------------------------------------------------
    def probe(self, seconds):
        """The program's state and its rules, or None when it does not answer within seconds."""
        deadline = time.monotonic() + seconds
        while True:
            start = time.monotonic()
            try:
                # Never into a program suspended in exec() (Qt's wake-up waits, or Asyncify
                # holds a suspended call): a call from outside the program there is no event
                # a child can send; embind would hand back a promise and take over the
                # suspended call's completion.
                answer = self.page.driver.execute_script(
                    "try { const m = qtLoader.module(); if (!m || !m.nimbraTestState) return null;"
                    " if (m.qtAsyncifyWakeUp !== undefined || (m.nimbraAsyncify && m.nimbraAsyncify.currData))"
                    " return 'suspended';"
                    " return [m.nimbraTestState(), m.nimbraTestChecks()]; } catch (e) { return null; }")
            except Exception:  # suspended: the script timed out
                answer = None
            if answer == "suspended":
                self.stats["suspended probes"] += 1
                answer = None
            elif answer is not None and not (isinstance(answer, list) and len(answer) == 2
                                             and all(isinstance(a, str) for a in answer)):
                fail("the probe's answer is not the state and the checks: %.300r" % (answer,))
            if answer:
                self.stats["probe ms"] += 1000 * (time.monotonic() - start)
                return answer
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)

    def settle(self):
        """After an event: the page answers, at worst once its message box is answered."""
        import json
        answer = self.probe(2)
        tries = [("key", "Return"), ("key", "Escape"), ("tap", None), ("key", "Return")]
        for how, what in tries:
            if answer:
                break
            self.stats["boxes"] += 1
            if how == "key":
                self.key(what)
            else:  # the OK of a box centred on the page, as a finger finds it
                s = self.scale()
                self.touch("touchStart", (PAGE[0] / 2 + 120) * s, (PAGE[1] / 2 + 40) * s)
                self.touch("touchEnd")
            answer = self.probe(3)
        if not answer:
            url = self.page.driver.current_url
            if not url.startswith(self.page.url):
                fail("the page went away to %s" % url)
            no_console_errors(self.page, "the page stopped answering, with errors in the browser console")
            fail("the page stopped answering: a suspended exec() that nothing ends")
        self.state = json.loads(answer[0])
        self.stats["most windows"] = max(self.stats["most windows"], len(self.state["windows"]))
        if answer[1]:
            fail("the program's own check failed: " + answer[1])


def main(report):
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("out")
    parser.add_argument("--events", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=SEED)
    args = parser.parse_args()

    page = report.open(args.page, args.out)
    done = []
    started = time.monotonic()
    try:
        if not page.driver.execute_script("const m = qtLoader.module(); return typeof m.nimbraTestChecks === 'function'"
                                          " && typeof m.nimbraAsyncify === 'object'"):
            fail("the test build has no nimbraTestChecks or shows no Asyncify state: its checks are not linked in")
        monkey = Monkey(page, random.Random(args.seed))
        monkey.settle()
        for n in range(args.events):
            done.append(monkey.event())
            time.sleep(0.03)
            monkey.settle()
            # The console after every event, so that a fault is pinned to the event that made it.
            no_console_errors(page)
            if n % 500 == 499:
                page.shot("monkey-%d" % (n + 1))
        no_console_errors(page)
        s = monkey.stats
        report.append("web random events: %d from seed %d in %.0f s kept every rule; %d message boxes answered,"
                      " up to %d windows on show at once, probe %.1f ms on average, %d probes found it suspended"
                      " in exec()" % (len(done), args.seed, time.monotonic() - started, s["boxes"],
                                      s["most windows"], s["probe ms"] / max(1, len(done)), s["suspended probes"]))
    except Failure as e:
        raise Failure("seed %d, event %d (%s): %s\nthe events before it:\n  %s\nrepeat with: tests/web_monkey.py"
                      " %s %s --seed %d --events %d"
                      % (args.seed, len(done) - 1, done[-1] if done else "-", e, "\n  ".join(done[-25:]),
                         args.page, args.out, args.seed, len(done))) from e


if __name__ == "__main__":
    sys.exit(run(main, "monkey-failure"))
