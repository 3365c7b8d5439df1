#!/usr/bin/python3
"""The page as a school hosts it, in headless Chromium (tests/web_chromium.sh runs it):

- under a path: the page, the activities, the manifest, the service worker and an offline
  reload at /scuole/nimbra/, and a second copy at /altra/nimbra/ that keeps its own cache;
- updates: two builds A and B of the test program (scripts/web_page.py --label), A served and
  used, offline and back, then B copied over it with the dates of A's files (a server then
  answers "not modified" to a browser that revalidates), with the page closed and with it left
  open on A: B runs from the next start or the one after it, never A again once B has run,
  every start runs the .js and the .wasm of one build, offline then shows B, and A's cache is
  gone;
- the zip for school IT, unpacked into a fresh folder and served.

    web_hosting.py BUILD-WEB-TEST ZIP LINUX-MENU-DIR OUT-DIR
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from web_chromium import PAGE, Failure, Page, fail, run, test_activities, wait_menu_pixels  # noqa: E402


def make_build(test_page, out, label):
    """A build of the test program labelled `label`, put together as web.sh does; its stamp."""
    js = glob.glob(os.path.join(test_page, "nimbra-*.js"))
    wasm = glob.glob(os.path.join(test_page, "nimbra-*.wasm"))
    loader = glob.glob(os.path.join(test_page, "qtloader-*.js"))
    if len(js) != 1 or len(wasm) != 1 or len(loader) != 1:
        fail("%s does not hold one program and one loader" % test_page)
    return subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "web_page.py"), out, js[0], wasm[0],
                           loader[0], "--offline", test_page, "--label", label],
                          check=True, stdout=subprocess.PIPE, text=True).stdout.strip()


def put(build, folder):
    """Replaces what the server has in folder with build, as a school's copy would."""
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(build, folder)


def same_dates(build, like):
    """Gives build's files the dates of like's, as a copy or an unzip that keeps dates may: a
    server then answers "not modified" to a browser revalidating a file it holds from like
    (the two builds' sw.js have one size too)."""
    for name in os.listdir(build):
        other = os.path.join(like, name)
        if os.path.exists(other):
            st = os.stat(other)
            os.utime(os.path.join(build, name), ns=(st.st_atime_ns, st.st_mtime_ns))


class Site:
    """One server for several copies of Nimbra, each in a folder under its root."""

    def __init__(self, out):
        self.root = tempfile.mkdtemp(prefix="nimbra-site-")
        self.out = out

    def browser(self, path):
        page = Page(self.root, self.out)
        page.base = page.url
        page.url = page.base + path
        page.viewport(*PAGE)
        return page

    def folder(self, path):
        return os.path.join(self.root, path)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def script(page, body):
    """Runs an async piece of the page's JavaScript; `done(value)` returns."""
    return page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "(async () => { %s })().catch(e => done('error: ' + e));" % body)


def start(page, stamps, use=0):
    """Opens the page and waits for the program: which build it ran, its page, .js and .wasm
    alike. Then the page is used for a few seconds, as a child would, before anything else."""
    page.driver.get(page.url)
    by_stamp = {v: k for k, v in stamps.items()}

    def parts():
        try:
            got = page.driver.execute_script(
                "try { const m = qtLoader.module(); const s = m && m.nimbraTestState ? JSON.parse(m.nimbraTestState()) : null;"
                " return s && s.windows.some(w => w.title === 'NIMBRA') ? [BUILD, globalThis.nimbraEtichettaJs || null, s.label]"
                " : null; } catch (e) { return null; }")
        except Exception:  # between two documents, or a program busy starting
            return None
        return got
    ran = page.wait(parts, 60, "the menu never showed at %s" % page.url)
    ran = (by_stamp.get(ran[0], ran[0]), ran[1], ran[2])
    if len(set(ran)) != 1:
        fail("one start ran parts of two builds: page %s, .js %s, .wasm %s" % ran)
    if use:
        time.sleep(use)
        settled(page)
    return ran[0]


def settled(page):
    """Waits for the start's own check for a new build, and for a build it found to be kept
    whole: a child's use of the page lasts longer than that, a busy test machine's seconds may
    not."""
    page.wait(lambda: page.driver.execute_script(
        "const p = window.nimbraControlloVersione; if (!p) return false;"
        " if (!p.seguito) { p.seguito = true; p.then(() => { p.finito = true; }); } return p.finito === true;"),
        60, "the page's check for a new build never ended")
    page.wait(lambda: page.driver.execute_script(
        "return navigator.serviceWorker.getRegistration().then(r => !r || r.installing === null)"), 120,
        "a new build was still being kept after two minutes")


def wait_offline_ready(page):
    page.wait(lambda: page.driver.execute_script(
        "return navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.state === 'activated'"),
        30, "no service worker took over %s" % page.url)
    scope = script(page, "const r = await navigator.serviceWorker.getRegistration(); done(r ? r.scope : null);")
    if scope != page.url:
        fail("the service worker's scope is %r, not its folder %r" % (scope, page.url))


def caches(page):
    return sorted(script(page, "done(await caches.keys());"))


def offline_start(page, site, path, stamps):
    """A start with the network cut and nothing left on the server for this copy."""
    hidden = site.folder(path).rstrip("/") + ".away"
    os.rename(site.folder(path), hidden)
    page.cdp("Network.enable")
    page.cdp("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                  "uploadThroughput": -1})
    try:
        return start(page, stamps)
    finally:
        page.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
        os.rename(hidden, site.folder(path))
        # DevTools' offline reaches the service worker running then, and the network's return
        # may not: that worker could go on failing every fetch (and so every update) until the
        # browser stops it. A device's worker sees the network come back; stop it here.
        page.cdp("ServiceWorker.enable")
        page.cdp("ServiceWorker.stopAllWorkers")


def test_path(site, builds, report):
    """Two copies on one server, at /scuole/nimbra/ and /altra/nimbra/."""
    put(builds["A"], site.folder("scuole/nimbra"))
    put(builds["B"], site.folder("altra/nimbra"))
    page = site.browser("scuole/nimbra/")
    try:
        if start(page, builds.stamps) != "A":
            fail("/scuole/nimbra/ did not run its own build")
        test_activities(page, report)
        manifest = page.cdp("Page.getAppManifest")
        if manifest.get("errors") or not manifest.get("url", "").startswith(page.url):
            fail("the manifest under the path: %r" % {k: manifest.get(k) for k in ("url", "errors")})
        data = script(page, "const r = await fetch(document.querySelector('link[rel=manifest]').href);"
                            "const m = await r.json(); done([new URL(m.start_url, r.url).href,"
                            " new URL(m.scope, r.url).href]);")
        if data != [page.url, page.url]:
            fail("the manifest's start URL and scope are %r, not the copy's folder" % data)
        wait_offline_ready(page)
        first = caches(page)
        page.url = page.base + "altra/nimbra/"
        if start(page, builds.stamps) != "B":
            fail("/altra/nimbra/ did not run its own build")
        wait_offline_ready(page)
        both = caches(page)
        mine = ["nimbra %sscuole/nimbra/ %s" % (page.base, builds.stamps["A"]),
                "nimbra %saltra/nimbra/ %s" % (page.base, builds.stamps["B"])]
        if first != mine[:1] or both != sorted(mine):
            fail("the two copies' caches: %r after the first, %r after both (expected %r)" % (first, both, mine))
        for path, label in [("scuole/nimbra/", "A"), ("altra/nimbra/", "B")]:
            page.url = page.base + path
            got = offline_start(page, site, path.rstrip("/"), builds.stamps)
            if got != label:
                fail("offline, /%s started build %s" % (path, got))
        page.shot("path-offline")
        report.append("path: /scuole/nimbra/ runs, opens and closes every activity, its manifest's start URL and"
                      " scope are its folder, its service worker's scope is its folder; /altra/nimbra/ beside it"
                      " keeps its own cache (%s); offline each starts its own build" % " and ".join(both))
    finally:
        page.close()


def test_update(site, builds, report, left_open):
    """A in use, then B copied over it (the page closed, or left open on A)."""
    path = "nimbra"
    put(builds["A"], site.folder(path))
    page = site.browser(path + "/")
    seen = []
    try:
        seen.append(start(page, builds.stamps))
        wait_offline_ready(page)
        seen.append("offline " + offline_start(page, site, path, builds.stamps))
        seen.append(start(page, builds.stamps))
        if seen != ["A", "offline A", "A"]:
            fail("before the update: %r" % seen)
        if not left_open:
            page.driver.get("about:blank")
        put(builds["B"], site.folder(path))
        if left_open:
            # The page that was running goes on with A, whole.
            page.click(page.item("NIMBRA", text="Fattori climatici"))
            page.wait(lambda: page.window("Fattori Climatici"), 10, "the page left open on A stopped answering")
            if page.state()["label"] != "A":
                fail("the page left open changed build under the child")
            seen.append("open A")
        starts = [start(page, builds.stamps, use=5) for _ in range(4)]
        seen += starts
        if "B" in starts and "A" in starts[starts.index("B"):]:
            fail("after B had run, A ran again: %r" % starts)
        if starts[1] != "B":
            fail("B did not run by the second start after it was copied over A: %r" % starts)
        # A's cache goes once B has taken over (it may still be on its way when B first runs).
        expected = ["nimbra %s%s/ %s" % (page.base, path, builds.stamps["B"])]
        deadline = time.monotonic() + 10
        while caches(page) != expected and time.monotonic() < deadline:
            time.sleep(0.2)
        kept = caches(page)
        if kept != expected:
            fail("after the update the caches are %r, not only B's %r" % (kept, expected))
        seen.append("offline " + offline_start(page, site, path, builds.stamps))
        if seen[-1] != "offline B":
            fail("offline after the update: %r" % seen)
        report.append("update, page %s: %s; then only B's cache" % (
            "left open on A while B was copied" if left_open else "closed while B was copied", ", ".join(seen)))
    except Failure as e:
        raise Failure("%s (starts so far: %s)" % (e, ", ".join(seen)))
    finally:
        page.close()


def test_zip(site, zip_path, linux_dir, report):
    folder = site.folder("scuola/programmi/nimbra")
    os.makedirs(folder)
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        z.extractall(folder)
    page = site.browser("scuola/programmi/nimbra/")
    try:
        page.driver.get(page.url)
        d = wait_menu_pixels(page, linux_dir, "zip-menu")
        wait_offline_ready(page)
        page.shot("zip-served")
        report.append("zip: %s (%s) unpacked into a fresh folder and served at /scuola/programmi/nimbra/:"
                      " the menu as on Linux (RMSE %.3f), offline cache in place"
                      % (os.path.basename(zip_path), " ".join(sorted(names)), d))
    finally:
        page.close()


class Builds(dict):
    pass


def main(report):
    test_page, zip_path, linux_dir, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    site = Site(out)
    report.later(site.close)
    scratch = tempfile.mkdtemp(prefix="nimbra-builds-")
    report.later(lambda: shutil.rmtree(scratch, ignore_errors=True))
    builds = Builds()
    builds.stamps = {}
    for label in "AB":
        builds[label] = os.path.join(scratch, label)
        builds.stamps[label] = make_build(test_page, builds[label], label)
    same_dates(builds["B"], builds["A"])
    test_path(site, builds, report)
    test_update(site, builds, report, left_open=False)
    test_update(site, builds, report, left_open=True)
    test_zip(site, zip_path, linux_dir, report)


if __name__ == "__main__":
    sys.exit(run(main))
