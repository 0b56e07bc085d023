#!/usr/bin/env python3
"""Writes content/scenes/tests/RenderStress.json and its height image
content/textures/render_stress_terrain.pgm: a 1.2 km world to measure drawing on. It keeps
the Sandbox's player, camera, panel and minimap, and puts around them hills, three lakes,
about 3000 trees in forests, 400 rocks and 150 animals. Deterministic (fixed seed)."""
import json
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
SCENE = os.path.join(ROOT, "scenes", "tests", "RenderStress.json")
IMAGE = os.path.join(ROOT, "textures", "render_stress_terrain.pgm")

SIZE = 1200.0   # metres on a side
TOP = 60.0      # height of white
RES = 257       # height samples per side
WATER = 7.0     # lake level above the base
LAKES = [(430.0, 520.0, 95.0), (760.0, 700.0, 70.0), (620.0, 300.0, 55.0)]  # x, z, radius
START = (600.0, 600.0)

rng = random.Random(22)


def height(x, z):
    h = 12.0
    h += 7.0 * math.sin(x / 97.0) * math.cos(z / 131.0)
    h += 4.0 * math.sin((x + 2.0 * z) / 53.0 + 1.3)
    h += 2.0 * math.sin((3.0 * x - z) / 29.0 + 0.4)
    # Ridges near the edge, so the world ends on hills.
    edge = min(x, z, SIZE - x, SIZE - z)
    if edge < 120.0:
        h += (120.0 - edge) / 120.0 * 26.0
    for lx, lz, r in LAKES:
        d = math.hypot(x - lx, z - lz) / r
        if d < 1.4:
            h -= (1.4 - d) / 1.4 * 14.0
    return max(0.0, min(TOP, h))


def sample(x, z):
    """The height the game reads between samples (the heightfield's two triangles per cell)."""
    cell = SIZE / (RES - 1)
    i = min(RES - 2, max(0, int(x / cell)))
    j = min(RES - 2, max(0, int(z / cell)))
    fx, fz = x / cell - i, z / cell - j
    h00, h10 = GRID[j][i], GRID[j][i + 1]
    h01, h11 = GRID[j + 1][i], GRID[j + 1][i + 1]
    if fx + fz <= 1.0:
        return h00 + fx * (h10 - h00) + fz * (h01 - h00)
    return h11 + (1.0 - fx) * (h01 - h11) + (1.0 - fz) * (h10 - h11)


GRID = []
for j in range(RES):
    row = []
    for i in range(RES):
        v = height(i * SIZE / (RES - 1), j * SIZE / (RES - 1))
        row.append(round(v / TOP * 65535) / 65535 * TOP)  # what the 16-bit image holds
    GRID.append(row)


def image():
    return b"P5\n%d %d\n65535\n" % (RES, RES) + b"".join(
        b"".join(struct.pack(">H", round(v / TOP * 65535)) for v in row) for row in GRID)


def dry(x, z):
    return sample(x, z) > WATER + 0.8


def tree(name, x, z, seed):
    kind = rng.choices(["Pine", "Broadleaf", "Birch", "Bush"], [5, 4, 2, 2])[0]
    h = {"Pine": 8.5, "Broadleaf": 7.0, "Birch": 7.5, "Bush": 1.6}[kind] * rng.uniform(0.75, 1.3)
    crown = {"Pine": 0.25, "Broadleaf": 0.32, "Birch": 0.26, "Bush": 0.7}[kind] * h
    leaf = [round(0.12 + rng.uniform(0, 0.08), 3), round(0.36 + rng.uniform(0, 0.12), 3), 0.2]
    return {"name": name, "position": [round(x, 2), round(sample(x, z), 3), round(z, 2)],
            "rotation": [0, round(rng.uniform(0, 360), 1), 0],
            "components": [{"type": "Tree", "kind": kind, "seed": seed, "height": round(h, 2),
                            "crownRadius": round(crown, 2), "trunkRadius": round(0.03 * h, 2), "leafColor": leaf}]}


def forests():
    groups, seed = [], 0
    centres = [(rng.uniform(150, 1050), rng.uniform(150, 1050)) for _ in range(28)]
    for g, (cx, cz) in enumerate(centres):
        children = []
        spread = rng.uniform(35, 70)
        while len(children) < 100:
            x, z = rng.gauss(cx, spread), rng.gauss(cz, spread)
            if not (20 < x < SIZE - 20 and 20 < z < SIZE - 20) or not dry(x, z):
                continue
            if math.hypot(x - START[0], z - START[1]) < 12:
                continue
            children.append(tree("Tree%04d" % seed, x, z, seed))
            seed += 1
        groups.append({"name": "Forest%02d" % g, "children": children})
    scattered = []
    while len(scattered) < 200:
        x, z = rng.uniform(30, SIZE - 30), rng.uniform(30, SIZE - 30)
        if dry(x, z) and math.hypot(x - START[0], z - START[1]) > 12:
            scattered.append(tree("Tree%04d" % seed, x, z, seed))
            seed += 1
    groups.append({"name": "LoneTrees", "children": scattered})
    return groups


def rocks():
    out = []
    while len(out) < 400:
        x, z = rng.uniform(30, SIZE - 30), rng.uniform(30, SIZE - 30)
        if not dry(x, z):
            continue
        s = rng.uniform(0.8, 2.6)
        out.append({"name": "Rock%03d" % len(out), "position": [round(x, 2), round(sample(x, z), 3), round(z, 2)],
                    "rotation": [0, round(rng.uniform(0, 360), 1), 0],
                    "components": [{"type": "Rock", "seed": len(out), "size": [round(s * 1.2, 2), round(s * 0.8, 2),
                                                                               round(s, 2)],
                                    "color": [round(rng.uniform(0.46, 0.56), 3), 0.48, 0.45]}]})
    return {"name": "Rocks", "children": out}


def animals():
    prey = ["Deer", "Zebra", "Hare", "Boar"]
    hunters = ["Wolf", "Cougar", "Tiger", "Bear"]
    out = []
    while len(out) < 150:
        x, z = rng.uniform(60, SIZE - 60), rng.uniform(60, SIZE - 60)
        if not dry(x, z):
            continue
        near = math.hypot(x - START[0], z - START[1])
        if near < 15:
            continue
        # Hunters keep away from the start, so the measured frames stay calm.
        kind = rng.choice(prey) if near < 250 or rng.random() < 0.7 else rng.choice(hunters)
        out.append({"prefab": "animals/" + kind, "name": "%s%03d" % (kind, len(out)),
                    "position": [round(x, 2), round(sample(x, z) + 0.5, 2), round(z, 2)],
                    "rotation": [0, round(rng.uniform(0, 360), 1), 0]})
    return {"name": "Animals", "children": out}


def relocate(o):
    """Moves the player, its camera, the kid and the rest of the Sandbox's meadow (around
    80, 44, ground at about 6 m) to the middle of this world."""
    if "position" not in o:
        for c in o.get("children", []):
            relocate(c)
        return
    x, y, z = o["position"]
    x, z = x - 80.0 + START[0], z - 44.0 + START[1]
    o["position"] = [round(x, 2), round(y - 6.3 + sample(x, z) + 0.3, 2), round(z, 2)]


def main():
    with open(os.path.join(ROOT, "scenes", "Sandbox.json")) as f:
        sandbox = json.load(f)["objects"]
    keep = []
    for o in sandbox:
        name = o.get("name")
        if name in ("Trees", "Rocks", "Animals", "AnimalZone", "Lake", "Walls", "Boulders", "Slope", "LakeShallows",
                    "LakeDeep"):
            continue
        o = json.loads(json.dumps(o))
        if name == "Terrain":
            o["components"][0]["terrain"] = {"size": [SIZE, TOP, SIZE], "image": "textures/render_stress_terrain.pgm"}
        elif name == "Sun":
            o["position"] = [START[0], 80, START[1]]
        else:
            relocate(o)
        keep.append(o)
    lakes = [{"name": "Lake%d" % i, "tag": "Water", "position": [x, WATER, z],
              "components": [{"type": "WaterSurface", "size": [r * 2.6, r * 2.6], "waveHeight": 0.05}]}
             for i, (x, z, r) in enumerate(LAKES)]
    objects = keep[:1] + lakes + keep[1:] + forests() + [rocks(), animals()]
    tool = "tools/make_render_stress.py"
    scene = json.dumps({"generator": tool, "objects": objects}, separators=(",", ":")) + "\n"
    return write_or_check({IMAGE: image(), SCENE: scene.encode()}, tool)


if __name__ == "__main__":
    sys.exit(main())
