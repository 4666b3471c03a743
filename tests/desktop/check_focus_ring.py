#!/usr/bin/python3
"""The focus ring as the screen shows it, on a real X11 display.

Starts the program given as the first argument, finds the "Frequency" field
and the "Calculate multiband spacing" button over AT-SPI, and takes each
from the screen focused and unfocused: the band along its four edges, as
wide as the ring must be (the second argument: 2 device pixels, 3 from 150
pixels per inch), differs in every pixel by at least 3:1 between the two.
Run it inside a private session with a display, a
window manager and the accessibility bus (scripts/desktop-session x11
--a11y). Needs Debian's python3-gi, gir1.2-atspi-2.0 and Gdk 3.
"""
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Atspi, Gdk, GLib  # noqa: E402

from checks import check, finish  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)
TIMEOUT = 20.0


def pump(predicate, timeout, what):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        while context.pending():
            context.iteration(False)
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            if what:
                print(f"TIMEOUT waiting for {what}")
            return None
        time.sleep(0.02)


def children(obj):
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            yield child


def walk(obj):
    found = [obj]
    for child in children(obj):
        found += walk(child)
    return found


def linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = rgb
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def shot(extents):
    """The pixels of a rectangle of the screen, rows of (r, g, b)."""
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, extents.x, extents.y, extents.width,
                                        extents.height)
    data, stride, channels = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    return [[tuple(data[y * stride + x * channels:y * stride + x * channels + 3])
             for x in range(pixbuf.get_width())] for y in range(pixbuf.get_height())]


def least_band_contrast(before, after, width):
    height, length = len(after), len(after[0])
    least = 21.0
    for y in range(height):
        for x in range(length):
            if width <= x < length - width and width <= y < height - width:
                continue
            least = min(least, contrast(before[y][x], after[y][x]))
    return least


def focused(obj):
    return obj.get_state_set().contains(Atspi.StateType.FOCUSED)


def main():
    program, width = sys.argv[1], int(sys.argv[2])
    Atspi.init()
    Gdk.init([])
    process = subprocess.Popen([program])
    try:
        def application():
            for app in children(Atspi.get_desktop(0)):
                try:
                    if app.get_process_id() == process.pid and app.get_child_count() > 0:
                        return app
                except GLib.Error:
                    pass
            return None

        app = pump(application, TIMEOUT, "Korvane on the AT-SPI desktop")
        if app is None:
            check(False, "Korvane appears on the AT-SPI desktop")
            finish()
        nodes = walk(app.get_child_at_index(0))
        field = [o for o in nodes if o.get_name() == "Frequency" and
                 o.get_role() == Atspi.Role.TEXT][0]
        button = [o for o in nodes if o.get_name() == "Calculate multiband spacing"][0]
        pump(lambda: focused(field), TIMEOUT, "the focus in 'Frequency'")
        # Tab takes the focus from the field to the button, Shift+Tab back.
        for control, other, key in ((field, button, "Tab"), (button, field, "shift+Tab")):
            extents = control.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            # Once the window has been painted, the focused look, then the
            # unfocused one, each until the band reaches its contrast (or
            # the time is up, and the last look counts).
            after = pump(lambda: shot(extents) if any(any(p != (0, 0, 0) for p in row)
                                                       for row in shot(extents)) else None,
                         TIMEOUT, "the window painted")
            subprocess.run(["xdotool", "key", key], check=True)
            pump(lambda: focused(other), TIMEOUT, f"the focus on {other.get_name()}")
            least = [0.0]

            def reached():
                least[0] = least_band_contrast(shot(extents), after, width)
                return least[0] >= 3.0

            pump(reached, 5.0, None)
            check(least[0] >= 3.0, f"'{control.get_name()}': every pixel of a {width} pixel band "
                                   f"changes by at least 3:1 (least {least[0]:.2f}:1)")
            if control is field:
                subprocess.run(["xdotool", "key", "shift+Tab"], check=True)
                pump(lambda: focused(field), TIMEOUT, "the focus back in 'Frequency'")
                subprocess.run(["xdotool", "key", "Tab"], check=True)
                pump(lambda: focused(button), TIMEOUT, "the focus on the button")
    finally:
        process.terminate()
        process.wait(timeout=10)
    finish()


if __name__ == "__main__":
    main()
