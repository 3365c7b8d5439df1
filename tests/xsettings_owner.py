#!/usr/bin/python3
"""An XSETTINGS manager, as desktop settings daemons are: a window that owns the selection
_XSETTINGS_S0 and holds the settings in _XSETTINGS_SETTINGS. Each argument is NAME=INTEGER
(Xft/DPI counts 1024ths of a dot per inch). Runs until it is ended."""
import signal
import struct
import sys
from Xlib import X, display

settings = [(name, int(value)) for name, value in (a.split("=", 1) for a in sys.argv[1:])]
blob = struct.pack("<B3xII", 0, 1, len(settings))  # little-endian, serial, count
for name, value in settings:
    raw = name.encode()
    blob += struct.pack("<BxH", 0, len(raw)) + raw + b"\0" * (-len(raw) % 4)  # type 0: an integer
    blob += struct.pack("<Ii", 0, value)  # serial of its last change, the value

d = display.Display()
root = d.screen().root
w = root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent, X.InputOnly)
settings_atom = d.intern_atom("_XSETTINGS_SETTINGS")
w.change_property(settings_atom, settings_atom, 8, blob)
selection = d.intern_atom("_XSETTINGS_S0")
w.set_selection_owner(selection, X.CurrentTime)
d.sync()
if d.get_selection_owner(selection) != w:
    sys.exit("could not own _XSETTINGS_S0")
print("ready", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    d.next_event()
