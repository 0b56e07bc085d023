#!/usr/bin/env python3
"""Writes the level "Jungle" (content/scenes/Jungle.json and its terrain): a rain-forest valley
smaller than the world, with a lagoon fed by a stream, dense broadleaf forest, misty air, and
tigers, boars, deer and hares. It is free roam: it holds no quests, so the quest controller
lets the player roam from the start. Built with the world's own pieces (tools/make_world.py)
over the valley's own land, water, forests and animals.

    python3 tools/make_jungle.py [--check]"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import gen_frontend as fe  # noqa: E402
from generated import generated_json, write_or_check  # noqa: E402
import level_ui as lui  # noqa: E402
import make_world as mw  # noqa: E402

TOOL = "tools/make_jungle.py"
TERRAIN_IMAGE = "textures/jungle_terrain.pgm"
START = (-60.0, 30.0)  # where the player comes in, on the valley floor west of the lagoon

# The valley: its land, water and forests, in the world's terms (see tools/make_world.py).
VALLEY = dict(
    SIZE=600.0, RES=129, HEIGHT=90.0, WATER=10.0, EDGE=240.0, FENCE=270.0,
    RIVER=[(-230, 180), (-150, 120), (-70, 90), (0, 40), (60, -20)], RIVER_HALF_WIDTH=6.0,
    LAKES=[("Lagoon", (80, -40), 45.0), ("Pool", (-150, -140), 18.0)],
    FORDS=[(-110, 105), (-30, 62)],
    HILLS=[((170, 170), 90.0, 36.0), ((-190, -40), 80.0, 24.0), ((120, -190), 70.0, 28.0)],
    MEADOWS=[("Clearing", (-60, 30), 40.0), ("Shore", (40, -110), 30.0)],
    FORESTS=[("NorthJungle", (40, 150), 120.0, 900, ["Broadleaf"]),
             ("WestJungle", (-160, -20), 110.0, 800, ["Broadleaf", "Broadleaf", "Pine"]),
             ("SouthJungle", (0, -170), 90.0, 600, ["Broadleaf"])],
    DEN=(-180, -180),
    ZONES=[("ClearingZone", (-60, 30), 45.0, ["Deer", "Hare"]),
           ("ShoreZone", (40, -110), 40.0, ["Boar", "Deer"]),
           ("NorthZone", (60, 150), 60.0, ["Boar", "Tiger"]),
           ("WestZone", (-170, -20), 60.0, ["Deer", "Boar", "Hare"]),
           ("SouthZone", (10, -180), 50.0, ["Tiger", "Hare"])],
    POPULATION=18,
    HERDS=[("Deer", (-40, 50), 3, 12), ("Hare", (-80, 10), 2, 8), ("Boar", (30, -120), 3, 10),
           ("Tiger", (80, 170), 1, 5)],
    # Deep, wet greens.
    LEAVES={"field": "Tree.leafColor", "from": [0.05, 0.3, 0.1], "to": [0.12, 0.42, 0.16]},
)


def build():
    for name, value in VALLEY.items():
        setattr(mw, name, value)
    mw.ORIGIN = -mw.SIZE / 2
    mw.CELL = mw.SIZE / (mw.RES - 1)
    mw.KEEP_CLEAR.clear()
    mw.RACE_PATHS.clear()
    mw.LAND = mw.Land(mw.build_heights())

    x, z = mw.spot(*START)
    p0 = mw.ground(x, z, 0.1)
    ui, care = lui.interface_instance([])
    objects = [
        {"name": "Terrain", "position": [mw.ORIGIN, 0, mw.ORIGIN],
         "components": [{"type": "TerrainCollider",
                         "terrain": {"size": [mw.SIZE, mw.HEIGHT, mw.SIZE], "image": TERRAIN_IMAGE}},
                        {"type": "TerrainLook"}, {"type": "NavMesh"}]},
        {"name": "Sun", "rotation": [56, 20, 0], "components": [{"type": "Light"}]},
        # Humid air: a green-grey haze that closes in sooner than the world's.
        {"name": "Sky", "components": [{"type": "Skybox", "fogStart": 50, "fogEnd": 320,
                                        "zenithColor": [0.32, 0.5, 0.55], "horizonColor": [0.68, 0.78, 0.7]}]},
        {"name": "Director", "components": [{"type": "DayCycle", "sun": {"ref": "Sun"}, "sky": {"ref": "Sky"}}]},
        mw.camera_object(p0),
        mw.player_object((p0, 90)),
        mw.water_objects(),
        mw.fence(),
        mw.forests(),
        mw.rocks(),
        mw.wild_animals(),
        *mw.companions(p0),
        {"name": "Analytics", "components": [{"type": "FbAnalytics"}]},
        *lui.sound_objects(),
        ui,
        care,
        # No quests, missions or cut scenes: the player roams.
        mw.quest_manager([], [], []),
    ]
    return objects


def main():
    objects = build()
    return write_or_check({
        os.path.join(mw.SCENES, "Jungle.json"): generated_json({"objects": objects}, TOOL),
        os.path.join(fe.TEXTURES, "jungle_terrain.pgm"): mw.LAND.pgm(),
    }, TOOL)


if __name__ == "__main__":
    sys.exit(main())
