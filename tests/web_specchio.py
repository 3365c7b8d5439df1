#!/usr/bin/python3
"""The page's half of the screen-reader mirror (packaging/web/specchio.js) in headless
Chromium, with a stand-in for the program at the seam where the program calls the script
(nimbraSpecchio.finestra, fuoco, annuncia, chiudi) and the script calls the program
(nimbraSpecchioAzione, nimbraSpecchioFuoco, keys dispatched to the canvas). What a screen
reader gets is read from Chromium's accessibility tree.

    web_specchio.py [OUT-DIR]
Failures go to stderr with exit status 1, a screenshot to OUT-DIR (a folder of its own by default).
"""
import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from web_chromium import fail, run  # noqa: E402 (beside this script)

PAGE = """<!doctype html><html lang="it"><head><meta charset="utf-8"><title>Nimbra</title></head><body>
<canvas id="qtcanvas" tabindex="0" style="display:block; width:723px; height:528px"></canvas>
<script src="specchio.js"></script>
<script>
// The program's side, recorded.
window.ricevuti = [];
window.qtLoader = { module: () => ({ nimbraSpecchioAzione: id => ricevuti.push(["azione", id]),
                                     nimbraSpecchioFuoco: id => ricevuti.push(["fuoco", id]) }) };
document.getElementById("qtcanvas").addEventListener("keydown", e => {
  ricevuti.push(["tasto", e.key, e.code, e.shiftKey]);
  e.preventDefault();  // the program takes every key, as Qt does
});
</script></body></html>"""

BIG = 2147483676  # ids are Qt's, above 2^31


def window(checked=False, with_hidden=True):
    nodes = [
        {"id": BIG + 1, "ruolo": "button", "nome": "Controlla", "x": 30, "y": 420, "w": 100, "h": 30, "focus": True, "azione": True},
        {"id": BIG + 2, "ruolo": "radio", "nome": "Aumenta la temperatura", "x": 200, "y": 100, "w": 220, "h": 24,
         "spuntato": checked, "focus": True, "azione": True},
        {"id": BIG + 3, "ruolo": "", "nome": "Corretti", "x": 500, "y": 20, "w": 80, "h": 20},
        {"id": BIG + 4, "ruolo": "status", "nome": "0", "x": 600, "y": 20, "w": 30, "h": 20},
        {"id": BIG + 5, "ruolo": "button", "nome": "posto 1", "descrizione": "vuoto", "x": 300, "y": 300, "w": 60,
         "h": 20, "focus": True},
        {"id": BIG + 6, "ruolo": "img", "nome": "una matita colorata", "x": 10, "y": 10, "w": 40, "h": 40},
    ]
    if with_hidden:
        nodes.append({"id": BIG + 7, "ruolo": "button", "nome": "hai bisogno d'aiuto ?", "x": 10, "y": 470, "w": 90,
                      "h": 30, "nascosto": True, "focus": True, "azione": True})
    return {"id": BIG, "ruolo": "dialog", "nome": "Fattori Climatici", "x": 4, "y": 4, "w": 715, "h": 520, "nodi": nodes}


def check(ok, message):
    if not ok:
        fail(message)


def main(report):
    folder = tempfile.mkdtemp(prefix="nimbra-specchio-")
    report.later(lambda: shutil.rmtree(folder, ignore_errors=True))
    shutil.copy(os.path.join(ROOT, "packaging", "web", "specchio.js"), folder)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(PAGE)
    out = sys.argv[1] if sys.argv[1:] else tempfile.mkdtemp(prefix="nimbra-specchio-out-")
    if not sys.argv[1:]:
        # Kept only when a failure left its screenshot there.
        report.later(lambda: os.listdir(out) or os.rmdir(out))
    page = report.open(folder, out, size=None, start=False)
    driver = page.driver
    js = driver.execute_script
    cdp = driver.execute_cdp_cmd
    driver.get(page.url)
    cdp("Accessibility.enable", {})
    js("nimbraSpecchio.finestra(arguments[0])", json.dumps(window()))

    def tree():
        nodes = cdp("Accessibility.getFullAXTree", {})["nodes"]
        out = {}
        for n in nodes:
            if n.get("ignored"):
                continue
            props = {p["name"]: p["value"].get("value") for p in n.get("properties", [])}
            out.setdefault((n["role"]["value"], n.get("name", {}).get("value", "")), []).append(
                dict(props, description=n.get("description", {}).get("value")))
        return out

    t = tree()
    for key in [("dialog", "Fattori Climatici"), ("button", "Controlla"), ("radio", "Aumenta la temperatura"),
                ("StaticText", "Corretti"), ("status", "0"), ("button", "posto 1"), ("image", "una matita colorata")]:
        check(key in t, "no %s %r in the tree" % key)
    check(t[("radio", "Aumenta la temperatura")][0].get("checked") == "false", "the radio is not unchecked")
    check(t[("button", "posto 1")][0]["description"] == "vuoto", "the place lacks its description")
    check(("button", "hai bisogno d'aiuto ?") not in t, "a hidden control is in the tree")
    check(t[("status", "0")][0].get("live") in (None, "off"), "the counter is a live region of its own")
    # Placed where the program said, and taking no pointer: the canvas is under every point.
    box = js("const r = document.querySelector('#specchio [aria-label=\"Controlla\"]').getBoundingClientRect();"
             " return [r.x, r.y, r.width, r.height, document.elementFromPoint(r.x + 5, r.y + 5).id]")
    check(box == [30, 420, 100, 30, "qtcanvas"], "Controlla lies at %r" % box)

    # A change: the box marked, the hidden button gone from the description.
    js("nimbraSpecchio.finestra(arguments[0])", json.dumps(window(checked=True, with_hidden=False)))
    t = tree()
    check(t[("radio", "Aumenta la temperatura")][0].get("checked") == "true", "the radio did not become checked")
    check(js("return document.querySelectorAll('#specchio .nodo').length") == 6, "a control left the description"
          " and stayed in the page")

    # The default action of a control with an action reaches the program; one without, nothing.
    js("for (const n of ['Controlla', 'Corretti']) for (const e of document.querySelectorAll('#specchio .nodo'))"
       " if (e.getAttribute('aria-label') === n || e.textContent === n) e.click();")
    check(js("return ricevuti") == [["azione", BIG + 1]], "clicks reached the program as %r" % js("return ricevuti"))

    # The program's focus moves the page's, without telling the program back; the page's
    # focus moved by a screen reader tells the program.
    js("ricevuti.length = 0; nimbraSpecchio.fuoco(arguments[0])", BIG + 2)
    check(js("return document.activeElement.dataset.id") == str(BIG + 2), "the DOM focus did not follow the program's")
    cdp("DOM.getDocument", {"depth": -1})
    node = cdp("DOM.querySelector", {"nodeId": cdp("DOM.getDocument", {})["root"]["nodeId"],
                                      "selector": "#specchio [aria-label=\"posto 1\"]"})["nodeId"]
    cdp("DOM.focus", {"nodeId": node})
    check(js("return ricevuti") == [["fuoco", BIG + 5]], "the DOM focus reached the program as %r" % js("return ricevuti"))

    # Keys typed in the mirror go to the canvas; Tab does not move the DOM focus by itself.
    js("ricevuti.length = 0")
    for key, code, vk, mods in [("Tab", "Tab", 9, 8), (" ", "Space", 32, 0)]:
        cdp("Input.dispatchKeyEvent", {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": vk,
                                        "modifiers": mods})
        cdp("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk,
                                        "modifiers": mods})
    check(js("return ricevuti") == [["tasto", "Tab", "Tab", True], ["tasto", " ", "Space", False]],
          "keys reached the program as %r" % js("return ricevuti"))
    check(js("return document.activeElement.dataset.id") == str(BIG + 5), "Tab moved the DOM focus by itself")

    # News: the same verdict twice is still a change; a message box's text is assertive.
    said = js("nimbraSpecchio.annuncia('Eccezionale !!!', false); const once = document.querySelector("
              "'#specchio [aria-live=polite]').textContent; nimbraSpecchio.annuncia('Eccezionale !!!', false);"
              " nimbraSpecchio.annuncia('Non hai messo il risultato !', true);"
              " return [once, document.querySelector('#specchio [aria-live=polite]').textContent,"
              " document.querySelector('#specchio [aria-live=assertive]').textContent]")
    check(said[0] == "Eccezionale !!!" and said[1] != said[0] and said[1].strip() == "Eccezionale !!!"
          and said[2] == "Non hai messo il risultato !", "news: %r" % said)

    # A closed window leaves the page.
    js("nimbraSpecchio.chiudi(arguments[0])", BIG)
    t = tree()
    check(("dialog", "Fattori Climatici") not in t and ("button", "Controlla") not in t, "the closed window stayed")
    report.append("specchio.js: a window's controls in the tree with roles, names, states and places; changes,"
                  " removals, actions, focus both ways, keys to the canvas and news all pass through")


if __name__ == "__main__":
    sys.exit(run(main, "specchio-failure"))
