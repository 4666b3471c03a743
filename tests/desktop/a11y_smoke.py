#!/usr/bin/python3
"""The program as a screen reader reaches it, on X11 with the accessibility
bus (scripts/desktop-session x11 --a11y): it is on the bus under its file
name, its "Dipole at" field is found by that name and reads its start value,
and pressing Exit through its accessible action ends it with status 0.

usage: a11y_smoke.py PROGRAM
"""
import subprocess
import sys
import time
import warnings

import gi

# get_action_name is marked deprecated, and the binding has no other name for it.
warnings.simplefilter("ignore", DeprecationWarning)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def poll(what, find, timeout=10.0):
    """find() every 50 ms until it returns something, or fail after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        found = find()
        if found is not None:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not found within {timeout} s")
        time.sleep(0.05)


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def named(root, role, name):
    for node in descendants(root):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    return None


def tree(root):
    return "\n".join(f"  {n.get_role_name()} {n.get_name()!r}" for n in descendants(root))


def main():
    program = subprocess.Popen([sys.argv[1]])
    try:
        app = poll("the program on the accessibility bus", lambda: application("korvane"))
        try:
            field = poll('a text named "Dipole at"', lambda: named(app, "text", "Dipole at"))
            text = field.get_text(0, field.get_character_count())
            assert text == "3.7", f'"Dipole at" reads {text!r}, expected the start value 3.7'
            exit_button = named(app, "push button", "Exit")
            assert exit_button is not None, 'no push button named "Exit"'
            count = exit_button.get_n_actions()
            actions = [exit_button.get_action_name(i) for i in range(count)]
            assert "Press" in actions, f"Exit offers the actions {actions}, not Press"
            exit_button.do_action(actions.index("Press"))
        except AssertionError as fault:
            raise AssertionError(f"{fault}\nwhat the program shows:\n{tree(app)}") from None
        status = program.wait(timeout=10)
        assert status == 0, f"exit status {status} after Exit"
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    print("PASS: on the accessibility bus, \"Dipole at\" reads 3.7, Exit ends with status 0")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as fault:
        print(f"FAIL: {fault}", file=sys.stderr)
        sys.exit(1)
