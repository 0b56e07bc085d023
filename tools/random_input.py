#!/usr/bin/env python3
"""Writes a random input script for `wildkin --headless --input FILE`: axis holds, key
presses and releases, button presses, taps and UI clicks spread over a run. Used to
look for growth over long runs (memory, objects) and for crashes on odd input orders.

    tools/random_input.py --seconds 3600 --rate 4 --seed 7 > /tmp/random.txt
    ./build/wildkin --headless --scene Sandbox --seconds 3600 --input /tmp/random.txt
"""
import argparse
import random

AXES = ["Horizontal", "Vertical"]
KEYS = ["A", "Alpha1", "Alpha2", "Alpha3", "R", "P", "M", "Escape", "Space", "Return",
        "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift"]
BUTTONS = ["Jump", "Fire2"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seconds", type=float, required=True, help="length of the run the script covers")
    ap.add_argument("--rate", type=float, default=4.0, help="commands per second on average")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--kinds", default="hold,key,press,tap,click",
                    help="comma-separated subset of hold,key,press,tap,click")
    ap.add_argument("--click", action="append", default=[],
                    help="UI path a click may hit (repeatable); clicks are left out without one")
    ap.add_argument("--width", type=int, default=1280)
    ap.add_argument("--height", type=int, default=720)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    kinds = [k for k in a.kinds.split(",") if k and (k != "click" or a.click)]
    lines = []
    t = 0.0
    while True:
        t += rnd.expovariate(a.rate)
        if t >= a.seconds:
            break
        kind = rnd.choice(kinds)
        if kind == "hold":
            lines.append((t, f"hold {rnd.choice(AXES)} {rnd.uniform(-1, 1):.2f} for {rnd.uniform(0.1, 3):.2f}"))
        elif kind == "key":
            key = rnd.choice(KEYS)
            lines.append((t, f"key {key} down"))
            lines.append((min(t + rnd.uniform(0.02, 1.0), a.seconds), f"key {key} up"))
        elif kind == "press":
            lines.append((t, f"press {rnd.choice(BUTTONS)}"))
        elif kind == "tap":
            lines.append((t, f"tap {rnd.randrange(a.width)} {rnd.randrange(a.height)}"))
        elif kind == "click":
            lines.append((t, f"click {rnd.choice(a.click)}"))
        else:
            ap.error(f"unknown kind {kind}")
    lines.sort(key=lambda x: x[0])
    for time, cmd in lines:
        print(f"{time:.3f} {cmd}")


if __name__ == "__main__":
    main()
