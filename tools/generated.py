"""What every content generator does with its output: write it, or with --check compare it
with the committed files and name the stale ones."""
import os
import sys


def write_or_check(outputs, tool):
    """`outputs` maps a path to its bytes. Returns the exit status (1 when --check finds a file
    that differs from what `tool` would write)."""
    check = "--check" in sys.argv
    bad = False
    for path, data in outputs.items():
        path = os.fspath(path)
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                print(f"{path} is out of date; run {tool}")
                bad = True
        else:
            with open(path, "wb") as f:
                f.write(data)
    return 1 if bad else 0
