"""What every content generator does with its output: write it, or with --check compare it
with the committed files and name the stale ones."""
import json
import os
import sys


def dump(value, indent=0):
    """JSON as the repository keeps generated scenes: one key or item a line, but whole small
    objects and vectors on one line (a level has thousands)."""
    flat = json.dumps(value)
    if len(flat) < 240 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * indent
    if isinstance(value, dict):
        items = [f'{pad} {json.dumps(k)}: {dump(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [f"{pad} {dump(v, indent + 1)}" for v in value]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def generated_json(doc, tool):
    """The bytes of a generated JSON file: `doc` with the generator's name as its first field."""
    return (dump({"generator": tool, **doc}) + "\n").encode()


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
