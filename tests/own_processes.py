#!/usr/bin/python3
"""The processes a test started, found by its private directory (the test's XDG_RUNTIME_DIR),
which every one of them carries in its environment or names in its arguments: daemons that
D-Bus or other daemons start for the test (the accessibility bus, speech-dispatcher and its
voices) inherit it as well as the test's own children.

    own_processes.py DIR wait SECONDS   waits until none is left; prints those still running
    own_processes.py DIR end            ends them (TERM, then KILL); prints those that stay
"""
import os
import re
import signal
import sys
import time


def ancestors():
    pids, pid = set(), os.getpid()
    while pid > 1:
        pids.add(pid)
        try:
            with open("/proc/%d/stat" % pid) as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return pids


def own(directory):
    mark = re.compile(re.escape(directory.rstrip("/").encode()) + rb"(/|\x00|$)")
    skip = ancestors()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in skip:
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read()
        except OSError:  # gone meanwhile, or not ours to read
            continue
        if mark.search(environ) or mark.search(cmdline):
            found.append((int(entry), cmdline.replace(b"\0", b" ").decode(errors="replace").strip()))
    return found


def wait(directory, seconds):
    deadline = time.monotonic() + seconds
    while True:
        left = own(directory)
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


def main():
    directory, action = sys.argv[1], sys.argv[2]
    if not directory.startswith("/") or len(directory.rstrip("/")) < 6:
        sys.exit("own_processes.py: not a private directory: %r" % directory)
    if action == "wait":
        left = wait(directory, float(sys.argv[3]))
    else:
        for sig, grace in ((signal.SIGTERM, 3), (signal.SIGKILL, 2)):
            for pid, _ in own(directory):
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
            left = wait(directory, grace)
            if not left:
                break
    for pid, cmdline in left:
        print("%d %s" % (pid, cmdline))


if __name__ == "__main__":
    main()
