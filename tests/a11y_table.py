#!/usr/bin/python3
"""What a screen reader must find in each window, whatever the random draw shows: one table
for the desktop (AT-SPI, tests/xvfb_atspi.sh) and the page (Chromium's accessibility tree,
tests/web_a11y.py).

Each row is (desktop role, name, checked, page role): checked is False for a box that starts
unmarked and None for anything that cannot be marked. The page role is the ARIA one
Chromium reports; it differs from the desktop's only where a page has no such thing: a text
or a picture that can be acted on (a pot place, a card) is a button there, and the status
line and the counters are status regions.

    a11y_table.py atspi TREE-FILE WINDOW-TITLE
checks a tree printed by tests/atspi_tree.py against the window's rows; failures go to stderr
with exit status 1.
"""
import sys

from fattori_key import RIGHT_BOX  # noqa: E402 (beside this script)

# Desktop role -> the page's, where nothing else is said.
PAGE_ROLE = {"push button": "button", "check box": "checkbox", "radio button": "radio", "label": "StaticText",
             "image": "image"}

BUTTONS = [("push button", n, None, None) for n in ("Controlla", "cambia", "azzera conteggio")]
COUNTERS = [("label", "Corretti", None, None), ("label", "Errati", None, None)]
PENCIL = [("image", "una matita colorata", None, None)]
# The ingredient cards of the pot, the seven right ones first.
RIGHT_INGREDIENTS = ["Altitudine", "Latitudine", "Vicinanza al mare", "Distanza dal mare", "Catene montuose",
                     "Esposizione al sole", "Copertura vegetale"]
WRONG_INGREDIENTS = ["Vulcani", "Presenza di animali", "Vie di comunicazione", "Vicinanza ai fiumi", "Longitudine"]

WINDOWS = {
    "NIMBRA": [("push button", n, None, None) for n in ("In viaggio", "Fattori climatici", "Gli ingredienti del clima")]
    + [("label", "NIMBRA", None, None), ("label", "Versione 2002.1.1", None, None)] + PENCIL,
    "In Viaggio": BUTTONS + COUNTERS + PENCIL + [("label", "In viaggio", None, None)],
    "Fattori Climatici": BUTTONS + COUNTERS + PENCIL
    + [("label", "Clicca sul fattore climatico giusto", None, None)]
    + [("radio button", effect, False, None) for effect in sorted(set(RIGHT_BOX.values()))],
    "Gli ingredienti del clima": BUTTONS + COUNTERS + PENCIL + [("image", "il pentolone sul fuoco", None, None)]
    + [("label", "posto %d" % k, None, "button") for k in range(1, 8)]
    + [("image", n, None, "button") for n in RIGHT_INGREDIENTS + WRONG_INGREDIENTS]
    + [("label", n, None, None) for n in RIGHT_INGREDIENTS + WRONG_INGREDIENTS],
}


def page_role(row):
    return row[3] or PAGE_ROLE[row[0]]


def check_atspi(lines, title):
    """The rows missing from the AT-SPI tree of the window `title` (atspi_tree.py's lines)."""
    inside, found = False, set()
    for line in lines:
        depth, role, name, shown, checked = (line.rstrip("\n").split("\t") + [""])[:5]
        if depth == "1":
            inside = name == title
        elif inside and depth == "2" and shown == "showing":
            found.add((role, name, None if not checked else checked == "checked"))
    return [row for row in WINDOWS[title] if (row[0], row[1], row[2]) not in found]


def main():
    if sys.argv[1] != "atspi":
        print("unknown command %r" % sys.argv[1], file=sys.stderr)
        return 2
    with open(sys.argv[2], encoding="utf-8") as f:
        missing = check_atspi(f.readlines(), sys.argv[3])
    for role, name, _, _ in missing:
        print("%s: no %s %r showing" % (sys.argv[3], role, name), file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
