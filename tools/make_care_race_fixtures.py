#!/usr/bin/env python3
"""Builds the quest, care and race fixture levels: small test levels around the level interface
(tools/level_ui.py).

QuestFixture: twelve quests and six daily missions on a flat green, with a herd, a big cat, a
hare, water, a carcass and check points to test the quest chain with.
CareFixture: the quest fixture where quest 5 is a care quest (2 meals, 5 check points).
RaceFixture: the quest fixture where quest 2 is a race to a finish line over a terrain against
three rivals.

Run `python3 tools/make_care_race_fixtures.py` after changing this file or the interface;
--check only compares the written files.
"""
import copy
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from generated import generated_json, write_or_check  # noqa: E402
import level_ui as lui  # noqa: E402
from level_ui import call  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
SCENES = ROOT / "content" / "scenes" / "tests"
TOOL = "tools/make_care_race_fixtures.py"


# --- The quest fixture: a small flat test level --------------------------------------------------
PLAIN = [1, 1, 1, 1]
SPATIAL = {"type": "AudioSource", "spatial": True, "minDistance": 4, "maxDistance": 60}
DEER_LOOK = {"bodyColor": [0.6, 0.42, 0.25], "hornLength": 0.35}


def pole(color, z):
    """A quest's or mission's start: a short post ahead of where the player stands."""
    return {"name": "Marker", "position": [0, 0.5, z], "scale": [0.5, 1, 0.5],
            "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": {"color": list(color)}}]}


def start(name, pos, yaw, color, z):
    return {"name": name, "active": False, "position": list(pos), "rotation": [0, yaw, 0], "children": [pole(color, z)]}


def wild(name, species, pos, hp, voice, look, picked=False, status=None):
    """A wild animal; a `picked` one shows a marker and a glow when it is the target."""
    patrol = {"type": "PatrollingAiC"}
    if picked:
        patrol.update({"Target": {"ref": f"WildAnimals/{name}/Marker"}, "SelectedParticles": {"ref": f"WildAnimals/{name}/Picked"}})
    o = {"name": name, "tag": "Enemy", "position": list(pos),
         "components": [{"type": "StatusC", "characterName": name, "maxHealth": hp, "health": hp, **(status or {}),
                         "deathVoice": f"sounds/{voice}_death"},
                        {"type": "AIsetC", "hurtVoice": f"sounds/{voice}_hurt"}, patrol,
                        {"type": "AnimalModel", "species": species, "look": look}, dict(SPATIAL)]}
    if picked:
        o["children"] = [
            {"name": "Marker", "active": False, "position": [0, 2.3, 0], "scale": [0.35, 0.35, 0.35],
             "components": [{"type": "MeshRenderer", "mesh": "Sphere", "castShadows": False, "material": {"color": [1, 0.15, 0.1, 1]}}]},
            {"name": "Picked", "active": False, "position": [0, 0.5, 0],
             "components": [{"type": "ParticleEffect", "rate": 70, "loop": True, "lifetimeMin": 0.5, "lifetimeMax": 0.9,
                             "speedMin": 0.3, "speedMax": 0.8, "radius": 0.8, "gravity": -1.2, "startSize": 0.16,
                             "endSize": 0.04, "startColor": [1, 0.25, 0.15, 1], "endColor": [1, 0.1, 0.05, 0]}]}]
    return o


def friend(name, tag, pos, hp, voice, species, look, active=True):
    o = {"name": name, "tag": tag, "active": active, "position": list(pos),
         "components": [{"type": "StatusC", "maxHealth": hp, "health": hp, "deathVoice": f"sounds/{voice}_death"},
                        {"type": "AIfriendC", "master": {"ref": "Player"}, "attackVoice": [f"sounds/{voice}_attack"] * 3,
                         "hurtVoice": f"sounds/{voice}_hurt"},
                        {"type": "AnimalModel", "species": species, "look": look}, dict(SPATIAL)]}
    if active:
        del o["active"]
    return o


def follower(name, look, extra=None, **keys):
    return {"name": name, **keys,
            "components": [{"type": "FollowPlayer", **(extra or {}), "master": {"ref": "Player"}, "hurtVoice": "sounds/wolf_hurt"},
                           {"type": "AnimalModel", "species": "Wolf", "look": look}, dict(SPATIAL)]}


def trigger(size):
    return {"type": "BoxCollider", "isTrigger": True, "size": list(size)}


def actor(name, pos, yaw, species, look):
    return {"name": name, "active": False, "position": list(pos), "rotation": [0, yaw, 0],
            "components": [{"type": "AnimalModel", "species": species, "look": look}]}


def cut_scene(name, pos, enemies, allies, actors):
    return {"name": name, "active": False, "position": list(pos),
            "components": [{"type": "ActiveEnemyAfterTime", "Activetime": 1.5,
                            "Enemy": [{"ref": f"CutScenes/{name}/{a}"} for a in enemies],
                            "Allies": [{"ref": f"CutScenes/{name}/{a}"} for a in allies]}],
            "children": [{"name": "Camera", "position": [0, 2.2, -7], "rotation": [12, 0, 0],
                          "components": [{"type": "Camera", "depth": 5}]}] + actors}


# The quest chain of the fixture: (level it is set after, objective, target, kills, check points, meals)
FIXTURE_QUESTS = [
    (1, "Hunt three deer", "Deer", 3, None, None), (2, "Hunt a big cat", "BigCat", 1, None, None),
    (3, "Find two places", "Flags", 0, 2, None), (4, "Feed the kid", "Bones", 0, None, 1),
    (9, "Hunt anything", "Hunt", 2, None, None),
] + [(5 + i, f"Quest {i}", "Deer", 1, None, None) for i in range(5, 12)]
FIXTURE_MISSIONS = [  # objective, target, reward, kills, more
    ("Daily mission 0", "Deer", 100, 1, {}), ("Hunt big game", "Big game", 200, 1, {}),
    ("Daily mission 2", "Deer", 300, 1, {}),
    ("Daily mission 3", "Flags", 400, 0, {"PlayerMaxLife": 400, "CheckPointsInLevel": 1}),
    ("Daily mission 4", "Deer", 500, 1, {}), ("Daily mission 5", "Deer", 600, 1, {}),
]


def quest_fixture():
    """Twelve quests and six daily missions started from posts in a row, a herd, a big cat, a
    hare, a pond, a lake, a carcass and check points on a flat green, with the level interface."""
    player = {"name": "Player", "tag": "Player", "position": [0, 0, -20]}
    parts = lui.player_components()
    player["components"] = [
        {"type": "CharacterController", "height": 1.2, "radius": 0.4, "center": [0, 0.6, 0]},
        {"type": "StatusC", "characterName": "Wolf", "atk": 10, "maxHealth": 75, "health": 75, "deathVoice": "sounds/leopard_death"},
        parts["PlayerStatus"], parts["GamePlay"], parts["HealthBarCanvasC"],
        {"type": "AttackTriggerC", "Maincam": {"ref": "Player/MainCam"}, "OtherCam": {"ref": "Player/OtherCam"},
         "sound": {"attackComboVoice": ["sounds/swipe_1", "sounds/swipe_2", "sounds/swipe_3"],
                   "magicCastVoice": "sounds/magic_cast", "hurtVoice": "sounds/leopard_hurt"}},
        {"type": "AnimalModel", "species": "Wolf", "look": {"bodyColor": [0.45, 0.45, 0.48], "earShape": "Pointed", "tailLength": 0.6}},
        {"type": "AudioSource"}, parts["HitOnpoint"]]
    effects = lui.player_effects()
    hat = lambda i, mesh, scale, color: {"name": f"Hat{i}", "active": False, "position": [0, 1.3, 0.6], "scale": scale,
                                         "components": [{"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}}]}
    player["children"] = [
        {"name": "MainCam", "tag": "MainCamera", "position": [0, 3.5, -7], "rotation": [15, 0, 0],
         "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
        effects[0], hat(0, "Cylinder", [0.3, 0.15, 0.3], [0.8, 0.1, 0.1, 1]), hat(1, "Sphere", [0.35, 0.1, 0.35], [0.1, 0.2, 0.8, 1]),
        *effects[1:]]
    quests = [start(f"Quest{i}", (-11 + 2 * i, 0, -12), -15 + 3 * i, (0.9, 0.8, 0.2, 1), 4) for i in range(12)]
    missions = [start(f"Mission{i}", (-7 + 3 * i, 0, 14), 180, (0.3, 0.7, 0.9, 1), 3) for i in range(6)]
    herd = [wild(f"Deer{i + 1}", "Deer", pos, 20, "deer", DEER_LOOK, picked=True,
                 status={"deathBody": {"prefab": "animals/DeerCarcass"}} if i == 4 else None)
            for i, pos in enumerate([(-4, 0, 0), (-2, 0, 2), (0, 0, 4), (2, 0, 2), (4, 0, 0)])]
    wild_animals = {"name": "WildAnimals", "active": False, "children": herd + [
        wild("Cougar1", "Cougar", (6, 0, 4), 40, "cougar", {"bodyColor": [0.78, 0.6, 0.3], "pattern": "Spots", "tailLength": 0.8}),
        wild("Hare1", "Hare", (8, 0, 0), 8, "hare", {"bodyLength": 0.5, "bodyHeight": 0.3, "legLength": 0.25, "earShape": "Long",
                                                    "earSize": 0.25, "bodyColor": [0.6, 0.55, 0.5]})]}
    grey = {"bodyColor": [0.35, 0.35, 0.38]}
    clan = {"name": "Clan", "children": [friend("Wolf1", "Ally", (-1, 0, -22), 50, "wolf", "Wolf", grey, active=False),
                                         friend("Wolf2", "Ally", (1, 0, -22), 50, "wolf", "Wolf", grey, active=False)]}
    pet = friend("Pet", "Ally", (2, 0, -21), 30, "cougar", "Fox",
                 {"bodyLength": 0.7, "bodyHeight": 0.35, "legLength": 0.3, "bodyColor": [0.85, 0.4, 0.1]})
    kid = follower("Kid", {"bodyLength": 0.6, "bodyHeight": 0.3, "legLength": 0.3}, tag="Friend", active=False, position=[-2, 0, -21])
    check_points = {"name": "CheckPoints", "children": [
        {"name": "Flag1", "tag": "CheckPoint", "position": [20, 0, -30], "components": [trigger((2, 3, 2))]},
        {"name": "HiddenBoar", "position": [30, 0, -30],
         "components": [{"type": "StatusC", "maxHealth": 40, "health": 40, "deathVoice": "sounds/boar_death"},
                        {"type": "AIsetC", "enabled": False, "hurtVoice": "sounds/boar_hurt"},
                        {"type": "AnimalModel", "species": "Boar"}, dict(SPATIAL)],
         "children": [{"name": "Spot", "tag": "CheckPoint", "position": [0, 0, 0], "components": [trigger((2, 3, 2))]}]},
        {"name": "MateSpot", "tag": "CheckPoint", "position": [40, 0, -30], "components": [trigger((2, 3, 2))],
         "children": [follower("Mate", {"bodyColor": [0.6, 0.55, 0.5]}, {"enabled": False, "isMate": True}, position=[0, 0, 0])]}]}
    cut_scenes = {"name": "CutScenes", "children": [
        cut_scene("CutScene0", (40, 0, 40), ["Deer1", "Deer2", "Stag"], ["Mother"], [
            actor("Deer1", (-1.5, 0, 1), 150, "Deer", DEER_LOOK), actor("Deer2", (1.5, 0, 2), 210, "Deer", DEER_LOOK),
            actor("Stag", (0, 0, 4), 180, "Deer", {"bodyColor": [0.5, 0.34, 0.2], "hornLength": 0.6}),
            actor("Mother", (0, 0, -1), 0, "Wolf", {"bodyColor": [0.45, 0.45, 0.48]})]),
        cut_scene("CutScene1", (-40, 0, 40), ["Rival1", "Rival2"], ["Cub"], [
            actor("Rival1", (-2, 0, 3), 160, "Wolf", {"bodyColor": [0.3, 0.3, 0.3]}),
            actor("Rival2", (2, 0, 3), 200, "Wolf", {"bodyColor": [0.25, 0.22, 0.2]}),
            actor("Cub", (0, 0, 0), 0, "Wolf", {"bodyColor": [0.6, 0.6, 0.62]})])]}

    def quest_record(i, q):
        level, objective, target, kills, checks, eats = q
        r = {"SetAfterLevel": level, "Quest": {"ref": f"Quests/Quest{i}"}, "QuestObjective": objective, "TargetName": target,
             "EnemyKillInLevel": kills}
        if checks is not None:
            r["CheckPointsInLevel"] = checks
        if eats is not None:
            r["EatsInLevel"] = eats
        return r
    qm = {"type": "QuestManager", "Player": [{"ref": "Player"}],
          "Quest": [quest_record(i, q) for i, q in enumerate(FIXTURE_QUESTS)],
          "DailyMission": [{"Mission": {"ref": f"Missions/Mission{i}"}, "Objective": o, "TargetName": t, "MissionReward": r,
                            "EnemyKillInLevel": k, **more} for i, (o, t, r, k, more) in enumerate(FIXTURE_MISSIONS)],
          "WildAnimals": {"ref": "WildAnimals"}, "Clans": {"ref": "Clan"}, "PlayerSkin": [{"ref": "Player"}],
          "P_Tex": ["", "wolf_brown", "wolf_white"], "Hats": [{"ref": "Player/Hat0"}, {"ref": "Player/Hat1"}],
          "BasicInstructions": ["B_Ins0", "B_Ins1", "B_Ins2"], "Pet": {"ref": "Pet"}, "Kid": {"ref": "Kid"},
          "companions": [{"ref": "Clan/Wolf1"}, {"ref": "Clan/Wolf2"}],
          "MainCam": {"ref": "Player/MainCam"}, "OtherCam": {"ref": "Player/OtherCam"}, "Unlock_Clan_At": 4, "Unlock_Pet_At": 6,
          "CutScenes": [{"UseInLevel": 7, "Dialogues": ["The herd comes down", "The stag leads them", "Wait for the right moment"],
                         "CutScene": {"ref": "CutScenes/CutScene0"}},
                        {"UseInLevel": 4, "ForDailyMission": True, "Dialogues": ["Strangers on our land", "Guard the cub", "Drive them away"],
                         "CutScene": {"ref": "CutScenes/CutScene1"}}],
          **lui.quest_manager_fields()}
    ui, care = lui.interface_instance(care_position=(0, 500, 0))
    objects = lui.sound_objects() + [
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
        {"name": "Ground", "scale": [12, 1, 12],
         "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": {"color": [0.35, 0.5, 0.25, 1]}}]},
        player, {"name": "Quests", "children": quests}, {"name": "Missions", "children": missions}, wild_animals,
        clan, pet, kid,
        {"name": "Pond", "tag": "Water", "position": [12, 0, -20], "components": [trigger((4, 2, 4))]},
        {"name": "Lake", "tag": "Swim", "position": [-30, -1, -20], "components": [trigger((10, 3, 10))]},
        {"name": "Carcass", "tag": "DeathBody", "position": [0, 0, -30],
         "components": [{"type": "Rigidbody", "useGravity": False, "isKinematic": True}, trigger((2, 1.5, 2)),
                        {"type": "AnimalModel", "species": "Deer", "look": {"bodyColor": [0.5, 0.3, 0.2]}}]},
        check_points,
        {"name": "SpawnSystem", "components": [{"type": "SpawnSystem"}]},
        {"name": "Analytics", "components": [{"type": "FbAnalytics"}]},
        ui, cut_scenes, care, {"name": "QuestManager", "components": [qm]}]
    return {"objects": objects}


def find(objs, name):
    return next(o for o in objs if o["name"] == name)


def quest_manager(d):
    return next(c for c in find(d["objects"], "QuestManager")["components"] if c["type"] == "QuestManager")


def care_fixture(base):
    d = copy.deepcopy(base)
    q5 = quest_manager(d)["Quest"][5]
    q5.update({"QuestObjective": "Care for the kid", "TargetName": "Kid", "EnemyKillInLevel": 0,
               "EatsInLevel": 2, "CheckPointsInLevel": 5})
    return d


# The race ground: long, low rolling hills from a few crossing sine waves, written as a
# 16-bit height image so the finish line and the player can be put on the ground here.
HILLS = "textures/race_hills.pgm"
HILLS_RES, HILLS_SIZE, HILLS_HEIGHT, HILLS_BASE = 65, 120.0, 5.0, (-60.0, -2.0, -60.0)


def hill_samples():
    def f(u, v):
        t = 2 * math.pi
        return (0.5 * math.sin(t * u / 55 + 0.6) + 0.5 * math.sin(t * v / 47 + 2.1)
                + 0.35 * math.sin(t * (u + v) / 38 + 1.0) + 0.2 * math.sin(t * (u - v) / 29))
    step = HILLS_SIZE / (HILLS_RES - 1)
    raw = [[f(i * step, j * step) for i in range(HILLS_RES)] for j in range(HILLS_RES)]
    lo, hi = min(map(min, raw)), max(map(max, raw))
    return [[round((h - lo) / (hi - lo) * 65535) for h in row] for row in raw]


def hills_pgm(samples):
    head = f"P5\n{HILLS_RES} {HILLS_RES}\n65535\n".encode()
    return head + b"".join(struct.pack(">H", h) for row in samples for h in row)


def ground(samples, x, z):
    """The terrain's height at a world point (bilinear; the collider's triangles differ by little)."""
    step = HILLS_SIZE / (HILLS_RES - 1)
    u, v = (x - HILLS_BASE[0]) / step, (z - HILLS_BASE[2]) / step
    i, j = min(int(u), HILLS_RES - 2), min(int(v), HILLS_RES - 2)
    fu, fv = u - i, v - j
    h = lambda a, b: samples[b][a] / 65535 * HILLS_HEIGHT
    top = h(i, j) * (1 - fu) + h(i + 1, j) * fu
    bottom = h(i, j + 1) * (1 - fu) + h(i + 1, j + 1) * fu
    return HILLS_BASE[1] + top * (1 - fv) + bottom * fv


def rival(name, start, points, speed, flying=False):
    comps = [{"type": "Animator", "controller": {"parameters": [{"name": "run", "type": "Bool"}, {"name": "fly", "type": "Bool"}], "states": [{"name": "Idle", "clip": "Idle", "length": 1.0, "loop": True}]}},
             {"type": "RaceController", "useAnimator": True, "UseFlying": flying},
             {"type": "PathFollower", "waypoints": points, "speed": speed, "endBehaviour": "Stop",
              "faceDirection": True, "followGround": not flying, "groundOffset": 0.0}]
    model = {"type": "AnimalModel"}
    return {"name": name, "position": list(start), "components": comps + [model]}


def race_fixture(base, samples):
    d = copy.deepcopy(base)
    qm = quest_manager(d)
    q2 = qm["Quest"][2]
    q2.update({"QuestObjective": "Win the race", "TargetName": "Finish", "EnemyKillInLevel": 0,
               "CheckPointsInLevel": 1})
    # The hills are the ground here: no flat plane cutting through them.
    d["objects"].remove(find(d["objects"], "Ground"))
    d["objects"].insert(1, {"name": "Terrain", "components": [
        {"type": "TerrainCollider", "terrain": {"size": [HILLS_SIZE, HILLS_HEIGHT, HILLS_SIZE], "image": HILLS}}],
        "position": list(HILLS_BASE)})
    quest2 = find(find(d["objects"], "Quests")["children"], "Quest2")
    # The finish line 30 units ahead of the quest's marker, its tape a metre above the ground.
    qx, _, qz = quest2["position"]
    yaw = math.radians(quest2["rotation"][1])
    fx, fz = qx + 30 * math.sin(yaw), qz + 30 * math.cos(yaw)
    quest2.setdefault("children", []).append(
        {"name": "FinishLine", "tag": "CheckPoint", "position": [0, round(ground(samples, fx, fz) + 1, 2), 30],
         "components": [{"type": "BoxCollider", "size": [14, 3, 1], "isTrigger": True}],
         "children": [{"name": "Tape", "scale": [14, 0.2, 0.6],
                       "components": [{"type": "MeshRenderer", "mesh": "Box",
                                       "material": {"color": [0.95, 0.95, 0.95, 1]}}]},
                      *[{"name": f"Post{i}", "position": [x, -0.5, 0], "scale": [0.3, 3, 0.3],
                         "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
                                         "material": {"color": [0.85, 0.25, 0.2, 1]}}]}
                        for i, x in enumerate((-7, 7))]]})
    # The player runs the race on its own legs from the rivals' start line, facing the finish.
    player = find(d["objects"], "Player")
    px, pz = -7.5, -12
    player["position"] = [px, round(ground(samples, px, pz) + 0.05, 2), pz]
    player["rotation"] = [0, round(math.degrees(math.atan2(fx - px, fz - pz)), 1), 0]
    player["components"][1:1] = [
        {"type": "CharacterMotorC", "limitVelocityY": 6,
         "movement": {"maxForwardSpeed": 5, "maxSidewaysSpeed": 5, "maxBackwardsSpeed": 4, "maxGroundAcceleration": 30,
                      "maxAirAcceleration": 12, "gravity": 16, "maxFallSpeed": 25}},
        {"type": "PlayerInputControllerC", "walkSpeed": 5, "walkBackSpeed": 4, "sprintSpeed": 11}]
    on_ground = lambda x, z, up=0.0: [x, round(ground(samples, x, z) + up, 2), z]
    rivals = {"name": "Rivals", "active": True, "children": [
        # A little slower than the player's 5 units a second, so a straight run wins.
        rival("Rival1", on_ground(-11, -12), [on_ground(-11, 18)], 4.0),
        rival("Rival2", on_ground(-4, -12), [on_ground(-2, 0), on_ground(-4, 18)], 3.6),
        rival("Rival3", on_ground(-7, -14, 5), [on_ground(-7, 2, 7), on_ground(-7, 18, 5)], 3.2, flying=True)]}
    d["objects"].append(rivals)
    # The instructions' OK button sets the rivals off.
    objs = d["objects"]
    objs[objs.index(find(objs, "UI"))] = lui.interface_instance([call(f"Rivals/Rival{i}", "StartRacing") for i in (1, 2, 3)])[0]
    return d


def main():
    base = quest_fixture()
    samples = hill_samples()
    out = {SCENES / "QuestFixture.json": generated_json(base, TOOL),
           SCENES / "CareFixture.json": generated_json(care_fixture(base), TOOL),
           SCENES / "RaceFixture.json": generated_json(race_fixture(base, samples), TOOL),
           ROOT / "content" / HILLS: hills_pgm(samples)}
    return write_or_check(out, TOOL)


if __name__ == "__main__":
    sys.exit(main())
