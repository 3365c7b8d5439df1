#!/usr/bin/python3
"""Prints what a screen reader sees of the running Nimbra through AT-SPI: one line per
object, "depth<TAB>role<TAB>name<TAB>showing|hidden<TAB>checked|unchecked|", for every window
of the program (the last column is empty for what cannot be marked).

    atspi_tree.py [WINDOWS]   waits until the program has that many windows (1)"""
import sys
import time

import pyatspi


def walk(node, depth, out):
    try:
        role, name = node.getRoleName(), node.name or ""
        states = node.getState()
        showing = states.contains(pyatspi.STATE_SHOWING)
        # Qt does not pass on that a box can be marked: its role says so.
        checkable = states.contains(pyatspi.STATE_CHECKABLE) or role in ("check box", "radio button")
        checked = "" if not checkable else (
            "checked" if states.contains(pyatspi.STATE_CHECKED) else "unchecked")
        count = node.childCount
    except Exception:  # an object that went away while we looked
        return
    out.append("%d\t%s\t%s\t%s\t%s" % (depth, role, name.replace("\n", " "), "showing" if showing else "hidden",
                                         checked))
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.time() + 20
    while time.time() < deadline:
        apps = [desktop.getChildAtIndex(k) for k in range(desktop.childCount)]
        apps = [a for a in apps if a is not None and a.name == "Nimbra"]
        if apps and apps[0].childCount >= int(sys.argv[1] if len(sys.argv) > 1 else 1):
            out = []
            walk(apps[0], 0, out)
            print("\n".join(out))
            return 0
        time.sleep(0.2)
    print("no Nimbra application on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
