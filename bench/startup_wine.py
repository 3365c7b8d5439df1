#!/usr/bin/python3
"""Start-up of the Windows nimbra.exe against the Windows floor.exe, both under Wine on Xvfb,
and the size of the two files.

Start-up is measured from just before `wine program.exe` is started until the X server reports
the MapNotify of a top-level window as wide as the menu (Wine maps small helper windows of its
own too). The Wine prefix is prepared and its wineserver kept running by the caller, so a run
pays for starting the program, not for booting Wine. Runs of the two programs are interleaved.
    startup_wine.py nimbra.exe floor.exe [runs]
"""
import os, statistics, subprocess, sys, time
from Xlib import X, display

from startup import first_map


def wide(ev):
    try:
        return ev.window.get_geometry().width >= 700
    except Exception:  # gone already: one of Wine's own short-lived windows
        return False


def startup_ms(exe, env):
    d = display.Display(env["DISPLAY"])
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    t0 = time.perf_counter()
    proc = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = first_map(d, t0 + 60, accept=wide)
    d.close()
    proc.kill()
    proc.wait()
    time.sleep(0.3)  # let wineserver see the process go (and the single-instance mutex with it)
    if mapped is None:
        raise RuntimeError("window never mapped: %s" % exe)
    return (mapped - t0) * 1000.0


def main():
    nimbra, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    env = dict(os.environ)
    startup_ms(nimbra, env)  # warm-up: the first start of a prefix loads fonts and caches
    startup_ms(floor, env)
    times = {"nimbra": [], "floor": []}
    for _ in range(runs):
        times["nimbra"].append(startup_ms(nimbra, env))
        times["floor"].append(startup_ms(floor, env))
    start = {k: statistics.median(v) for k, v in times.items()}
    size = {"nimbra": os.path.getsize(nimbra) / 1e6, "floor": os.path.getsize(floor) / 1e6}
    print("%-44s %10s %10s %8s" % ("Windows, Wine on Xvfb (%d interleaved runs)" % runs, "nimbra.exe", "floor.exe", "ratio"))
    print("%-44s %10.1f %10.1f %8.2f" % ("start-up to first window mapped, median ms",
                                         start["nimbra"], start["floor"], start["nimbra"] / start["floor"]))
    print("%-44s %10.2f %10.2f %8.2f" % ("size of the executable, MB", size["nimbra"], size["floor"],
                                         size["nimbra"] / size["floor"]))
    ok = start["nimbra"] <= 1.25 * start["floor"] and size["nimbra"] <= 1.1 * size["floor"]
    print("targets (start-up <= 1.25x, size <= 1.1x): %s" % ("met" if ok else "NOT met"))


if __name__ == "__main__":
    main()
