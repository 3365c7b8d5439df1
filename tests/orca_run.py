#!/usr/bin/python3
"""Runs Orca as `orca --debug-file FILE` does, but confined to the test's own session.

/usr/bin/orca looks for other Orcas with `pgrep -u UID -x orca`, anywhere on the machine:
with --replace it kills them with SIGKILL, without it it refuses to start; and it names
itself "orca" so that others find it. A test must neither end nor depend on a screen reader
of another session, so those two steps are left out; everything else is Orca's own code.
The debug file is written a line at a time, so that a test reads what was said as it is said.

    orca_run.py DEBUG-FILE
"""
import builtins
import runpy
import sys

sys.argv = ["orca", "--debug-file", sys.argv[1]]
main = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"]
main.__globals__["otherOrcas"] = lambda: []
main.__globals__["setProcessName"] = lambda name: None
main.__globals__["open"] = lambda path, mode="r": builtins.open(path, mode, buffering=1)
sys.exit(main())
