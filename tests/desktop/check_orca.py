#!/usr/bin/python3
"""What a blind user hears of Korvane from Orca, the real screen reader.

Runs Orca 43 in this session with no speech server: its debug file records
every utterance as a "SPEECH OUTPUT" line. Starts the program given as the
first argument, plays a keyboard session on it with xdotool, and checks what
Orca said at each step: start-up focus, the Tab order both ways, typing into
"Dipole at", the review of the main window by line (panel titles and combo
box values in their places), the gauge box, both Calculate! buttons
(pressed twice), an empty field, the error dialog and its OK, the info
window and the review of its text by line, copying, the last note read
again from the status bar. Then, over the whole session, that none of the
noise is back: a role before an announcement, a value before its field's
name, "Text unselected" on leaving a field, Orca failing to find an
object's extents, two paragraphs read as one line.

Orca runs from its own main in a child process of this script, not as the
`orca` command: that one, with speech-dispatcher, can hang after its first
utterance in a headless session, and its --replace kills every Orca of the
user. Run it inside a private session with a display, a window manager and
the accessibility bus (scripts/desktop-session x11 --a11y). Exit status 0
when every check passed. Needs Debian's orca, python3-gi and xdotool (use
/usr/bin/python3).
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0
# An utterance can span lines (a message of several).
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*[\[{]", re.S)
# What the braille display shows, line by line (also with no display).
BRAILLE = re.compile(r"BRAILLE LINE:  '(.*?)'\s*\n[^\n]*VISIBLE:", re.S)

from checks import check, finish  # noqa: E402


def run_orca(debug_file, prefs_dir):
    """The child: Orca's main, speaking into its debug file only."""
    from orca import debug
    debug.debugLevel = debug.LEVEL_INFO
    debug.debugFile = open(debug_file, "w", buffering=1)
    from orca import orca
    manager = orca.getSettingsManager()
    # No speech server (the utterances are logged all the same), no key
    # echo (the keys pressed are not what the program says), no sound;
    # braille on, with no display: the lines are logged.
    manager.activate(prefs_dir, {
        "speechServerFactory": "none", "speechFactoryModules": [], "enableKeyEcho": False,
        "enableBraille": True, "enableSound": False})
    sys.exit(orca.main())


class Orca:
    def __init__(self, folder):
        self.log = os.path.join(folder, "orca-debug.log")
        prefs = os.path.join(folder, "orca-prefs")
        os.makedirs(prefs)
        self.process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--run-orca", self.log, prefs],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "orca.err"), "w"))

    def text(self):
        try:
            with open(self.log, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def said(self):
        return [m.group(1) for m in SPEECH.finditer(self.text())]

    def brailled(self):
        return [m.group(1) for m in BRAILLE.finditer(self.text())]

    def wait(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while not predicate():
            if self.process.poll() is not None:
                print(f"Orca ended (status {self.process.returncode}) waiting for {what}")
                return False
            if time.monotonic() > deadline:
                print(f"TIMEOUT waiting for {what}")
                return False
            time.sleep(0.02)
        return True

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def in_order(said, patterns):
    """The index after the last of patterns found in said in their order, or None."""
    at = 0
    for pattern in patterns:
        while at < len(said) and not re.search(pattern, said[at]):
            at += 1
        if at == len(said):
            return None
        at += 1
    return at


class Session:
    def __init__(self, orca):
        self.orca = orca
        self.heard = []  # (step, utterances), the whole session
        self.brailled = []  # (step, braille lines) of the steps that check them

    def step(self, name, keys, expect, first=None, braille=()):
        """Sends keys (xdotool key names, or "type:<text>") and waits until
        Orca has said what each pattern of expect matches, in that order;
        first, if given, must match the step's first utterance; each pattern
        of braille must match a braille line of the step, in that order."""
        start = len(self.orca.said())
        braille_start = len(self.orca.brailled())
        for key in keys:
            if key.startswith("type:"):
                subprocess.run(["xdotool", "type", "--delay", "50", key[5:]], check=True)
            else:
                subprocess.run(["xdotool", "key", key], check=True)
        said = lambda: self.orca.said()[start:]
        self.orca.wait(lambda: in_order(said(), expect) is not None, name)
        heard = said()
        self.heard.append((name, heard))
        check(in_order(heard, expect) is not None, f"{name}: {heard}")
        if braille:
            lines = lambda: self.orca.brailled()[braille_start:]
            self.orca.wait(lambda: in_order(lines(), braille) is not None, f"{name} in braille")
            self.brailled.append((name, lines()))
            check(in_order(lines(), braille) is not None, f"{name} in braille: {lines()}")
        if first is not None:
            check(bool(heard) and re.search(first, heard[0]) is not None,
                  f"{name} begins with /{first}/")


# The Tab order from "Frequency": what Orca says first of each stop, and
# then.
TAB_STOPS = [
    ("Calculate multiband spacing push button", []),
    ("Impedance text", ["^50 selected", "^Ohm"]),
    (r"Frequency active element \(F1\) text", [r"^3\.68 selected", "^MHz"]),
    (r"Frequency extra resonator \(F2\) text", [r"^3\.72 selected", "^MHz"]),
    ("Calculate bandwidth spacing push button", []),
    ("AWG editable combo box", ["^16"]),
    ("Wire diameter text", [r"^1\.4 selected", "^mm. Wire diameter of the parasitic element"]),
    ("Dipole at text", [r"^3\.7 selected", "^MHz"]),
    ("Velocity editable combo box", ["^97", "^%"]),
    ("Exit push button", []),
    ("Info push button", []),
    ("Frequency text", [r"^7\.1 selected", "^MHz"]),
]


# The panel of each stop ("" for the window's own buttons), whose caption is
# said once when the focus comes into it from elsewhere.
TOP = "Driven dipole and wire tools"
MIDDLE = r"Distance between active antenna and parasitic element \(Multiband antenna\)"
BOTTOM = (r"Distance between active antenna and parasitic element \(extend antenna "
          r"bandwidth\)")
PANEL_OF = [MIDDLE, BOTTOM, BOTTOM, BOTTOM, BOTTOM, TOP, TOP, TOP, TOP, "", "", MIDDLE]


def tab_through(s, stops, panels, key, verb):
    """Each stop in turn: its panel's caption first when the focus enters
    the panel, then the control, and nothing of a panel it stays in."""
    previous = panels[-1]
    for (name, then), panel in zip(stops, panels):
        entered = [f"^{panel} panel"] if panel and panel != previous else []
        s.step(f"{verb} to '{name}'", [key], entered + ["^" + name] + then,
               first=(entered + ["^" + name])[0])
        if not entered:
            check(not [u for u in s.heard[-1][1] if u.endswith(" panel.")],
                  f"{verb} to '{name}': no panel caption")
        previous = panel


def run_session(session):
    s = session
    s.step("start-up focus", [], ["^Korvane frame", "^Frequency text", r"^7\.1", "^MHz"])
    tab_through(s, TAB_STOPS, PANEL_OF, "Tab", "Tab")
    backwards = TAB_STOPS[-2::-1] + TAB_STOPS[-1:]
    tab_through(s, backwards, PANEL_OF[-2::-1] + PANEL_OF[-1:], "shift+Tab", "Shift+Tab")

    # Into "Dipole at" backwards (Info, Exit, Velocity, Dipole at); each
    # keystroke that changes the length speaks it.
    s.step("Shift+Tab to 'Dipole at'", ["shift+Tab"] * 4, ["^Dipole at text"])
    s.step("type 7 into 'Dipole at'", ["type:7"], [r"^Dipole length 20\.771 meters"],
           braille=[r"^Dipole length 20\.771 meters$"])
    # The review of the screen by line (Orca's flat review, keypad 8 and 9):
    # each combo box reads as its value beside its caption.
    s.step("review the current line", ["KP_Up"],
           [r"^Dipole at 7 MHz Velocity 97 % Dipole length 20\.771 meters$"])
    s.step("review the next line", ["KP_Prior"], [r"^Wire diameter 1\.4 mm AWG 16$"])
    # On down the window: each panel's title above its controls.
    for line in [r"Distance between active antenna and parasitic element \(Multiband antenna\)",
                 r"Frequency 7\.1 MHz Distance, multiband 76\.1 mm", "Calculate multiband spacing",
                 r"Distance between active antenna and parasitic element \(extend antenna "
                 r"bandwidth\)", "Impedance 50 Ohm F2/F1 should be < 1.3",
                 r"Frequency active element \(F1\) 3\.68 MHz F2/F1 1\.01086957",
                 r"Frequency extra resonator \(F2\) 3\.72 MHz Distance, bandwidth 178\.8 mm",
                 "Calculate bandwidth spacing", "Info Exit"]:
        s.step(f"review the line '{line}'", ["KP_Prior"], ["^" + line + "$"])
    s.step("review back to the top", ["KP_Home"] * 11, ["^Driven dipole and wire tools$"])

    # The gauge box speaks the diameter it writes (the focus is where the
    # review began).
    s.step("Shift+Tab to 'AWG'", ["shift+Tab", "shift+Tab"], ["^AWG editable combo box"])
    s.step("gauge up", ["Up"], ["^15", r"^Wire diameter 1\.450 mm"],
           braille=[r" panel AWG 15 \$l$", r"^Wire diameter 1\.450 mm$"])
    s.step("gauge down", ["Down"], ["^16", r"^Wire diameter 1\.290 mm"])
    # "Where am I" in the box: its name, its value and the diameter it gave.
    s.step("where am I in 'AWG'", ["KP_Enter"], ["^AWG", "16", r"Wire diameter 1\.290 mm"])
    for step, value in (("gauge up", "15"), ("gauge down", "16")):
        heard = [u for name, said in s.heard if name == step for u in said]
        check(len([u for u in heard if re.search(rf"\b{value}\b", u)]) == 1,
              f"{step}: the gauge said once {heard}")

    # Both Calculate! buttons, each pressed twice: the first press changes
    # the spacing (the diameter is the gauge's now), the second repeats it.
    s.step("Shift+Tab to Calculate bandwidth spacing", ["shift+Tab"],
           ["^Calculate bandwidth spacing push button"])
    for press in ("first", "second"):
        s.step(f"Calculate bandwidth spacing, {press} press", ["space"],
               [r"^F2/F1 1\.01086957; Distance, bandwidth 171\.1 mm"],
               braille=[r"^F2/F1 1\.01086957; Distance, bandwidth 171\.1 mm$"])
    s.step("Shift+Tab to Calculate multiband spacing", ["shift+Tab"] * 4,
           ["^Calculate multiband spacing push button"])
    for press in ("first", "second"):
        s.step(f"Calculate multiband spacing, {press} press", ["space"],
               [r"^Distance, multiband 72\.8 mm"], braille=[r"^Distance, multiband 72\.8 mm$"])

    # The error dialog, read whole; OK gives the focus back.
    s.step("Shift+Tab to 'Frequency'", ["shift+Tab"], ["^Frequency text"])
    s.step("empty 'Frequency'", ["BackSpace"], [])
    # Out and back in, one step at a time: Orca may pass over a focus that
    # has moved on before it looked.
    s.step("Tab out of the empty 'Frequency'", ["Tab"],
           ["^Calculate multiband spacing push button"])
    s.step("back into the empty 'Frequency'", ["shift+Tab"], ["^Frequency text", "^empty. MHz"])
    s.step("Tab to Calculate multiband spacing", ["Tab"],
           ["^Calculate multiband spacing push button"])
    # Spoken once, as written; brailled with the alert when it opens.
    s.step("the error dialog", ["space"], ['^alert "" is an invalid float', "OK push button"],
           braille=[r'(?s)"" is an invalid float\..*Press Abort to kill the program\. korvane '
                    r'alert OK push button$'])
    s.step("OK", ["Return"], ["^Calculate multiband spacing push button"])

    # The info window: what it is and how to leave it; its text by line.
    s.step("Shift+Tab to Info", ["shift+Tab", "shift+Tab"], ["^Info push button"])
    s.step("open the info window", ["space"],
           ["^Credits dialog.*Alt\\+F4 closes this window", "^Credits text",
            "^The formulas and ideas"])
    s.step("the next line of the credits", ["Down"], ["^coupled-resonator principle"])
    # Reviewed by line, each line on the screen on its own, the empty one
    # too, never two paragraphs' lines as one.
    s.step("review the credits' first line", ["KP_Home"], [r"^The formulas and ideas.* the\s*$"])
    for line in ["coupled-resonator principle", "Coupled-Resonator Principle", "same author's",
                 '"Et andet princip', "Two more articles", "Wideband 80-Meters Dipole",
                 r"Trapless Antenna \(OMTA\)", "^blank$", "^Korvane is free software"]:
        s.step(f"review the credits' line '{line}'", ["KP_Prior"], ["^" + line.lstrip("^")])
    s.step("close the info window", ["alt+F4"], ["^Korvane frame", "^Info push button"])

    # Copying the results: its words are the copy code's; it reaches braille
    # (and so the notification history, which keeps what is brailled).
    s.step("copy the results", ["ctrl+shift+c"], ["^Results copied"],
           braille=["^Results copied"])
    s.step("Tab to 'Frequency'", ["Tab"], ["^Frequency text"])
    # A refused key's hint, said and brailled.
    s.step("a refused letter", ["a"], ['^Only digits and "." can be typed here'],
           braille=['^Only digits and "." can be typed here'])
    # The status-bar command (Orca+KP_Enter twice) reads the last note
    # again, after the key that took the hint away.
    s.step("read the status bar", ["KP_Insert+KP_Enter", "KP_Insert+KP_Enter"],
           ['Only digits and "." can be typed here'])

    # A context menu is a menu with its items, as Qt gives it: the field's
    # own edit menu, from the keyboard's menu key.
    s.step("the field's context menu", ["Menu", "Down"], ["^Undo|^Redo|^Cut|^Copy|^Select All"])
    s.step("close the field's context menu", ["Escape"], ["^Frequency text"])

    # The velocity: chosen from the list, the length is worked out at once
    # and said; typed, it is marked as not worked out until Enter.
    s.step("Shift+Tab to 'Velocity'", ["shift+Tab"] * 3, ["^Velocity editable combo box"])
    s.step("velocity up", ["Up"], ["^96", r"^Dipole length 20\.557 meters"],
           braille=[r" panel Velocity 96 \$l$", r"^Dipole length 20\.557 meters$"])
    s.step("type a velocity", ["BackSpace", "BackSpace", "type:9"],
           ["^Dipole length not worked out for the velocity typed"],
           braille=["^Dipole length not worked out for the velocity typed"])
    s.step("Enter applies it", ["type:5", "Return"], [r"^Dipole length 20\.343 meters"])
    # "Where am I" in the box, after typing: its name, value and unit.
    s.step("where am I in 'Velocity'", ["KP_Enter"], ["^Velocity", "95", "%"])


def check_noise(session, debug_text):
    said = [u for _, heard in session.heard for u in heard]
    check(not [u for u in said if u.lower().startswith("notification")],
          "no announcement begins with its role")
    check(not [u for u in said if "unselected" in u.lower()], "no 'Text unselected'")
    check(not [u for u in said if u == "selected"], "no value spoken before its field's name")
    check(not [u for u in said if "\u2068" in u or "\u2069" in u],
          "no isolate characters spoken")
    brailled = [line for _, lines in session.brailled for line in lines]
    check("" not in brailled, "no announcement blanks the braille line")
    check("Exception getting extents" not in debug_text, "Orca finds every object's extents")
    reviewed = [u for step, heard in session.heard if "review the credits" in step for u in heard]
    check(not [u for u in reviewed if "Two more articles" in u and "inventor" in u],
          "no review line joins two paragraphs")
    # Orca also asks the credits text to scroll to each line it reads in
    # "say all" (Text.ScrollSubstringTo, then Component.ScrollTo); Qt 6.4's
    # AT-SPI bridge serves neither method, and no accessible interface of
    # the program can, so "Exception scrolling" stays in its log.


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--run-orca":
        run_orca(sys.argv[2], sys.argv[3])
    with tempfile.TemporaryDirectory() as folder:
        os.environ["XDG_DATA_HOME"] = os.path.join(folder, "data")
        orca = Orca(folder)
        if not orca.wait(lambda: "ORCA: Starting ATSPI registry" in orca.text(), "Orca"):
            orca.stop()
            sys.exit(2)
        program = subprocess.Popen([sys.argv[1]])
        session = Session(orca)
        try:
            run_session(session)
        finally:
            program.terminate()
            program.wait(timeout=10)
            orca.stop()
        check_noise(session, orca.text())
        if os.environ.get("KORVANE_ORCA_LOG"):
            with open(os.environ["KORVANE_ORCA_LOG"], "w") as kept:
                kept.write(orca.text())
    finish()


if __name__ == "__main__":
    main()
