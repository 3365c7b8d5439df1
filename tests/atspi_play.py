#!/usr/bin/python3
"""Reads and plays the running Nimbra through AT-SPI, as a screen reader or a switch device
does (the program must be on the accessibility bus of the session).

    atspi_play.py right-box   the caption of the effect box that answers the factor on show
                              in "Fattori Climatici"
    atspi_play.py fattori     plays "Fattori Climatici" with accessible actions alone: the
                              right box, then "Controlla"; prints the status line
    atspi_play.py pot-key X Y Tab (sent by xdotool) to the first ingredient card of "Gli
                              ingredienti del clima", Space on it; prints the card's ingredient
                              and then the name of the first pot place (at X, Y in the window),
                              "posto 1: " and the ingredient it holds
    atspi_play.py press WINDOW ROLE NAME   triggers the object's first action
Failures go to stderr with exit status 1.
"""
import subprocess
import sys
import time

import pyatspi

from fattori_key import RIGHT_BOX  # noqa: E402 (beside this script)
STATUS_START = "Clicca sulla risposta giusta"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def poll(what, seconds=5.0):
    """What what() returns first that is not None, or None after the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = what()
        except Exception:  # an object that went away or is not there yet
            value = None
        if value is not None or time.monotonic() >= deadline:
            return value
        time.sleep(0.05)


def frame(title):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for k in range(desktop.childCount):
            app = desktop.getChildAtIndex(k)
            if app is None or app.name != "Nimbra":
                continue
            for i in range(app.childCount):
                win = app.getChildAtIndex(i)
                if win is not None and win.name == title:
                    return win
        return None
    found = poll(find, 20)
    if found is None:
        fail("no window %r on the accessibility bus" % title)
    return found


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(win, role, name=None, only_showing=True):
    for c in children(win):
        if c.getRoleName() == role and (name is None or c.name == name) and (showing(c) or not only_showing):
            return c
    return None


def right_box(win):
    for c in children(win):
        if c.getRoleName() == "label" and showing(c) and c.name in RIGHT_BOX:
            return RIGHT_BOX[c.name]
    fail("no climate factor on show in %r" % win.name)


def status_line(win):
    for c in children(win):
        if c.getRoleName() == "label" and c.name.startswith(STATUS_START):
            return c
    fail("no status line starting %r" % STATUS_START)


def press(node):
    action = node.queryAction()
    if action.nActions < 1:
        fail("%s %r has no action" % (node.getRoleName(), node.name))
    action.doAction(0)


def fattori():
    win = frame("Fattori Climatici")
    status = status_line(win)
    name = right_box(win)
    box = find(win, "radio button", name)
    if box is None:
        fail("no radio button %r" % name)
    if box.getState().contains(pyatspi.STATE_CHECKED):
        fail("%r is checked before anything was done" % name)
    press(box)
    if poll(lambda: True if box.getState().contains(pyatspi.STATE_CHECKED) else None) is None:
        fail("%r not checked after its action" % name)
    controlla = find(win, "push button", "Controlla")
    if controlla is None:
        fail("no push button 'Controlla'")
    press(controlla)
    said = poll(lambda: status.name if not status.name.startswith(STATUS_START) else None)
    print(said if said is not None else status.name)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def focused(win):
    for c in children(win):
        if c.getState().contains(pyatspi.STATE_FOCUSED):
            return c
    return None


def ingredient_of(win, card):
    """The name card beside a picture card: the nearest label to its right on its row."""
    box = extents(card)
    best = None
    for c in children(win):
        if c.getRoleName() != "label" or not showing(c) or not c.name:
            continue
        e = extents(c)
        middle = e.y + e.height // 2
        if e.x >= box.x + box.width - 2 and box.y <= middle <= box.y + box.height:
            if best is None or e.x < best[0]:
                best = (e.x, c.name)
    if best is None:
        fail("no name card beside %r" % card.name)
    return best[1]


def pot_key(place0):
    win = frame("Gli ingredienti del clima")
    card = None
    for _ in range(20):
        before = focused(win)
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        now = poll(lambda: (lambda f: f if f is not None and f != before else None)(focused(win)), 2)
        if now is None:
            fail("Tab moved the focus nowhere (still on %r)" % (before.name if before else None))
        if now.getRoleName() == "image":
            card = now
            break
    if card is None:
        fail("twenty Tabs and no ingredient card took the focus")
    ingredient = ingredient_of(win, card)
    # The first pot place: the label whose top-left corner lies where the window puts it.
    origin = extents(win)
    x0, y0 = origin.x + place0[0], origin.y + place0[1]
    place = None
    for c in children(win):
        if c.getRoleName() == "label":
            e = extents(c)
            if abs(e.x - x0) <= 2 and abs(e.y - y0) <= 2:
                place = c
    if place is None:
        fail("no label at the first pot place (%d, %d in the window)" % place0)
    # An empty place is named by its number alone; a filled one adds its ingredient.
    empty = "posto 1"
    if place.name != empty:
        fail("the first pot place is named %r before any key, not %r" % (place.name, empty))
    subprocess.run(["xdotool", "key", "space"], check=True)
    got = poll(lambda: place.name if place.name != empty else None)
    print("%s\t%s" % (ingredient, got or ""))


def main():
    command = sys.argv[1]
    if command == "right-box":
        print(right_box(frame("Fattori Climatici")))
    elif command == "fattori":
        fattori()
    elif command == "pot-key":
        pot_key((int(sys.argv[2]), int(sys.argv[3])))
    elif command == "press":
        win = frame(sys.argv[2])
        node = find(win, sys.argv[3], sys.argv[4])
        if node is None:
            fail("no %s %r in %r" % (sys.argv[3], sys.argv[4], sys.argv[2]))
        press(node)
    else:
        fail("unknown command %r" % command)
    return 0


if __name__ == "__main__":
    sys.exit(main())
