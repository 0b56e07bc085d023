#!/usr/bin/env python3
"""Builds the level "GamePlay": the open world of the quest chain.

A valley 1.2 km across, ringed by cliffs and a fence: hills, a river from a spring lake
to the east lake, a reed lake in the west, a pond by the den, forests, meadows and rocks.
The interface and the care screen are the prefabs of tools/level_ui.py, which also gives the
quest controller's references into them and the player's gauges. The quest chain, the daily
missions, the cut scenes and the population are authored below.

Writes content/scenes/GamePlay.json, content/textures/world_terrain.pgm and the tree and rock
prefabs its forests scatter (content/prefabs/props/); --check only compares them with what is
written. Standard library only; deterministic.
"""
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_frontend as fe  # noqa: E402
from generated import generated_json, write_or_check  # noqa: E402
import level_ui as lui  # noqa: E402
import make_care_race_fixtures as fx  # noqa: E402

ROOT = fe.ROOT
SCENES = fe.SCENES
TERRAIN_IMAGE = "textures/world_terrain.pgm"

# --- The land ---------------------------------------------------------------------------------
SIZE = 1200.0        # metres across, centred on the origin
RES = 257            # height samples per side
HEIGHT = 110.0       # metres from the lowest to the highest possible sample
WATER = 10.0         # the level of every lake and of the river
EDGE = 500.0         # the cliffs rise beyond this distance from the centre (along x or z)
FENCE = 540.0        # an unseen fence stops anything the cliffs do not
ORIGIN = -SIZE / 2
CELL = SIZE / (RES - 1)

RIVER = [(-360, 360), (-300, 300), (-200, 200), (-120, 150), (-40, 112), (60, 92), (160, 40),
         (230, -60), (250, -160), (300, -250)]
RIVER_HALF_WIDTH = 9.0
LAKES = [  # name, centre, radius
    ("SpringLake", (-360, 360), 55.0),
    ("EastLake", (300, -250), 85.0),
    ("ReedLake", (-350, -200), 60.0),
    ("DenPond", (40, -10), 14.0),
]
FORDS = [(10, 101), (-200, 200), (205, -8)]  # shallow crossings of the river
HILLS = [  # centre, radius, height
    ((330, 380), 150.0, 42.0), ((0, 390), 120.0, 30.0), ((-260, -390), 140.0, 34.0),
    ((420, -60), 90.0, 12.0), ((-440, 60), 120.0, 26.0), ((150, -420), 110.0, 22.0),
]
MEADOWS = [  # centre, radius: flattened and kept free of trees
    ("Valley", (0, -40), 110.0), ("NorthMeadow", (-60, 290), 80.0), ("EastPlains", (370, 90), 100.0),
]
FORESTS = [  # name, centre, radius, trees, kinds
    ("WestForest", (-290, 50), 170.0, 1300, ["Pine", "Pine", "Broadleaf"]),
    ("SouthForest", (40, -330), 150.0, 900, ["Broadleaf", "Pine", "Broadleaf"]),
    ("NorthEastForest", (250, 290), 150.0, 800, ["Pine", "Pine", "Pine", "Broadleaf"]),
]
DEN = (-95, -105)


def smoothstep(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def hash01(ix, iz, seed):
    n = (ix * 374761393 + iz * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFFFF) / float(0xFFFFFF)


def value_noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx_, fz = x - ix, z - iz
    sx, sz = fx_ * fx_ * (3 - 2 * fx_), fz * fz * (3 - 2 * fz)
    a, b = hash01(ix, iz, seed), hash01(ix + 1, iz, seed)
    c, d = hash01(ix, iz + 1, seed), hash01(ix + 1, iz + 1, seed)
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sz)


def fbm(x, z):
    total, amp, freq = 0.0, 1.0, 1.0 / 260.0
    for octave in range(4):
        total += amp * (value_noise(x * freq, z * freq, 11 + octave) - 0.5)
        amp *= 0.45
        freq *= 2.1
    return total


def seg_distance(p, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - (ax + t * dx), p[1] - (az + t * dz))


def river_distance(x, z):
    return min(seg_distance((x, z), RIVER[i], RIVER[i + 1]) for i in range(len(RIVER) - 1))


def land_height(x, z):
    """Metres above the terrain's base at world (x, z), before the water is carved."""
    h = 17.0 + 16.0 * fbm(x, z)
    for (cx, cz), r, top in HILLS:
        d2 = ((x - cx) ** 2 + (z - cz) ** 2) / (r * r)
        h += top * math.exp(-2.2 * d2)
    for _, (cx, cz), r in MEADOWS:
        t = 1.0 - smoothstep(r * 0.6, r * 1.15, math.hypot(x - cx, z - cz))
        h = lerp(h, 16.0, t * 0.8)
    h = max(h, WATER + 3.0)
    # The cliffs: a wall too steep to climb, then the high rim.
    e = max(abs(x), abs(z))
    if e > EDGE:
        h += min(85.0, (e - EDGE) * 2.2)
    return h


def height(x, z):
    h = land_height(x, z)
    bed = WATER - 3.5
    # The river and its banks.
    # Banks are wide enough to walk down where the land stands high.
    bank = max(30.0, (h - bed) * 3.0)
    d = river_distance(x, z) - RIVER_HALF_WIDTH
    ford = min(math.hypot(x - fx_, z - fz) for fx_, fz in FORDS)
    river_bed = lerp(WATER - 0.4, bed, smoothstep(6.0, 18.0, ford))
    land = h
    if d < bank:
        h = lerp(river_bed, land, smoothstep(0.0, bank, d))
    for _, (cx, cz), r in LAKES:
        d = math.hypot(x - cx, z - cz) - r
        if d < bank:
            h = min(h, lerp(bed - (2.0 if r > 30 else 0.5), land, smoothstep(0.0, bank, d)))
    return h


def build_heights():
    rows = []
    for j in range(RES):
        z = ORIGIN + j * CELL
        rows.append([height(ORIGIN + i * CELL, z) for i in range(RES)])
    return rows


class Land:
    """The written heightfield, sampled the way the terrain collider samples it."""

    def __init__(self, rows):
        self.q = [[round(min(1.0, max(0.0, v / HEIGHT)) * 65535) for v in row] for row in rows]
        self.h = [[v / 65535.0 * HEIGHT for v in row] for row in self.q]

    def at(self, x, z):
        lx = min(max((x - ORIGIN) / CELL, 0.0), RES - 1.0001)
        lz = min(max((z - ORIGIN) / CELL, 0.0), RES - 1.0001)
        i, j = int(lx), int(lz)
        fx_, fz = lx - i, lz - j
        h00, h10 = self.h[j][i], self.h[j][i + 1]
        h01, h11 = self.h[j + 1][i], self.h[j + 1][i + 1]
        # Two triangles split from (i+1, j) to (i, j+1).
        if fx_ + fz <= 1.0:
            return h00 + (h10 - h00) * fx_ + (h01 - h00) * fz
        return h11 + (h01 - h11) * (1.0 - fx_) + (h10 - h11) * (1.0 - fz)

    def slope(self, x, z):
        e = 1.5
        dx = (self.at(x + e, z) - self.at(x - e, z)) / (2 * e)
        dz = (self.at(x, z + e) - self.at(x, z - e)) / (2 * e)
        return math.degrees(math.atan(math.hypot(dx, dz)))

    def pgm(self):
        head = f"P5\n{RES} {RES}\n65535\n".encode()
        body = b"".join(struct.pack(">" + "H" * RES, *row) for row in self.q)
        return head + body


LAND = None


def ground(x, z, lift=0.0):
    return [round(x, 2), round(LAND.at(x, z) + lift, 2), round(z, 2)]


def spot(x, z, reach=60.0):
    """The nearest place to (x, z) a body stands on: dry, inside the cliffs, not steep."""
    def good(px, pz):
        return (max(abs(px), abs(pz)) < EDGE - 15 and LAND.at(px, pz) > WATER + 0.8 and LAND.slope(px, pz) < 20
                and all(LAND.slope(px + dx, pz + dz) < 24 for dx, dz in ((3, 0), (-3, 0), (0, 3), (0, -3))))
    if good(x, z):
        return x, z
    r = 2.0
    while r <= reach:
        for k in range(int(2 * math.pi * r / 2) + 1):
            a = k / (int(2 * math.pi * r / 2) + 1) * 2 * math.pi
            px, pz = x + math.cos(a) * r, z + math.sin(a) * r
            if good(px, pz):
                return round(px, 1), round(pz, 1)
        r += 2.0
    raise SystemExit(f"no place to stand near ({x}, {z})")


def placed(x, z, lift=0.0, clear=5.0):
    """On the nearest place to stand, kept free of trees and rocks."""
    px, pz = spot(x, z)
    KEEP_CLEAR.append((px, pz, clear))
    return ground(px, pz, lift)


def yaw_to(a, b):
    return round(math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])), 1)


# --- Scene building blocks ----------------------------------------------------------------------
def mesh(name, shape, pos, scale, color, rotation=None):
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshRenderer", "mesh": shape, "material": {"color": list(color)}}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


TARGET_MARK = [1.0, 0.85, 0.2, 1.0]


def marker(color, icon="", clamp=True, label=None):
    m = {"type": "MinimapMarker", "color": list(color), "clampToEdge": clamp}
    if label is None and list(color) == TARGET_MARK:
        label = "MapTarget"  # the full map names what a quest is after
    if label:
        m["label"] = label
    if icon:
        m["icon"] = icon
    return m


def flag(name, x, z, color=(0.9, 0.2, 0.15, 1)):
    """A check point: a trigger around a pole with a pennant, shown on the minimap."""
    return {"name": name, "tag": "CheckPoint", "position": placed(x, z),
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [4, 3, 4]},
                           marker(TARGET_MARK)],
            "children": [mesh("Pole", "Cylinder", [0, 1.6, 0], [0.12, 1.6, 0.12], [0.55, 0.42, 0.3, 1]),
                         mesh("Pennant", "Box", [0.45, 2.8, 0], [0.9, 0.5, 0.05], color)]}


def animal(prefab, name, x, z, yaw=0.0, components=None, set_=None, active=True):
    o = {"prefab": "animals/" + prefab, "name": name, "position": placed(x, z, 0.05), "rotation": [0, yaw, 0]}
    if components:
        o["components"] = components
    if set_:
        o["set"] = set_
    if not active:
        o["active"] = False
    return o


def hunt_area(name, x, z):
    """Where the quest's prey lives: a marker for the minimap."""
    return {"name": name, "position": placed(x, z), "components": [marker(TARGET_MARK)]}


def quest_root(name, start, facing, children):
    start = spot(*start)
    KEEP_CLEAR.append((start[0], start[1], 12.0))
    return {"name": name, "active": False, "position": ground(*start, 0.1), "rotation": [0, yaw_to(start, facing), 0],
            "children": children}


def rel(root_pos, x, z, lift=0.0):
    """A child position relative to a root placed at root_pos (world x, z), on the ground."""
    g = ground(x, z, lift)
    return [round(g[0] - root_pos[0], 2), round(g[1] - root_pos[1], 2), round(g[2] - root_pos[2], 2)]


def place_children(root, kids):
    """Children are authored at world positions; make them relative to their quest root."""
    base = root["position"]
    for k in kids:
        p = k["position"]
        k["position"] = [round(p[0] - base[0], 2), round(p[1] - base[1], 2), round(p[2] - base[2], 2)]
    # A root has a rotation: undo it for the children, so what was placed stays put.
    yaw = math.radians(root.get("rotation", [0, 0, 0])[1])
    c, s = math.cos(yaw), math.sin(yaw)
    for k in kids:
        x, y, z = k["position"]
        k["position"] = [round(c * x - s * z, 2), y, round(s * x + c * z, 2)]
        if "rotation" in k:
            k["rotation"] = [k["rotation"][0], round(k["rotation"][1] - root["rotation"][1], 1), k["rotation"][2]]
    root["children"] = kids
    return root


# --- The quest chain ----------------------------------------------------------------------------
def rivals_for(name, start, finish, speeds):
    """Rivals lined up beside the start, running over the terrain to the finish."""
    out = []
    dx, dz = finish[0] - start[0], finish[1] - start[1]
    length = math.hypot(dx, dz)
    ux, uz = dx / length, dz / length
    for i, speed in enumerate(speeds):
        off = (i - (len(speeds) - 1) / 2.0) * 3.0 + (1.5 if i >= len(speeds) / 2 else -1.5)
        sx, sz = start[0] - uz * off, start[1] + ux * off
        ex, ez = finish[0] - uz * off * 0.5, finish[1] + ux * off * 0.5
        mid = [(sx + ex) / 2 + uz * 6 * (1 if i % 2 else -1), (sz + ez) / 2 - ux * 6 * (1 if i % 2 else -1)]
        points = [ground(*mid), ground(ex + ux * 4, ez + uz * 4)]
        r = fx.rival(f"{name}{i + 1}", ground(sx, sz), points, speed)
        species = ["Deer", "Zebra", "Wolf"][i % 3]
        r["components"][-1] = {"type": "AnimalModel", "species": species}
        r["rotation"] = [0, yaw_to((sx, sz), finish), 0]
        out.append(r)
    return out


def quests():
    """The records and their root objects, in the order of play."""
    records, roots = [], []

    def add(level, start, facing, objective, target, kids, kills=0, eats=0, checks=0):
        root = quest_root(f"Quest{len(records)}", start, facing, [])
        place_children(root, kids)
        roots.append(root)
        records.append({"SetAfterLevel": level, "Quest": {"ref": "Quests/" + root["name"]}, "QuestObjective": objective,
                        "TargetName": target, "EnemyKillInLevel": kills, "EatsInLevel": eats,
                        "CheckPointsInLevel": checks})

    # 0: the first hunt, in the valley below the den.
    add(1, (-20, -70), (40, 10), "Hunt three deer", "Deer",
        [hunt_area("Herd", 40, 30)] + [animal("Deer", f"ValleyDeer{i}", 30 + 9 * i, 25 + 5 * (i % 2), 200) for i in range(4)],
        kills=3)
    # 1: a big cat stalks the edge of the west forest.
    add(2, (-70, -60), (-170, -10), "Hunt the big cat", "BigCat",
        [animal("Cougar", "BigCat", -175, -10, 90, components=[marker(TARGET_MARK)])], kills=1)
    # 2: two lookouts on the northern hills.
    add(3, (60, 60), (0, 340), "Find the two lookouts", "Lookouts",
        [flag("NorthLookout", 0, 345), flag("EastLookout", 220, 250)], checks=2)
    # 3: hare carcasses around the den, for the kid.
    add(4, (-60, -80), DEN, "Collect three hare carcasses", "Hares",
        [{"prefab": "animals/HareCarcass", "name": f"HareCarcass{i}", "position": placed(x, z, 0.05),
          "components": [marker(TARGET_MARK)]}
         for i, (x, z) in enumerate([(-120, -85), (-70, -140), (-135, -130)])], checks=3)
    # 4: a race from the valley to the river's ford.
    race_start, race_end = (-10, -60), (10, 80)
    add(5, race_start, race_end, "Win the race to the river", "Finish",
        [dict(flag("FinishLine", *race_end, (1, 1, 1, 1)),
              components=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [16, 3, 2]},
                          marker(TARGET_MARK)])] +
        rivals_for("Rival", race_start, race_end, [5.6, 5.0, 4.6]), checks=1)
    # 5: the first care quest, at the den.
    add(6, (-80, -92), DEN, "Care for your kid", "Kid", [], eats=2, checks=5)
    # 6: boars in the west forest; the clan can be called from here on.
    add(7, (-170, 20), (-260, 40), "Hunt two boars", "Boar",
        [hunt_area("Wallow", -255, 45)] + [animal("Boar", f"ForestBoar{i}", -250 + 8 * i, 40 + 6 * i, 120) for i in range(3)],
        kills=2)
    # 7: the mate waits in the north meadow.
    add(8, (-30, 190), (-60, 300), "Find your mate", "Mate",
        [{"name": "MateSpot", "tag": "CheckPoint", "position": placed(-60, 300),
          "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [5, 3, 5]},
                         marker(TARGET_MARK)],
          "children": [{"name": "Mate", "position": [1.5, 0, 0], "rotation": [0, 200, 0],
                        "components": [{"type": "FollowPlayer", "enabled": False, "isMate": True, "master": {"ref": "Player"}},
                                       {"type": "AnimalModel", "species": "Leopard", "look": dict(fe.LEOPARD_LOOK, bodyColor=[0.86, 0.62, 0.34])}]}]}],
        checks=1)
    # 8: zebras on the east plains.
    add(9, (290, 40), (370, 90), "Hunt two zebras", "Zebra",
        [hunt_area("Herd", 375, 95)] + [animal("Zebra", f"PlainsZebra{i}", 365 + 7 * i, 90 + 5 * (i % 2), 250) for i in range(3)],
        kills=2)
    # 9: wolves by the spring lake; the pet can be called from here on.
    add(10, (-300, 230), (-400, 300), "Drive off two wolves", "Wolf",
        [hunt_area("Pack", -410, 300)] + [animal("Wolf", f"SpringWolf{i}", -410 + 6 * i, 295 + 5 * i, 120) for i in range(3)],
        kills=2)
    # 10: the three lakes.
    add(11, (-40, 60), (-60, 120), "Visit the three lakes", "Lakes",
        [flag("SpringShore", -300, 410, (0.2, 0.5, 0.9, 1)), flag("ReedShore", -275, -215, (0.2, 0.5, 0.9, 1)),
         flag("EastShore", 200, -270, (0.2, 0.5, 0.9, 1))], checks=3)
    # 11: a bear in the south-west hills.
    add(12, (-200, -240), (-300, -330), "Hunt the bear", "Bear",
        [animal("Bear", "HillBear", -300, -330, 40, components=[marker(TARGET_MARK)])], kills=1)
    # 12: a race over the east plains.
    race2_start, race2_end = (300, 0), (410, 180)
    add(13, race2_start, race2_end, "Win the race across the plains", "Finish",
        [dict(flag("FinishLine", *race2_end, (1, 1, 1, 1)),
              components=[{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [16, 3, 2]},
                          marker(TARGET_MARK)])] +
        rivals_for("Rival", race2_start, race2_end, [6.2, 5.6, 5.2]), checks=1)
    # 13: the tiger south of the east lake.
    add(14, (250, -120), (420, -390), "Hunt the tiger", "Tiger",
        [animal("Tiger", "LakeTiger", 420, -390, 300, components=[marker(TARGET_MARK)])], kills=1)
    # 14: hidden places in the south forest.
    add(15, (30, -200), (40, -330), "Find three hidden places", "Places",
        [flag("OldOak", -20, -300, (0.9, 0.8, 0.2, 1)), flag("FoxHole", 95, -350, (0.9, 0.8, 0.2, 1)),
         flag("Hollow", 20, -400, (0.9, 0.8, 0.2, 1))], checks=3)
    # 15: the second care quest.
    add(16, (-80, -92), DEN, "Care for your kid again", "Kid", [], eats=3, checks=6)
    # 16: the legendary bear at the foot of the south-west cliffs: the last quest.
    add(17, (-300, -150), (-420, -300), "Hunt the legendary bear", "Legend",
        [hunt_area("Lair", -420, -300),
         animal("Bear", "LegendBear", -420, -300, 30, set_={"StatusC": {"maxHealth": 600, "health": 600, "atk": 30}}),
         # Coming near wakes it and warns of it.
         {"name": "LegendWatch", "position": ground(-405, -292, 1),
          "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 60},
                         {"type": "ActivateOnCollision", "Objects": [{"ref": "Quests/Quest16/LegendBear"}],
                          "activeDistance": 60, "hasLegendaryAnimal": True}]}], kills=1)
    # 17: the end of the chain; never played.
    add(18, (-20, -70), (40, 10), "The journey is over", "End", [])
    return records, roots


def daily_missions():
    specs = [  # start, facing, objective, target, kills, checks, life, reward, content
        ((-40, 230), (-60, 300), "Hunt two deer in the north meadow", "Deer", 2, 0, 250, 150,
         [hunt_area("Herd", -60, 300)] + [animal("Deer", f"MeadowDeer{i}", -62 + 7 * i, 298 + 4 * i, 180) for i in range(3)]),
        ((30, -230), (40, -320), "Hunt three boars in the south forest", "Boar", 3, 0, 300, 250,
         [hunt_area("Wallow", 40, -320)] + [animal("Boar", f"SouthBoar{i}", 35 + 6 * i, -318 + 5 * i, 10) for i in range(4)]),
        ((60, 60), (0, 340), "Reach the two flags on the ridge", "Flags", 0, 2, 250, 200,
         [flag("RidgeWest", -40, 360), flag("RidgeEast", 50, 370)]),
        ((-330, 250), (-410, 300), "Hunt a wolf", "Wolf", 1, 0, 400, 300,
         [animal("Wolf", "MissionWolf", -410, 300, 120, components=[marker(TARGET_MARK)])]),
        ((300, 50), (375, 95), "Hunt two zebras", "Zebra", 2, 0, 250, 200,
         [hunt_area("Herd", 375, 95)] + [animal("Zebra", f"MissionZebra{i}", 370 + 6 * i, 92, 250) for i in range(3)]),
        ((-200, -240), (-300, -330), "Hunt the bear", "Bear", 1, 0, 500, 500,
         [animal("Bear", "MissionBear", -300, -330, 40, components=[marker(TARGET_MARK)])]),
    ]
    records, roots = [], []
    for i, (start, facing, objective, target, kills, checks, life, reward, kids) in enumerate(specs):
        root = quest_root(f"Mission{i}", start, facing, [])
        place_children(root, kids)
        roots.append(root)
        records.append({"Mission": {"ref": "Missions/" + root["name"]}, "PlayerMaxLife": life, "Objective": objective,
                        "TargetName": target, "MissionReward": reward, "EnemyKillInLevel": kills,
                        "CheckPointsInLevel": checks})
    return records, roots


# Cut scenes: (quest or mission index, for a daily mission, where, looking at, actors, lines)
CUT_SCENES = [
    (4, False, (-4, -42), (0, -20), [("Deer", -6, -20), ("Zebra", 0, -18), ("Wolf", 6, -20)], 2),
    (7, False, (-52, 284), (-60, 300), [("Leopard", -60, 300)], 2),
    (16, False, (-408, -284), (-420, -300), [("Bear", -420, -300)], 3),
    (0, True, (-50, 286), (-60, 300), [("Deer", -60, 300), ("Deer", -55, 305)], 1),
]


def cut_scenes():
    records, roots = [], []
    for i, (use, dm, eye, look, actors, lines) in enumerate(CUT_SCENES):
        eye = spot(*eye)
        cam_pos = ground(*eye, 3.0)
        target = ground(*look, 1.0)
        dx, dy, dz = target[0] - cam_pos[0], target[1] - cam_pos[1], target[2] - cam_pos[2]
        pitch = round(-math.degrees(math.atan2(dy, math.hypot(dx, dz))), 1)
        kids = [{"name": "Camera", "position": cam_pos, "rotation": [pitch, yaw_to(eye, look), 0],
                 "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 600, "depth": 5}]}]
        for k, (species, x, z) in enumerate(actors):
            look_ = dict(fe.LEOPARD_LOOK, bodyColor=[0.86, 0.62, 0.34]) if species == "Leopard" else None
            model = {"type": "AnimalModel", "species": species}
            if look_:
                model["look"] = look_
            kids.append({"name": f"Actor{k}", "position": ground(x, z, 0.05), "rotation": [0, yaw_to((x, z), eye), 0],
                         "components": [model]})
        roots.append({"name": f"CutScene{i}", "active": False, "children": kids})
        records.append({"UseInLevel": use, "ForDailyMission": dm, "Dialogues": [f"CS_Ins_{i}{j}" for j in range(lines)],
                        "CutScene": {"ref": f"CutScenes/CutScene{i}"}})
    return records, roots


# --- The world's look and bounds ----------------------------------------------------------------
def water_objects():
    """Water tiles on a 100 m grid wherever the ground dips under the water level. The
    surfaces share one level and abut, so the ground itself draws the shore; each tile has
    a swimming volume under the surface and a drinking volume across it."""
    tiles = []
    step = 100.0
    n = int(SIZE / step)
    for tj in range(n):
        for ti in range(n):
            x0, z0 = ORIGIN + ti * step, ORIGIN + tj * step
            wet = any(LAND.at(x0 + a * 5, z0 + b * 5) < WATER + 0.2 for a in range(21) for b in range(21))
            if not wet:
                continue
            cx, cz = x0 + step / 2, z0 + step / 2
            name = f"Water_{ti}_{tj}"
            tiles.append({"name": name, "tag": "Water", "position": [cx, WATER, cz],
                          "components": [{"type": "WaterSurface", "size": [step, step], "waveHeight": 0.05}],
                          "children": [
                              {"name": "Swim", "tag": "Swim", "position": [0, -8, 0],
                               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [step, 16, step]}]},
                              {"name": "Drink", "tag": "Water", "position": [0, 0.1, 0],
                               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [step, 2.2, step]}]}]})
    return {"name": "Water", "children": tiles}


def fence():
    walls = []
    for name, pos, size in [("North", [0, 60, FENCE], [2 * FENCE, 240, 4]), ("South", [0, 60, -FENCE], [2 * FENCE, 240, 4]),
                            ("East", [FENCE, 60, 0], [4, 240, 2 * FENCE]), ("West", [-FENCE, 60, 0], [4, 240, 2 * FENCE])]:
        walls.append({"name": name, "position": pos, "components": [{"type": "BoxCollider", "size": size}]})
    return {"name": "Fence", "children": walls}


def near_water(x, z, margin):
    if river_distance(x, z) < RIVER_HALF_WIDTH + margin:
        return True
    return any(math.hypot(x - cx, z - cz) < r + margin for _, (cx, cz), r in LAKES)


KEEP_CLEAR = []  # (x, z, radius): paths and quest places kept free of trees and rocks


# Forests and rock fields are Scatter components: the engine places their trees and rocks at
# load from a seed, an area, a density and rules, so the level holds a few lines per forest.
# The rules here mirror the engine's closely enough to choose densities that give the numbers
# of trees the valley was designed with.
PROPS = {  # prefab: its root
    "props/Pine": {"name": "Tree", "components": [
        {"type": "Tree", "kind": "Pine", "height": 10, "crownRadius": 2.6, "trunkRadius": 0.28,
         "leafColor": [0.15, 0.41, 0.18]},
        {"type": "CapsuleCollider", "radius": 0.43, "height": 4, "center": [0, 2, 0]}]},
    "props/Broadleaf": {"name": "Tree", "components": [
        {"type": "Tree", "kind": "Broadleaf", "height": 8, "crownRadius": 2.08, "trunkRadius": 0.22,
         "leafColor": [0.15, 0.41, 0.18]},
        {"type": "CapsuleCollider", "radius": 0.37, "height": 4, "center": [0, 2, 0]}]},
    # Size 1: a copy's scale is its size. The collider is a little narrower than the stone.
    "props/Rock": {"name": "Rock", "components": [
        {"type": "Rock", "size": [1, 1, 1], "color": [0.5, 0.475, 0.45]},
        {"type": "BoxCollider", "size": [0.8, 1, 0.8]}]},
}
PROP_HEIGHT = {"props/Pine": 10.0, "props/Broadleaf": 8.0}
LEAVES = {"field": "Tree.leafColor", "from": [0.1, 0.34, 0.14], "to": [0.2, 0.48, 0.22]}
SHAPE_SEED = {"field": "Tree.seed", "from": [0], "to": [99999]}


def tree_species(prefab, weight, low, high, crown=(0.22, 0.3), trunk=None, leaves=None, yaw=True):
    """A kind of tree `low`..`high` metres tall."""
    h = PROP_HEIGHT[prefab]
    vary = [SHAPE_SEED, {"field": "Tree.crownRadius", "from": [round(h * crown[0], 3)], "to": [round(h * crown[1], 3)]}]
    if trunk:
        vary.append({"field": "Tree.trunkRadius", "from": [round(h * trunk, 3)], "to": [round(h * trunk, 3)]})
    vary.append(leaves or LEAVES)
    out = {"prefab": {"prefab": prefab}, "weight": weight, "scale": [round(low / h, 4), round(high / h, 4)], "sink": 0.1,
           "vary": vary}
    if not yaw:
        out["randomYaw"] = False
    return out


def meadow_clearings(scale):
    return [(cx, cz, r * scale) for _, (cx, cz), r in MEADOWS]


RACE_PATHS = []  # (a, b, width): race tracks kept free of trees and rocks


def scatter(name, seed, centre, rules, mix, count, radius=None, polygon=None, band=0.0, spacing=0.0, density=None):
    """A Scatter object whose density gives about `count` objects after its rules (or `density`
    itself, where a spacing thins the candidates further)."""
    cx, cz = centre
    reach = radius if radius else max(max(abs(x), abs(z)) for x, z in polygon) * 1.5
    clearings = [(x - cx, z - cz, r) for x, z, r in meadow_clearings(rules["meadow"]) + KEEP_CLEAR
                 if r > 0 and math.hypot(x - cx, z - cz) < reach + r]
    paths = [{"points": [[a[0] - cx, a[1] - cz], [b[0] - cx, b[1] - cz]], "width": w} for a, b, w in RACE_PATHS]

    def inside(x, z):
        if radius:
            d = math.hypot(x, z)
            return d <= radius and (band <= 0 or d >= radius - band)
        xs = [p[0] for p in polygon]
        zs = [p[1] for p in polygon]  # the polygons here are axis-aligned boxes
        if not (min(xs) <= x <= max(xs) and min(zs) <= z <= max(zs)):
            return False
        return band <= 0 or min(x - min(xs), max(xs) - x, z - min(zs), max(zs) - z) <= band

    def kept(x, z):
        if any(math.hypot(x - a, z - b) < r for a, b, r in clearings):
            return False
        if any(seg_distance((x, z), (p["points"][0][0], p["points"][0][1]), (p["points"][1][0], p["points"][1][1])) < p["width"] / 2
               for p in paths):
            return False
        wx, wz = cx + x, cz + z
        if LAND.slope(wx, wz) > rules["slope"]:
            return False
        m = rules["water"]
        return all(LAND.at(wx + m * math.cos(k * math.pi / 4), wz + m * math.sin(k * math.pi / 4)) >= WATER
                   for k in range(8)) and LAND.at(wx, wz) >= WATER

    # The share of the area the rules keep, counted on a grid.
    if radius:
        lo, hi = (-radius, -radius), (radius, radius)
    else:
        lo = (min(p[0] for p in polygon), min(p[1] for p in polygon))
        hi = (max(p[0] for p in polygon), max(p[1] for p in polygon))
    n = 120
    total = keep = 0
    for j in range(n):
        for i in range(n):
            x = lo[0] + (hi[0] - lo[0]) * (i + 0.5) / n
            z = lo[1] + (hi[1] - lo[1]) * (j + 0.5) / n
            if inside(x, z):
                total += 1
                keep += kept(x, z)
    area_ha = total * (hi[0] - lo[0]) * (hi[1] - lo[1]) / (n * n) / 10000.0
    if density is None:
        density = round(count / (area_ha * keep / total), 2)
    comp = {"type": "Scatter", "seed": seed, "density": density}
    if radius:
        comp["radius"] = radius
    else:
        comp["polygon"] = [list(p) for p in polygon]
    if band:
        comp["band"] = band
    if spacing:
        comp["spacing"] = spacing
    comp.update({"terrain": {"ref": "Terrain"}, "maxSlope": rules["slope"], "avoidWater": True, "waterLevel": WATER,
                 "waterMargin": rules["water"], "mix": mix,
                 "clearings": [[round(x, 2), round(z, 2), round(r, 2)] for x, z, r in clearings], "paths": paths})
    return {"name": name, "position": [cx, 0, cz], "components": [comp]}


def forests():
    groups = []
    for k, (name, centre, radius, count, kinds) in enumerate(FORESTS):
        pines = kinds.count("Pine")
        mix = [tree_species("props/Pine", pines, 7, 13)] if pines else []
        if len(kinds) > pines:
            mix.append(tree_species("props/Broadleaf", len(kinds) - pines, 6, 10))
        groups.append(scatter(name, 22 + k, centre, {"meadow": 0.9, "slope": 28, "water": 4}, mix, count, radius=radius))
    # Lone trees over the open land.
    plain = {"field": "Tree.leafColor", "from": [0.18, 0.44, 0.18], "to": [0.18, 0.44, 0.18]}
    lone = [tree_species("props/Broadleaf", 2, 6, 11, (0.27, 0.27), 0.03, plain, yaw=False),
            tree_species("props/Pine", 1, 6, 11, (0.27, 0.27), 0.03, plain, yaw=False)]
    e = EDGE - 20
    groups.append(scatter("LoneTrees", 27, (0, 0), {"meadow": 1.0, "slope": 25, "water": 8}, lone, 160,
                          polygon=[(-e, -e), (e, -e), (e, e), (-e, e)]))
    return {"name": "Forests", "children": groups}


def rock_species(name, scale, stretch_min, stretch_max, grey_from, grey_to):
    def color(g):
        return [round(g, 3), round(g * 0.95, 3), round(g * 0.9, 3)]
    return {"prefab": {"prefab": "props/Rock"}, "name": name, "scale": list(scale), "stretchMin": stretch_min,
            "stretchMax": stretch_max, "sink": 0.25,
            "vary": [{"field": "Rock.seed", "from": [0], "to": [99999]},
                     {"field": "Rock.color", "from": color(grey_from), "to": color(grey_to)}]}


def rocks():
    field = rock_species("Rock", (0.8, 3.2), [0.9, 0.6, 1], [1.5, 1.0, 1], 0.42, 0.58)
    boulders = rock_species("Boulder", (3, 7), [1.3, 0.9, 1], [1.3, 0.9, 1], 0.46, 0.46)
    boulders["vary"][1] = {"field": "Rock.color", "from": [0.46, 0.43, 0.41], "to": [0.46, 0.43, 0.41]}
    e = EDGE
    square = [(-e, -e), (e, -e), (e, e), (-e, e)]
    return {"name": "Rocks", "children": [
        scatter("Stones", 5, (0, 0), {"meadow": 0.8, "slope": 90, "water": 2}, [field], 260, polygon=square),
        # Boulders below the cliffs.
        # Boulders below the cliffs, in a loose row: many candidates, kept some 32 m apart.
        scatter("Boulders", 6, (0, 0), {"meadow": 0.0, "slope": 90, "water": 2}, [boulders], 0, polygon=square, band=10,
                spacing=32, density=200)]}


def rock(name, x, z, size, seed, color=(0.52, 0.49, 0.46)):
    return {"name": name, "position": ground(x, z, -size[1] * 0.25), "rotation": [0, (seed * 47) % 360, 0],
            "components": [{"type": "Rock", "seed": seed, "size": [round(v, 2) for v in size], "color": list(color)},
                           {"type": "BoxCollider", "size": [round(size[0] * 0.8, 2), round(size[1], 2), round(size[2] * 0.8, 2)]}]}


def den():
    """The family's den: a ring of boulders round a dark hollow under a slab."""
    x0, z0 = DEN
    kids = []
    for k in range(9):
        a = math.radians(40 + k * 32)
        kids.append(rock(f"Wall{k}", x0 + math.cos(a) * 6, z0 + math.sin(a) * 6, (3.4, 3.0, 2.6), 900 + k, (0.4, 0.36, 0.33)))
    kids.append(rock("Roof", x0 + 1, z0 + 1.5, (9, 1.4, 8), 950, (0.38, 0.35, 0.32)))
    kids[-1]["position"][1] = round(LAND.at(x0, z0) + 1.3, 2)  # resting on the walls
    kids.append(mesh("Hollow", "Sphere", ground(x0, z0, 0.2), [5, 1.2, 5], [0.12, 0.1, 0.08, 1]))
    kids.append(mesh("Bedding", "Cylinder", ground(x0 - 1, z0 - 1, 0.05), [3, 0.1, 3], [0.6, 0.5, 0.28, 1]))
    # Where the family lies: in the mouth of the den, between the last wall and the first.
    mouth = math.radians(40 + 8 * 32 + 52)
    kids.append({"name": "Nest", "position": ground(x0 + math.cos(mouth) * 4.5, z0 + math.sin(mouth) * 4.5, 0.05)})
    # The den stands where its marker shows it; its parts are placed relative to it.
    origin = ground(x0, z0)
    for k in kids:
        k["position"] = [round(k["position"][i] - origin[i], 2) for i in range(3)]
    return {"name": "Den", "position": origin, "children": kids,
            "components": [{"type": "MinimapMarker", "color": list(HOME_COLOR), "radius": HOME_RADIUS, "label": "MapDen"},
                           {"type": "Den", "dayCycle": {"ref": "Director"}, "bed": {"ref": "Den/Nest"}, "restRadius": 9}]}


# --- The family and the territories -------------------------------------------------------------
HOME_RADIUS = 45.0    # metres of ground the den holds
HOME_COLOR = (0.9, 0.75, 0.3, 0.45)
RIVALS = [  # name, centre, radius, template prefab, count, model override, challenge/defeat terms
    ("RivalLeopards", (430, -110), 55.0, "Cougar", 2, "Leopard", "RivalLeopards"),
    ("WolfPack", (-430, -40), 55.0, "Wolf", 3, None, "WolfPack"),
]
MATE_LOOK = dict(fe.LEOPARD_LOOK, bodyColor=[0.86, 0.62, 0.34])
# The cub by stage: a newborn is small, big-headed and pale-coated; a young one lankier and
# golden; a grown one has its parents' proportions and coat. (The model shows the size and the
# coat; the proportions are for bodies drawn without it.)
CUB_LOOKS = [
    dict(fe.LEOPARD_LOOK, bodyLength=0.55, bodyHeight=0.3, legLength=0.24, headSize=0.3, headLength=0.36, tailLength=0.5,
         bodyColor=[0.93, 0.82, 0.62], bodyTexture="coat_snow"),
    dict(fe.LEOPARD_LOOK, bodyLength=0.8, bodyHeight=0.36, legLength=0.36, headSize=0.26, bodyColor=[0.9, 0.72, 0.45],
         bodyTexture="coat_gold"),
    dict(fe.LEOPARD_LOOK, bodyColor=[0.86, 0.64, 0.36], bodyTexture="coat_leopard"),
]


def family_objects():
    """The mate who joins after its quest, the cub at the den, and the territories."""
    x0, z0 = DEN
    mate = {"name": "Partner", "tag": "Ally", "active": False, "position": ground(x0 + 2, z0 + 3, 0.3),
            "components": [{"type": "CharacterController", "height": 1.0, "radius": 0.45, "center": [0, 0.5, 0]},
                           {"type": "StatusC", "characterName": "Leopard", "maxHealth": 160, "health": 160, "atk": 12},
                           {"type": "AIfriendC", "master": {"ref": "Player"}, "approachDistance": 1.8, "detectRange": 25,
                            "speed": 6, "attackAnimation": ["Attack", "Bite"], "attackPrefab": {"prefab": "attacks/BigCatClaw"},
                            "attackPoint": {"ref": "Partner/Mouth"}},
                           {"type": "AnimalModel", "species": "Leopard", "look": MATE_LOOK}],
            "children": [{"name": "Mouth", "position": [0, 0.5, 1.0]}]}
    cub = {"name": "Cub", "tag": "Friend", "position": ground(x0 - 2, z0, 0.3),
           "components": [{"type": "CharacterController", "height": 0.8, "radius": 0.4, "center": [0, 0.4, 0]},
                          {"type": "StatusC", "characterName": "Leopard", "maxHealth": 80, "health": 80, "atk": 4},
                          {"type": "FollowPlayer", "master": {"ref": "Player"}, "masterDistance": 1.6},
                          {"type": "AIfriendC", "enabled": False, "master": {"ref": "Player"}, "preyName": "Hare",
                           "approachDistance": 2, "detectRange": 30, "speed": 6, "attackAnimation": ["Attack"],
                           "attackPrefab": {"prefab": "attacks/BigCatClaw"}, "attackPoint": {"ref": "Cub/Mouth"}},
                          {"type": "AnimalModel", "species": "Leopard", "look": CUB_LOOKS[0]},
                          {"type": "Cub", "home": {"ref": "Den/Nest"}, "meat": {"ref": "Family/CarriedMeat"},
                           "stageLook": CUB_LOOKS}],
           "children": [{"name": "Mouth", "position": [0, 0.4, 0.8]}]}
    mark = {"name": "MarkTemplate", "active": False,
            "components": [{"type": "MinimapMarker", "color": list(HOME_COLOR), "radius": 30}],
            "children": [mesh("Scent", "Cylinder", [0, 0.02, 0], [0.7, 0.02, 0.7], [0.35, 0.25, 0.15, 1])]}
    meat = dict(mesh("CarriedMeat", "Sphere", [0, 0, 0], [0.35, 0.2, 0.25], [0.6, 0.12, 0.1, 1]), active=False)
    family = {"name": "Family",
              "components": [{"type": "FamilyMate", "mate": {"ref": "Partner"}, "stayPoint": {"ref": "Family/StayPoint"},
                              "joinAfterQuest": 7, "suggestions": [f"MateName{i}" for i in range(5)]},
                             {"type": "Territory", "markTemplate": {"ref": "Family/MarkTemplate"}, "homeRadius": HOME_RADIUS,
                              "markRadius": 30, "markHours": 72, "playerColor": list(HOME_COLOR)}],
              "children": [{"name": "StayPoint"}, mark, meat]}
    groups = []
    for name, (cx, cz), radius, prefab, count, model, terms in RIVALS:
        centre = placed(cx, cz, 0, clear=0)
        template = {"prefab": "animals/" + prefab, "name": "Member", "active": False, "position": [0, 0, 0]}
        if model:
            template["set"] = {"AnimalModel": {"species": model, "look": dict(fe.LEOPARD_LOOK, bodyColor=[0.7, 0.5, 0.28])}}
        groups.append({"name": name, "position": centre,
                       "components": [{"type": "MinimapMarker", "color": [0.85, 0.3, 0.25, 0.35], "radius": radius},
                                      {"type": "RivalGroup", "member": {"ref": f"Rivals/{name}/Member"}, "count": count,
                                       "radius": radius, "challengeTerm": terms + "Challenge", "defeatTerm": terms + "Defeated",
                                       "playerColor": list(HOME_COLOR)}],
                       "children": [template]})
    return [mate, cub, family, {"name": "Rivals", "children": groups}]


# --- Population -----------------------------------------------------------------------------
ZONES = [  # name, centre, radius, templates
    ("ValleyZone", (10, -20), 70.0, ["Deer", "Deer", "Hare"]),
    ("DenZone", DEN, 32.0, ["Hare"]),
    ("NorthMeadowZone", (-60, 290), 65.0, ["Deer", "Hare"]),
    ("PlainsZone", (370, 90), 85.0, ["Zebra", "Zebra", "Deer"]),
    ("WestForestZone", (-300, 40), 90.0, ["Boar", "Boar", "Deer"]),
    ("SouthForestZone", (40, -330), 80.0, ["Boar", "Hare"]),
    ("NorthWestEdge", (-430, 280), 55.0, ["Wolf"]),
    ("NorthEastEdge", (430, 430), 55.0, ["Cougar"]),
    ("SouthEastEdge", (440, -420), 50.0, ["Tiger"]),
    ("SouthWestEdge", (-430, -430), 50.0, ["Bear"]),
]
POPULATION = 26  # pooled animals kept in the world at once, over every zone
# The herds' summer and winter grounds: the share of the population a zone fills in summer,
# autumn, winter and spring. The open meadows and plains are summer grounds, the sheltering
# forests winter ones; the valley and the den (the first quests' hunting grounds) never empty.
SEASON_WEIGHTS = {
    "NorthMeadowZone": [1, 0.7, 0.3, 0.7],
    "PlainsZone": [1, 0.8, 0.35, 0.8],
    "WestForestZone": [0.5, 0.8, 1, 0.8],
    "SouthForestZone": [0.5, 0.8, 1, 0.8],
}
HERDS = [  # species, centre, count, spread
    ("Deer", (30, 0), 4, 18), ("Deer", (-70, 300), 3, 15), ("Hare", (-80, -120), 3, 12), ("Hare", (60, -60), 2, 12),
    ("Zebra", (390, 110), 4, 18), ("Boar", (-300, 70), 3, 20), ("Boar", (60, -300), 2, 15), ("Wolf", (-440, 250), 2, 10),
    ("Cougar", (420, 400), 1, 5), ("Tiger", (455, -440), 1, 5), ("Bear", (-440, -440), 1, 5),
]


def wild_animals():
    rng = random.Random(9)
    kids = []
    for name, (x, z), r, templates in ZONES:
        kids.append({"name": name, "position": ground(x, z, 0.5),
                     "components": [{"type": "SphereCollider", "isTrigger": True, "radius": r},
                                    {"type": "SpawnSystem", "SpawnerTag": "Enemy", "maxEnemies": POPULATION,
                                     "spawnRadiusMin": round(r * 0.25, 1), "spawnRadiusMax": round(r * 0.7, 1),
                                     "spawnDelay": 0.6, "spawnHeightOffset": 0.3,
                                     "enemyPrefab": [{"prefab": "animals/" + t} for t in templates],
                                     **({"seasonWeights": SEASON_WEIGHTS[name]} if name in SEASON_WEIGHTS else {})}]})
    herds = []
    for k, (species, (cx, cz), count, spread) in enumerate(HERDS):
        for i in range(count):
            for _ in range(20):
                x, z = cx + rng.uniform(-spread, spread), cz + rng.uniform(-spread, spread)
                if not near_water(x, z, 3) and LAND.slope(x, z) < 25:
                    break
            herds.append(animal(species, f"{species}{k}_{i}", x, z, round(rng.uniform(0, 360))))
    kids.append({"name": "Herds", "children": herds})
    return {"name": "WildAnimals", "active": False, "children": kids}


def carcasses():
    spots = [("Deer", 70, -40), ("Zebra", 330, 60), ("Boar", -240, 10), ("Deer", -90, 250), ("Boar", 20, -260),
             ("Deer", -40, -20)]
    return {"name": "Carcasses", "children": [
        {"prefab": f"animals/{s}Carcass", "name": f"{s}Carcass{i}", "position": ground(x, z, 0.05),
         "set": {"DestroyObjectC": {"duration": 600}}}
        for i, (s, x, z) in enumerate(spots)]}


# --- The player and the interface ---------------------------------------------------------------
# The glow round the player while a special attack is cast.
STRIKE_AURA = {"name": "StrikeAura", "active": False, "position": [0, 0.6, 0],
               "components": [{"type": "ParticleEffect", "rate": 80, "loop": True, "lifetimeMin": 0.3, "lifetimeMax": 0.6,
                               "speedMin": 0.5, "speedMax": 1.5, "radius": 0.9, "gravity": -1, "startSize": 0.18,
                               "endSize": 0.02, "startColor": [1, 0.4, 0.2, 1], "endColor": [1, 0.1, 0.05, 0]}]}


def weather():
    """The year and its weather over the day cycle (scene/Weather.h): rain and snow fall
    around the camera, the land wears the season through the terrain's SeasonLook."""
    def fall(name, **fields):
        effect = {"type": "ParticleEffect", "loop": True, "playOnAwake": False, "rate": 0, "maxParticles": 1,
                  "direction": [0.04, -1, 0], "gravity": 0}
        effect.update(fields)
        return {"name": name, "components": [effect]}
    return {"name": "Weather",
            "components": [{"type": "Weather", "dayCycle": {"ref": "Director"}, "sun": {"ref": "Sun"},
                            "sky": {"ref": "Sky"}, "look": {"ref": "Terrain"}, "rain": {"ref": "Weather/Rain"},
                            "snow": {"ref": "Weather/Snow"}, "label": {"ref": "Weather/Canvas/Label"}}],
            "children": [
                # The season and the weather, small under the coins.
                {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                    {"name": "Label", "components": [
                        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                         "anchoredPosition": [0, -96], "sizeDelta": [420, 40]},
                        {"type": "Text", "fontSize": 26, "color": [1, 1, 1, 0.85], "alignment": "MiddleCenter",
                         "raycastTarget": False}]}]},
                # Drops are thin streaks, as long as they fall in 1/25 s; flakes are round.
                fall("Rain", lifetimeMin=0.8, lifetimeMax=1.1, speedMin=14, speedMax=17, spread=3, radius=16,
                     startSize=0.035, endSize=0.03, stretch=0.04, startColor=[0.75, 0.8, 0.9, 0.45],
                     endColor=[0.75, 0.8, 0.9, 0.3]),
                fall("Snow", lifetimeMin=4.5, lifetimeMax=6, speedMin=1.2, speedMax=2.2, spread=30, radius=18,
                     startSize=0.14, endSize=0.11, startColor=[0.96, 0.97, 1, 0.95], endColor=[0.96, 0.97, 1, 0.8]),
            ]}


def player_object(start):
    """The playable leopard: the full character of the species work, with the level's gauges,
    needs and effects (tools/level_ui.py)."""
    parts = lui.player_components()
    extra = [parts[t] for t in ("PlayerStatus", "GamePlay", "HealthBarCanvasC", "HitOnpoint")]
    parts["HitOnpoint"]["CastEffect"] = {"ref": "Player/StrikeAura"}
    kids = lui.player_effects() + fe.hat_objects()
    return {"prefab": "animals/Player", "name": "Player", "position": start[0], "rotation": [0, start[1], 0],
            "set": {"StatusC": {"poisonEffect": {"prefab": "effects/PoisonBubbles"},
                                "silenceEffect": {"prefab": "effects/SilenceMist"}, "stunEffect": {"prefab": "effects/StunStars"},
                                "webbedUpEffect": {"prefab": "effects/WebStrands"}},
                    "AttackTriggerC": {"Maincam": {"ref": "PlayerCamera"}, "OtherCam": {"ref": "Player/OtherCam"}}},
            "components": extra + [
                {"type": "FallRecovery"}],
            "children": kids + [STRIKE_AURA]}


# --- Assembly -----------------------------------------------------------------------------------
def companions(p0):
    """The clan, the pet and the kid, waiting beside the player's start until they are called."""
    def companion(name, species, dx, look, tag="Ally", hp=60):
        return {"name": name, "tag": tag, "active": False, "position": [p0[0] + dx, p0[1], p0[2] - 2],
                "components": [{"type": "StatusC", "characterName": species, "maxHealth": hp, "health": hp, "atk": 6},
                               {"type": "AIfriendC", "master": {"ref": "Player"}},
                               {"type": "AnimalModel", "species": species, "look": look}]}

    clan = {"name": "Clan", "children": [companion(f"Kin{i}", "Leopard", i - 2, dict(fe.LEOPARD_LOOK, bodyColor=[0.82, 0.6, 0.3]))
                                         for i in (1, 2, 3)]}
    pet = companion("Pet", "Wolf", 2, {"bodyLength": 0.7, "bodyHeight": 0.35, "legLength": 0.3, "bodyColor": [0.85, 0.4, 0.1],
                                       "earShape": "Pointed"}, hp=40)
    kid = {"name": "Kid", "tag": "Friend", "active": False, "position": [p0[0] - 2, p0[1], p0[2] - 1],
           "components": [{"type": "FollowPlayer", "master": {"ref": "Player"}},
                          {"type": "AnimalModel", "species": "Leopard",
                           "look": dict(fe.LEOPARD_LOOK, bodyLength=0.62, bodyHeight=0.28, legLength=0.26, headSize=0.24)}]}

    return clan, pet, kid


def camera_object(p0):
    """The follow camera behind the player's start."""
    camera = {"name": "PlayerCamera", "tag": "MainCamera", "position": [p0[0], p0[1] + 2.5, p0[2] - 5], "rotation": [14, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 700}, {"type": "AudioListener"},
                             {"type": "ARPGcameraC", "target": {"ref": "Player"}, "targetBody": {"ref": "Player"},
                              "targetHeight": 1.1, "distance": 5, "minDistance": 1.5, "maxDistance": 8, "lookAngle": 14,
                              "rotationDampening": 4},
                             {"type": "CameraShake", "duration": 0.25, "magnitude": 0.12}]}
    return camera


def quest_manager(q_records, dm_records, cs_records):
    """The level's quest controller over its quests, missions and cut scenes."""
    qm = {"type": "QuestManager", "Player": [{"ref": "Player"}], "Quest": q_records, "DailyMission": dm_records,
          "CutScenes": cs_records, "WildAnimals": {"ref": "WildAnimals"}, "Clans": {"ref": "Clan"},
          "Pet": {"ref": "Pet"}, "Kid": {"ref": "Kid"}, "BasicInstructions": ["B_Ins0", "B_Ins1", "B_Ins2"],
          "P_Tex": [c for c, _ in fe.COATS], "Hats": [{"ref": "Player/" + h} for h, _ in fe.HATS],
          "PlayerSkin": [{"ref": "Player"}], "MainCam": {"ref": "PlayerCamera"}, "OtherCam": {"ref": "Player/OtherCam"},
          "companions": [{"ref": f"Clan/Kin{i}"} for i in (1, 2, 3)],
          "Unlock_Clan_At": 6, "Unlock_Pet_At": 9, "UnlockSkill_1_At": 3, "UnlockSkill_2_At": 8,
          **lui.quest_manager_fields()}
    return {"name": "QuestManager", "components": [qm]}


def build():
    global LAND
    for a, b in [((-10, -60), (10, 80)), ((300, 0), (410, 180))]:  # race tracks
        RACE_PATHS.append((a, b, 28))
    KEEP_CLEAR.append((DEN[0], DEN[1], 22))
    LAND = Land(build_heights())

    q_records, q_roots = quests()
    dm_records, dm_roots = daily_missions()
    cs_records, cs_roots = cut_scenes()
    first = q_roots[0]
    qm_obj = quest_manager(q_records, dm_records, cs_records)
    # The start buttons of both races set their rivals off.
    ui, care = lui.interface_instance([lui.call(f"Quests/Quest{q}/Rival{i}", "StartRacing") for q in (4, 12) for i in (1, 2, 3)])

    start = (first["position"], first["rotation"][1])
    player = player_object(start)
    p0 = first["position"]

    clan, pet, kid = companions(p0)
    camera = camera_object(p0)
    objects = [
        {"name": "Terrain", "position": [ORIGIN, 0, ORIGIN],
         "components": [{"type": "TerrainCollider", "terrain": {"size": [SIZE, HEIGHT, SIZE], "image": TERRAIN_IMAGE}},
                        {"type": "TerrainLook"}, {"type": "SeasonLook"},
                        # The animals' ways round trees, rocks, cliffs and deep water, built at the start.
                        {"type": "NavMesh"}]},
        {"name": "Sun", "rotation": [48, -35, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "Skybox", "fogStart": 160, "fogEnd": 650}]},
        {"name": "Director", "components": [{"type": "DayCycle", "sun": {"ref": "Sun"}, "sky": {"ref": "Sky"}}]},
        weather(),
        camera,
        player,
        water_objects(),
        fence(),
        forests(),
        rocks(),
        den(),
        *family_objects(),
        {"name": "Quests", "children": q_roots},
        {"name": "Missions", "children": dm_roots},
        {"name": "CutScenes", "children": cs_roots},
        wild_animals(),
        carcasses(),
        clan, pet, kid,
        {"name": "Analytics", "components": [{"type": "FbAnalytics"}]},
        # The level's sound beyond what its characters play: ambience and interface clicks.
        *lui.sound_objects(),
        # The interface and the care screen (tools/level_ui.py).
        ui,
        care,
        qm_obj,
    ]
    return objects


def main():
    objects = build()
    outputs = {os.path.join(SCENES, "GamePlay.json"): generated_json({"objects": objects}, "tools/make_world.py"),
               os.path.join(fe.TEXTURES, "world_terrain.pgm"): LAND.pgm()}
    os.makedirs(os.path.join(ROOT, "content", "prefabs", "props"), exist_ok=True)
    for name, root in PROPS.items():
        outputs[os.path.join(ROOT, "content", "prefabs", name + ".json")] = generated_json({"root": root}, "tools/make_world.py")
    return write_or_check(outputs, "tools/make_world.py")


if __name__ == "__main__":
    sys.exit(main())
