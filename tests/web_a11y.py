#!/usr/bin/python3
"""The page as a screen reader reads and plays it: Chromium's accessibility tree, read through
the DevTools protocol (Accessibility.getFullAXTree), holds a mirror of every window of the
program. Played here through the mirror alone: a DOM click() on an element (a screen reader's
default action), or the DOM focus put on it and a key, never a pointer on the canvas.

    web_a11y.py PAGE-DIR OUT-DIR

PAGE-DIR is the test build (build/web-test), whose read-only state hook tells where the
program draws each control and where its keyboard focus is. Failures go to stderr with exit
status 1; the accessibility trees and screenshots stay in OUT-DIR.
"""
import os
import sys
import time

from a11y_table import RIGHT_INGREDIENTS, WINDOWS, page_role  # noqa: E402 (beside this script)
from fattori_key import RIGHT_BOX  # noqa: E402
from web_chromium import Page, close_box, fail, no_console_errors, run, turn, words  # noqa: E402

MENU = "NIMBRA"
FATTORI = "Fattori Climatici"
POT = "Gli ingredienti del clima"
# A button that can be chosen (a card) carries a pressed state, which makes it a toggle button.
BUTTON_ROLES = ("button", "toggleButton", "ToggleButton")
# The mirror lies over the control as drawn: within this many CSS pixels on each side.
PLACE_TOLERANCE = 1.5


class Tree:
    """One reading of Chromium's accessibility tree."""

    def __init__(self, nodes):
        self.nodes = {n["nodeId"]: n for n in nodes}

    @staticmethod
    def role(n):
        return n.get("role", {}).get("value", "")

    @staticmethod
    def name(n):
        return words(n.get("name", {}).get("value", ""))

    @staticmethod
    def prop(n, key):
        for p in n.get("properties", []):
            if p["name"] == key:
                return p["value"].get("value")
        return None

    def shown(self, n):
        return not n.get("ignored")

    def below(self, n):
        """The shown nodes below n, in reading order."""
        out = []
        for c in n.get("childIds", []):
            child = self.nodes.get(c)
            if child is None:
                continue
            if self.shown(child):
                out.append(child)
            out += self.below(child)
        return out

    def dialogs(self):
        return [n for n in self.nodes.values() if self.shown(n) and self.role(n) in ("dialog", "alertdialog")]

    def dialog(self, title):
        return next((n for n in self.dialogs() if self.name(n) == title), None)

    def controls(self, title):
        d = self.dialog(title)
        if d is None:
            return []
        # The text of a plain text is its StaticText; the InlineTextBoxes below repeat it.
        return [n for n in self.below(d) if self.role(n) not in ("InlineTextBox", "generic", "none")]

    def find(self, title, role, name):
        roles = BUTTON_ROLES if role == "button" else (role,)
        return next((n for n in self.controls(title) if self.role(n) in roles and self.name(n) == name), None)

    def focused(self):
        # The document reports itself focused along with the element that has the focus.
        return next((n for n in self.nodes.values() if self.shown(n) and self.prop(n, "focused")
                     and self.role(n) != "RootWebArea"), None)

    def live(self, politeness):
        region = next((n for n in self.nodes.values() if self.prop(n, "live") == politeness
                       and self.role(n) == "generic"), None)
        if region is None:
            return ""
        return " ".join(self.name(n) for n in self.below(region) if self.role(n) == "StaticText")


class Reader:
    """A screen reader's hands on the page: the tree, the default action, the focus, keys."""

    def __init__(self, page):
        self.page = page
        page.cdp("DOM.enable")
        page.cdp("Accessibility.enable")

    def tree(self):
        self.page.cdp("DOM.getDocument", {"depth": 0})
        return Tree(self.page.cdp("Accessibility.getFullAXTree")["nodes"])

    def wait(self, what, seconds, message):
        return self.page.wait(lambda: what(self.tree()), seconds, message)

    def node(self, title, role, name, seconds=10):
        return self.wait(lambda t: t.find(title, role, name), seconds, "no %s %r in the mirror of %r" % (role, name, title))

    def call(self, n, function):
        obj = self.page.cdp("DOM.resolveNode", {"backendNodeId": n["backendDOMNodeId"]})["object"]["objectId"]
        result = self.page.cdp("Runtime.callFunctionOn", {"objectId": obj, "functionDeclaration": function,
                                                           "returnByValue": True})
        return result.get("result", {}).get("value")

    def press(self, n):
        """The default action, as a screen reader runs it: a click on the element."""
        self.call(n, "function () { this.click(); }")
        time.sleep(0.2)

    def focus(self, n):
        self.page.cdp("DOM.focus", {"backendNodeId": n["backendDOMNodeId"]})
        time.sleep(0.2)

    def box(self, n):
        # A text's box is that of the element that holds it.
        return self.call(n, "function () { const e = this.nodeType === 3 ? this.parentElement : this;"
                            " const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; }")

    def key(self, name, shift=False):
        key, code, text = Page.KEYS[name]
        down = {"type": "keyDown", "key": key, "code": "Space" if name == "Space" else key,
                "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code, "modifiers": 8 if shift else 0}
        if text and not shift:
            down["text"] = text
        self.page.cdp("Input.dispatchKeyEvent", down)
        self.page.cdp("Input.dispatchKeyEvent", {**down, "type": "keyUp", "text": ""})
        time.sleep(0.2)

    def active_element(self):
        return self.page.driver.execute_script(
            "const a = document.activeElement; return a === document.body ? 'body' :"
            " (a.closest('#specchio') ? 'mirror' : a.id || a.tagName)")


def dump(tree, title, path):
    """The window's mirror as Chromium reports it, one control a line."""
    lines = []
    d = tree.dialog(title)
    lines.append("%s\t%s" % (Tree.role(d), Tree.name(d)))
    for n in tree.controls(title):
        extras = [k for k in ("checked", "pressed", "focusable", "focused", "disabled") if Tree.prop(n, k) not in (None, False, "false")]
        desc = n.get("description", {}).get("value")
        lines.append("  %s\t%s%s%s" % (Tree.role(n), Tree.name(n), "\t(" + desc + ")" if desc else "",
                                       "\t" + " ".join("%s=%s" % (k, Tree.prop(n, k)) for k in extras) if extras else ""))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def check_table(reader, title):
    """Every control the desktop's table lists is in the mirror, same name, role, checked state."""
    tree = reader.tree()
    controls = tree.controls(title)
    missing = []
    for row in WINDOWS[title]:
        role, checked = page_role(row), row[2]
        roles = BUTTON_ROLES if role == "button" else (role,)
        found = [n for n in controls if Tree.role(n) in roles and Tree.name(n) == row[1]]
        if checked is not None:
            found = [n for n in found if (Tree.prop(n, "checked") == "true") == checked]
        if not found:
            missing.append("%s %r%s" % (role, row[1], "" if checked is None else " checked=%s" % checked))
    if missing:
        fail("%s: the mirror lacks %s" % (title, "; ".join(missing)))
    return len(WINDOWS[title])


def check_places(reader, page, title, names):
    """Each named control's mirror lies where the program draws it, at the page's scale."""
    state = page.state()
    scale = state["scale"]
    window = next(w for w in state["windows"] if w["title"] == title)
    worst = 0.0
    for role, name in names:
        item = next((i for i in window["items"] if i["shown"] and words(i.get("text")) == name), None)
        if item is None:
            fail("the program shows no %r in %r" % (name, title))
        got = reader.box(reader.node(title, role, name))
        want = [item["x"] * scale, item["y"] * scale, item["w"] * scale, item["h"] * scale]
        off = max(abs(a - b) for a, b in zip(got, want))
        if off > PLACE_TOLERANCE:
            fail("%s %r: the mirror lies at %r, the control is drawn at %r (scale %.3f)" % (role, name, got, want, scale))
        worst = max(worst, off)
    return worst


def open_by_mirror(reader, title, caption):
    reader.press(reader.node(MENU, "button", caption))
    return reader.wait(lambda t: t.dialog(title), 10, "the mirrored %r did not open %r" % (caption, title))


def test_windows(page, reader, report, out):
    reader.wait(lambda t: t.dialog(MENU), 30, "no mirror of the menu")
    n = check_table(reader, MENU)
    off = check_places(reader, page, MENU, [("button", "In viaggio"), ("button", "Gli ingredienti del clima")])
    report.append("menu: a dialog %r with the %d controls of the table; placed within %.1f px" % (MENU, n, off))
    for caption, title in [("In viaggio", "In Viaggio"), ("Fattori climatici", FATTORI), (POT, POT)]:
        open_by_mirror(reader, title, caption)
        time.sleep(0.5)
        n = check_table(reader, title)
        off = check_places(reader, page, title, [("button", "Controlla"), ("StaticText", "Corretti")])
        dump(reader.tree(), title, os.path.join(out, "ax-%s.txt" % title.replace(" ", "-").lower()))
        # Closed with the x of its title bar: its mirror goes, the menu's stays.
        close_box(page, title)
        reader.wait(lambda t: t.dialog(title) is None, 5, "the mirror of %r stayed after it closed" % title)
        if reader.tree().find(MENU, "button", caption) is None:
            fail("the menu's mirror lost %r when %r closed" % (caption, title))
        report.append("%s: opened by the mirrored menu button; the %d controls of the table, placed within %.1f px;"
                      " closed, its mirror went and the menu's stayed" % (title, n, off))


def factor_on_show(reader):
    tree = reader.tree()
    return next((Tree.name(n) for n in tree.controls(FATTORI) if Tree.role(n) == "StaticText" and Tree.name(n) in RIGHT_BOX), None)


def verdict(reader, expected, message):
    reader.wait(lambda t: expected in t.live("polite"), 10, message + " (the live region says %r)" % reader.tree().live("polite"))


def test_fattori(page, reader, report):
    open_by_mirror(reader, FATTORI, "Fattori climatici")
    # A message box: "Controlla" with nothing marked.
    reader.press(reader.node(FATTORI, "button", "Controlla"))
    box = reader.wait(lambda t: next((d for d in t.dialogs() if Tree.role(d) == "alertdialog"), None), 10,
                      "no alertdialog after \"Controlla\" with nothing marked")
    said = reader.tree().live("assertive")
    if "Non hai messo il risultato !" not in said:
        fail("the message box's text is not in the assertive live region (%r)" % said)
    ok = reader.wait(lambda t: next((n for n in t.controls(Tree.name(box)) if Tree.role(n) == "button"
                                     and Tree.name(n) == "OK"), None), 5, "no mirrored OK in the message box")
    reader.press(ok)
    reader.wait(lambda t: not any(Tree.role(d) == "alertdialog" for d in t.dialogs()), 10,
                "the message box stayed after its mirrored OK")
    report.append("message box: an alertdialog %r saying \"Non hai messo il risultato !\" (assertive), answered"
                  " by its mirrored OK" % Tree.name(box))

    # By default actions alone.
    factor = factor_on_show(reader)
    if factor is None:
        fail("no climate factor in the mirror of %r" % FATTORI)
    radio = reader.node(FATTORI, "radio", RIGHT_BOX[factor])
    reader.press(radio)
    reader.wait(lambda t: Tree.prop(t.find(FATTORI, "radio", RIGHT_BOX[factor]) or {}, "checked") == "true", 5,
                "the right box is not checked after its default action")
    reader.press(reader.node(FATTORI, "button", "Controlla"))
    verdict(reader, "Eccezionale !!!", "no verdict after the mirrored \"Controlla\"")
    status = next((Tree.name(n) for n in reader.tree().controls(FATTORI) if Tree.role(n) == "status"
                   and "Eccezionale" in Tree.name(n)), None)
    if status != "Eccezionale !!!":
        fail("the mirrored status line says %r" % status)
    first = factor

    # By the focus and Space: the program's focus ring follows the DOM focus.
    reader.press(reader.node(FATTORI, "button", "cambia"))
    reader.wait(lambda t: factor_on_show(reader) not in (None, first), 5, "\"cambia\" brought no new factor")
    factor = factor_on_show(reader)
    box_name = RIGHT_BOX[factor]
    reader.focus(reader.node(FATTORI, "radio", box_name))
    page.wait(lambda: next((i for i in page.window(FATTORI)["items"] if i.get("focus")
                            and words(i.get("text")) == box_name), None), 5,
              "the DOM focus on %r did not move the program's focus there" % box_name)
    reader.key("Space")
    reader.wait(lambda t: Tree.prop(t.find(FATTORI, "radio", box_name) or {}, "checked") == "true", 5,
                "Space on the focused box did not check it")
    reader.focus(reader.node(FATTORI, "button", "Controlla"))
    reader.key("Space")
    verdict(reader, "Eccezionale !!!", "no verdict after Space on the focused \"Controlla\"")
    page.shot("a11y-fattori")
    report.append("Fattori climatici: \"Eccezionale !!!\" in the live region by default actions (%s) and by focus and"
                  " Space (%s), the program's focus following the page's" % (first, factor))
    return factor


def test_focus(page, reader, report):
    """Tab and Shift+Tab, typed wherever the DOM focus is: the program's focus moves and the
    page's follows onto the same control, never to the page's body."""
    seen = []
    for shift in [False] * 12 + [True] * 4:
        before = page.wait(lambda: next((i for i in page.window(FATTORI)["items"] if i.get("focus")), None), 5,
                           "the program has no focus in %r" % FATTORI)
        reader.key("Tab", shift)

        def together():
            item = next((i for i in page.window(FATTORI)["items"] if i.get("focus")), None)
            node = reader.tree().focused()
            if item is None or node is None or item["name"] == before["name"]:
                return None
            return (item, node) if Tree.name(node) == words(item.get("text")) else None
        item, node = page.wait(together, 5, "after %sTab the program's focus and the page's are not on one control"
                               % ("Shift+" if shift else ""))
        if reader.active_element() != "mirror":
            fail("after Tab the page's focus is on %s" % reader.active_element())
        seen.append(Tree.name(node))
    report.append("focus: %d Tabs and 4 Shift+Tabs, the program's focus ring and the DOM focus together each time"
                  " (%s ...)" % (12, ", ".join(seen[:5])))


def test_pot(page, reader, report):
    open_by_mirror(reader, POT, POT)
    for k, name in enumerate(RIGHT_INGREDIENTS, 1):
        reader.press(reader.node(POT, "button", name))
        reader.wait(lambda t: t.find(POT, "button", "posto %d: %s" % (k, name)), 5,
                    "the card %r's default action did not fill place %d" % (name, k))
    # A place emptied by its own action, then filled again.
    reader.press(reader.node(POT, "button", "posto 7: %s" % RIGHT_INGREDIENTS[6]))
    reader.wait(lambda t: t.find(POT, "button", "posto 7"), 5, "place 7's default action did not empty it")
    reader.press(reader.node(POT, "button", RIGHT_INGREDIENTS[6]))
    reader.wait(lambda t: t.find(POT, "button", "posto 7: %s" % RIGHT_INGREDIENTS[6]), 5, "place 7 was not filled again")
    reader.press(reader.node(POT, "button", "Controlla"))
    verdict(reader, "Eccezionale!!!", "the pot of seven right ingredients was not judged")
    page.shot("a11y-pot")
    report.append("pot: seven cards put in by their default actions, place 7 emptied by its own and filled again,"
                  " the pot judged \"Eccezionale!!!\" in the live region")
    close_box(page, POT)


def test_scale(page, reader, report):
    """The page turned or resized while a window is open: the program takes the new fit where
    it stands, and the mirror follows it over the menu and the open window alike (the moves and
    resizes of the refit reach the mirror as the windows' own)."""
    open_by_mirror(reader, FATTORI, "Fattori climatici")
    for width, height in [(390, 844), (1920, 1080)]:
        scale = turn(page, width, height, 1)["scale"]
        time.sleep(0.5)
        off = max(check_places(reader, page, MENU, [("button", "In viaggio"), ("StaticText", "NIMBRA")]),
                  check_places(reader, page, FATTORI, [("button", "Controlla"), ("StaticText", "Corretti")]))
        page.shot("a11y-turned-%dx%d" % (width, height))
        report.append("turned to %d x %d with %r open, scale %.3f: the mirror within %.1f px of the controls"
                      % (width, height, FATTORI, scale, off))
    close_box(page, FATTORI)
    reader.wait(lambda t: t.dialog(FATTORI) is None, 5, "the mirror of %r stayed after it closed" % FATTORI)


def main(report):
    folder, out = sys.argv[1:3]
    page = report.open(folder, out)
    reader = Reader(page)
    report.append("Qt's accessibility active before the mirror turned it on: %s"
                  % page.state().get("accessibilityActiveBefore"))
    test_windows(page, reader, report, out)
    test_fattori(page, reader, report)
    test_focus(page, reader, report)
    close_box(page, FATTORI)
    test_pot(page, reader, report)
    test_scale(page, reader, report)
    no_console_errors(page)


if __name__ == "__main__":
    sys.exit(run(main, "a11y-failure"))
