#!/usr/bin/python3
"""The browser build against the floor program built for the web the same way
(scripts/web.sh): what a first visit downloads, gzipped, and the time from navigation to the
program's first frame in headless Chromium.

The first frame is the first draw the program makes on its canvas, noted by the page itself
when opened with ?misura (packaging/web/index.html), in ms since navigation started. Every run
is a first visit: a new browser profile, nothing cached; both pages come from one local server.
Runs of the two are interleaved.
    startup_web.py build/web build/web-floor [runs] [--before DIR] [--gate-size]
With --before, DIR is an earlier build of the page (build/web of another commit): the
download's growth over it is printed and held to 50 KB gzipped. With --gate-size (the browser
tests' run) a first visit that downloads more than 7 MB gzipped fails it; the first frame is
reported, not gated, as every timing of the bench (it swings with the machine's load).
"""
import glob, gzip, os, shutil, statistics, subprocess, sys, tempfile, time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def download_gz(folder):
    """Bytes of every file the page fetches on a first visit, each gzipped as a server would."""
    return sum(len(gzip.compress(open(f, "rb").read(), 9)) for f in glob.glob(os.path.join(folder, "*")))


def first_frame_ms(url):
    profile = tempfile.mkdtemp(prefix="nimbra-bench-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--disable-quic",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--window-size=1024,768"]:
        options.add_argument(arg)
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=options)
    try:
        driver.get(url + "?misura")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            ms = driver.execute_script("return window.nimbraPrimoFotogramma === undefined ? null : window.nimbraPrimoFotogramma")
            if ms is not None:
                return float(ms)
            time.sleep(0.05)
        raise RuntimeError("no first frame in 60 s: %s" % url)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    gate = "--gate-size" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--gate-size"]
    before = None
    if "--before" in args:
        k = args.index("--before")
        before = args[k + 1]
        del args[k:k + 2]
    nimbra, floor = args[0], args[1]
    runs = int(args[2]) if len(args) > 2 else 5
    # One server for both folders, as one web site would serve them.
    site = tempfile.mkdtemp(prefix="nimbra-site-")
    os.symlink(os.path.abspath(nimbra), os.path.join(site, "nimbra"))
    os.symlink(os.path.abspath(floor), os.path.join(site, "floor"))
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), site, "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        base = "http://127.0.0.1:%d/" % int(server.stdout.readline())
        times = {"nimbra": [], "floor": []}
        for _ in range(runs):
            times["nimbra"].append(first_frame_ms(base + "nimbra/"))
            times["floor"].append(first_frame_ms(base + "floor/"))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(site, ignore_errors=True)
    start = {k: statistics.median(v) for k, v in times.items()}
    size = {"nimbra": download_gz(nimbra) / 1e6, "floor": download_gz(floor) / 1e6}
    print("%-44s %10s %10s %8s" % ("Web, headless Chromium (%d interleaved runs)" % runs, "nimbra", "floor", "ratio"))
    print("%-44s %10.1f %10.1f %8.2f" % ("navigation to first frame, median ms",
                                         start["nimbra"], start["floor"], start["nimbra"] / start["floor"]))
    print("%-44s %10.2f %10.2f %8.2f" % ("first-visit download, gzipped, MB", size["nimbra"], size["floor"],
                                         size["nimbra"] / size["floor"]))
    # The screen readers' mirror: its script here, its C++ side inside nimbra.wasm.
    mirror = sum(len(gzip.compress(open(f, "rb").read(), 9)) for f in glob.glob(os.path.join(nimbra, "specchio*.js"))) / 1e3
    print("%-44s %10.1f" % ("of which the mirror's script, gzipped, KB", mirror))
    ok = start["nimbra"] <= 1.25 * start["floor"] and size["nimbra"] <= 7.0
    if before:
        growth = (download_gz(nimbra) - download_gz(before)) / 1e3
        print("%-44s %10.1f" % ("download growth, gzipped, KB", growth))
        print("  (over %s)" % before)
        ok = ok and growth <= 50
    print("targets (first frame <= 1.25x, download <= 7 MB gzipped%s): %s"
          % (", growth <= 50 KB" if before else "", "met" if ok else "NOT met"))
    print("first frames, ms: nimbra %s; floor %s" % (" ".join("%.0f" % t for t in times["nimbra"]),
                                                      " ".join("%.0f" % t for t in times["floor"])))
    return 1 if gate and size["nimbra"] > 7.0 else 0


if __name__ == "__main__":
    sys.exit(main())
