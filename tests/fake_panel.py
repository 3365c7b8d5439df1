#!/usr/bin/python3
"""A desktop panel along the top of the screen, as a window manager sees one: a dock window
that reserves its height with _NET_WM_STRUT_PARTIAL. Runs until it is ended."""
import signal
import sys
from Xlib import X, Xatom, Xutil, display

height = int(sys.argv[1])
d = display.Display()
screen = d.screen()
width = screen.width_in_pixels
w = screen.root.create_window(0, 0, width, height, 0, screen.root_depth, X.InputOutput,
                              background_pixel=screen.black_pixel)
w.set_wm_name("panel")
w.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.PPosition, x=0, y=0)
w.change_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                  [d.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")])
w.change_property(d.intern_atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, height, 0])
w.change_property(d.intern_atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                  [0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0])
w.map()
d.sync()
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
while True:
    d.next_event()
