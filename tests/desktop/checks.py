"""What the desktop tier's Python checks share: a check that reports itself,
and the closing line that counts them."""

import sys

failures = []
passed = 0


def check(condition, what):
    global passed
    print(("PASS " if condition else "FAIL ") + what)
    if condition:
        passed += 1
    else:
        failures.append(what)


def finish():
    """Prints 'N passed, N failed' and ends with 1 when any check failed."""
    print(f"{passed} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)
