#!/usr/bin/python3
"""What a screen reader finds of Korvane over AT-SPI.

Starts the program given as the first argument, finds it on the AT-SPI
desktop, and checks every control's role, name and description, the value and
text of the combo boxes, the result fields' text interface, that a result
change raises text-changed and an announcement, and where the announcement
sits. Run it inside a private D-Bus session with a display and the
accessibility bus (the desktop tier's runner does). Exit status 0 when every
check passed. Needs Debian's python3-gi and
gir1.2-atspi-2.0 (use /usr/bin/python3).
"""
import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib, Gio  # noqa: E402

TIMEOUT = 20.0
# libatspi 2.46 marks get_*_iface deprecated; it is what Debian 12 has.
warnings.filterwarnings("ignore", category=DeprecationWarning)

from checks import check, finish  # noqa: E402


def pump(predicate, timeout, what):
    """Runs the GLib loop, which delivers AT-SPI events, until predicate() holds."""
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


def accessibility_bus_is_up():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant("(s)", ("org.a11y.Bus",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    return pump(owned, TIMEOUT, "the accessibility bus")


events = []
notifications = []  # the sources of the notifications' events
menu_items = []  # the menu items that took the focus


def on_event(event):
    try:
        source = event.source
        role, name = source.get_role_name(), source.get_name()
        if role == "notification":
            # What a notification says is its labels' text (a screen reader
            # brailles and keeps those); its own name is empty.
            labels = [source.get_child_at_index(i) for i in range(source.get_child_count())]
            name = (name, " ".join(k.get_name() for k in labels if k is not None and
                                   has_role(k, "label")))
    except (GLib.Error, AttributeError):
        role, name = "?", "?"
    events.append((event.type, role, name, event.detail1, event.any_data))
    if role == "notification":
        notifications.append(source)
    if role == "menu item" and event.type == "object:state-changed:focused" and event.detail1:
        menu_items.append(source)


def announced():
    """What the program announced since the events were last cleared: before
    Qt 6.8 a notification shown anew for each message, named by it; from
    6.8 Qt's own announcement, which carries the message."""
    said = []
    for kind, role, name, detail1, data in events:
        if kind == "object:state-changed:showing" and role == "notification" and detail1 == 1:
            own, labels = name
            said.append(labels if not own else f"{own} (its own name) {labels}")
        elif kind == "object:announcement":
            said.append(data)
    return said


def has_role(obj, role):
    # By the role itself, not its printed name: newer AT-SPI prints a push
    # button as "button".
    return obj.get_role() == getattr(Atspi.Role, role.upper().replace(" ", "_"))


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


def text_of(obj):
    # Through the interface itself: newer bindings give Atspi.Accessible a
    # get_text() of its own, which hides the text interface's.
    if obj.get_text_iface() is None:
        return None
    return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj))


def labelled_by(obj):
    names = []
    for relation in obj.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def press(button):
    action = button.get_action_iface()
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    action.do_action(names.index("Press"))


# Role, name and description of every control a screen reader reaches.
CONTROLS = [
    ("panel", "Driven dipole and wire tools", ""),
    ("text", "Dipole at", "MHz"),
    ("combo box", "Velocity", "%"),
    ("text", "Dipole length", "meters"),
    ("text", "Wire diameter", "mm. Wire diameter of the parasitic element"),
    ("combo box", "AWG", "Wire diameter 1.4 mm"),
    ("panel", "Distance between active antenna and parasitic element (Multiband antenna)", ""),
    ("text", "Frequency", "MHz"),
    ("text", "Distance, multiband", "mm"),
    ("push button", "Calculate multiband spacing", ""),
    ("panel",
     "Distance between active antenna and parasitic element (extend antenna bandwidth)", ""),
    ("text", "Impedance", "Ohm"),
    ("text", "Frequency active element (F1)", "MHz"),
    ("text", "F2/F1", ""),
    ("text", "Frequency extra resonator (F2)", "MHz"),
    ("text", "Distance, bandwidth", "mm"),
    ("push button", "Calculate bandwidth spacing", ""),
    ("push button", "Info", ""),
    ("push button", "Exit", ""),
]
RESULTS = {"Dipole length", "Distance, multiband", "F2/F1", "Distance, bandwidth"}


def run_checks(process):
    def application():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == process.pid and app.get_child_count() > 0:
                    return app
            except GLib.Error:
                pass
        return None

    app = pump(application, TIMEOUT, "Korvane on the AT-SPI desktop")
    if app is None:
        check(False, "Korvane appears on the AT-SPI desktop")
        return
    window = app.get_child_at_index(0)
    check(has_role(window, "frame") and window.get_name() == "Korvane",
          f"main window: {window.get_role_name()} '{window.get_name()}'")
    nodes = walk(window)

    def by(role, name):
        return [o for o in nodes if has_role(o, role) and o.get_name() == name]

    for role, name, description in CONTROLS:
        found = by(role, name)
        check(len(found) == 1, f"one {role} '{name}' (found {len(found)})")
        if len(found) != 1:
            continue
        control = found[0]
        check(control.get_description() == description,
              f"{role} '{name}' described '{control.get_description()}'")
        if role in ("text", "combo box"):
            # A screen reader names a field by the label that labels it.
            check(labelled_by(control) == [name], f"{role} '{name}' labelled by {labelled_by(control)}")
        if role == "text":
            states = control.get_state_set()
            result = name in RESULTS
            check(states.contains(Atspi.StateType.READ_ONLY) == result and
                  states.contains(Atspi.StateType.EDITABLE) != result,
                  f"'{name}' {'read-only' if result else 'editable'}")
            text = control.get_text_iface()
            count = text.get_character_count()
            run = text.get_attribute_run(max(count - 1, 0), False)
            check((run.start_offset, run.end_offset) == (0, count),
                  f"'{name}' one attribute run {run.start_offset}-{run.end_offset} of {count}")
            word = text.get_text_at_offset(count, Atspi.TextBoundaryType.WORD_START)
            check(count == 0 or word.content != "", f"'{name}' answers the word at its end")

    for name, value in (("Velocity", "97"), ("AWG", "16")):
        combo = by("combo box", name)
        edit = [k for k in children(combo[0]) if has_role(k, "text")] if combo else []
        check(len(edit) == 1 and text_of(edit[0]) == value, f"combo box '{name}' value {value}")
        # A review of the screen reads a combo box whole, by its text.
        check(bool(combo) and text_of(combo[0]) == value, f"combo box '{name}' text {value}")

    # A result changes while the focus is elsewhere: its text-changed, and
    # an announcement that a screen reader speaks.
    for field_name, frequency, button_name, new_text, announcement in [
            ("Distance, multiband", ("Frequency", "14"), "Calculate multiband spacing", "55.7",
             "Distance, multiband 55.7 mm"),
            ("Distance, bandwidth", ("Frequency extra resonator (F2)", "3.68"),
             "Calculate bandwidth spacing", "173.8",
             "F2/F1 1.00000000; Distance, bandwidth 173.8 mm")]:
        entry = by("text", frequency[0])[0]
        entry.get_editable_text_iface().set_text_contents(frequency[1])
        del events[:]
        press(by("push button", button_name)[0])

        pump(announced, TIMEOUT, f"the announcement of '{field_name}'")
        pump(lambda: False, 0.3, None)  # the rest of the same burst
        check(any(e[0] == "object:text-changed:insert" and e[2] == field_name and
                  e[4] == new_text for e in events),
              f"'{field_name}' raised text-changed:insert '{new_text}'")
        check(announced() == [announcement], f"announced {announced()}")

    # The notification and the status bar that holds it are never drawn,
    # and say where they are: a screen reader asks every object of a window.
    if notifications:
        notification = notifications[-1]
        for obj, role in ((notification, "notification"), (notification.get_parent(), "status bar")):
            check(obj is not None and has_role(obj, role), f"a {role}")
            if obj is None:
                continue
            check(not obj.get_state_set().contains(Atspi.StateType.SHOWING), f"{role} not showing")
            component = obj.get_component_iface()
            extents = component.get_extents(Atspi.CoordType.SCREEN) if component else None
            check(extents is not None and extents.width > 0 and extents.height > 0,
                  f"{role} extents {extents and (extents.width, extents.height)}")

    # Context menus are menus with their items: the window's background
    # (a point below the panels, left of the buttons) and a field's own.
    extents = window.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    field = by("text", "Frequency")[0].get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    for what, (x, y), items in [
            ("the window's background", (extents.x + 20, extents.y + extents.height - 15),
             ["Copy results"]),
            ("'Frequency'", (field.x + field.width // 2, field.y + field.height // 2),
             ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"])]:
        # A menu is no child of the application (Qt lists no popups there):
        # a screen reader meets it by its items taking the focus.
        del menu_items[:]
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)
        # Down until an item has the focus: the menu takes keys once it is
        # mapped.
        deadline = time.monotonic() + TIMEOUT
        while not menu_items and time.monotonic() < deadline:
            subprocess.run(["xdotool", "key", "Down"], check=True)
            pump(lambda: bool(menu_items), 0.3, None)
        item = menu_items[-1] if menu_items else None
        menu = item.get_parent() if item else None
        # An item's name ends in its shortcut ("Undo\tCtrl+Z").
        names = [k.get_name().split("\t")[0] for k in children(menu)] if menu else []
        check(menu is not None and has_role(menu, "popup menu") and
              all(i in names for i in items),
              f"context menu of {what}: {menu and menu.get_role_name()} {names}")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        pump(lambda: False, 0.3, None)

    # Real keys in a focused field: a refused letter, and the copy shortcut.
    # Each is said once.
    entry = by("text", "Frequency")[0]
    entry.get_component_iface().grab_focus()
    pump(lambda: entry.get_state_set().contains(Atspi.StateType.FOCUSED), TIMEOUT,
         "the focus in 'Frequency'")
    for keys, announcement in [("a", 'Only digits and "." can be typed here.'),
                               ("ctrl+shift+c", "Results copied to the clipboard.")]:
        del events[:]
        subprocess.run(["xdotool", "key", keys], check=True)
        pump(announced, TIMEOUT, f"the announcement after {keys}")
        check(announced() == [announcement], f"{keys}: announced {announced()}")
        # The status line keeps the note, where a screen reader's status-bar
        # command finds a status bar that is showing, named by it.
        shown = [o.get_name() for o in walk(window) if has_role(o, "status bar") and
                 o.get_state_set().contains(Atspi.StateType.SHOWING)]
        check(shown == [announcement], f"{keys}: showing status bars {shown}")


def main():
    Atspi.init()
    if not accessibility_bus_is_up():
        sys.exit(2)
    # Listeners first: Qt's bridge sends only the events someone listens to.
    listener = Atspi.EventListener.new(on_event)
    for event_type in ("object:text-changed", "object:state-changed", "object:announcement"):
        listener.register(event_type)
    process = subprocess.Popen([sys.argv[1]])
    try:
        run_checks(process)
    finally:
        process.terminate()
        process.wait(timeout=10)
    finish()


if __name__ == "__main__":
    main()
