#!/usr/bin/python3
"""Start-up, memory and idle CPU of Nimbra against the floor program, under Xvfb.

Start-up is measured from just before the process is started until the X server reports
the MapNotify of its first top-level window (an X event, not polling). Runs of the two
programs are interleaved. Memory is VmRSS 1 s after the window maps; idle CPU is the
process's CPU time over 5 s while it sits there, as % of one core, shown beside the floor
window changing its icon every 100 ms as the menu does (the floor's column for that row).
"""
import os, statistics, subprocess, sys, tempfile, time
from Xlib import X, display

def first_map(d, deadline, accept=lambda ev: True):
    """perf_counter() time of the first MapNotify of a top-level window that accept() takes,
    or None by the deadline; d listens to the root's SubstructureNotify."""
    while time.perf_counter() < deadline:
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.MapNotify and not ev.override and accept(ev):
                return time.perf_counter()
        time.sleep(0.0005)
    return None

def measure(cmd, env, idle_seconds=0.0):
    d = display.Display(env["DISPLAY"])
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = first_map(d, t0 + 20)
    d.close()
    if mapped is None:
        proc.kill(); proc.wait()
        raise RuntimeError("window never mapped: %s" % cmd)
    time.sleep(1.0)
    rss = 0
    with open("/proc/%d/status" % proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) / 1024.0
    cpu = None
    if idle_seconds:
        def cputime():
            # Nanosecond CPU time of every thread of the process (clock ticks are too coarse).
            total = 0
            for tid in os.listdir("/proc/%d/task" % proc.pid):
                with open("/proc/%d/task/%s/schedstat" % (proc.pid, tid)) as f:
                    total += int(f.read().split()[0])
            return total / 1e9
        c0, w0 = cputime(), time.perf_counter()
        time.sleep(idle_seconds)
        cpu = 100.0 * (cputime() - c0) / (time.perf_counter() - w0)
    proc.kill(); proc.wait()
    return (mapped - t0) * 1000.0, rss, cpu

def main():
    nimbra, floor, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 7
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp()
    results = {"nimbra": [], "floor": []}
    for i in range(runs):
        for name, cmd in (("nimbra", [nimbra]), ("floor", [floor])):
            results[name].append(measure(cmd, env, idle_seconds=5.0 if (i == 0 and name == "nimbra") else 0.0))
    med = {k: (statistics.median(r[0] for r in v), statistics.median(r[1] for r in v)) for k, v in results.items()}
    idle = results["nimbra"][0][2]
    # For reference: the floor window doing nothing but the same icon animation.
    idle_floor = measure([floor, "--animate-icon"], env, idle_seconds=5.0)[2]
    print("%-44s %10s %10s %8s" % ("process (Xvfb, %d interleaved runs each)" % runs, "nimbra", "floor", "ratio"))
    print("%-44s %10.1f %10.1f %8.2f" % ("start-up to first window mapped, median ms", med["nimbra"][0], med["floor"][0], med["nimbra"][0] / med["floor"][0]))
    print("%-44s %10.1f %10.1f %8.2f" % ("resident memory 1 s after mapping, MiB", med["nimbra"][1], med["floor"][1], med["nimbra"][1] / med["floor"][1]))
    print("%-44s %10.2f %10.2f %8.2f" % ("idle CPU over 5 s with the animated icon, %", idle, idle_floor, idle / idle_floor if idle_floor else 0))
    ok = med["nimbra"][0] <= 1.25 * med["floor"][0] and med["nimbra"][1] <= 1.3 * med["floor"][1] and idle <= 0.5
    print("targets (start-up <= 1.25x, memory <= 1.3x, idle <= 0.5%%): %s" % ("met" if ok else "NOT met"))

if __name__ == "__main__":
    main()
