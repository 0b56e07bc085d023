#!/usr/bin/env python3
"""The source folders include each other in one direction only: each folder may include the
engine layer and the folders of a lower rank, never one of its own rank or above. A lower folder
that must reach a higher one raises an event, or sees it through a small interface of its own
folder that the higher one implements (combat/QuestFlow.h).

    scripts/check_folder_order.py [SRC_DIR]

Prints every include that runs the wrong way, as FILE:LINE, and exits 1 if there is one."""
import os
import re
import sys

# Bottom up. platform is the engine layer; app and adserver are programs built on top.
RANKS = [
    ["platform"],
    ["analytics", "promo"],
    ["ads"],
    ["combat"],
    ["creatures"],
    ["feeding"],
    ["quest"],
    ["care", "race", "frontend", "scene"],
    ["app", "adserver"],
]
RANK = {folder: i for i, folder in enumerate(RANKS) for folder in folder}
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"/]+)/[^"]*"')


def wrong_way(src):
    """(path, line number, text) of each include from a folder to one not below it."""
    found = []
    for top in sorted(os.listdir(src)):
        if top not in RANK:
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(src, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1) == top or m.group(1) not in RANK:
                            continue
                        if RANK[m.group(1)] >= RANK[top]:
                            found.append((path, number, line.strip()))
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    unknown = [d for d in sorted(os.listdir(src)) if os.path.isdir(os.path.join(src, d)) and d not in RANK]
    if unknown:
        print("check_folder_order: folders without a rank: " + ", ".join(unknown) +
              " (give each its place in RANKS)")
        return 1
    found = wrong_way(src)
    for path, number, text in found:
        print(f"{os.path.relpath(path)}:{number}: includes a folder of its own rank or above: {text}")
    if found:
        print(f"check_folder_order: {len(found)} include(s) run against the folder order")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
