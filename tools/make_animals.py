#!/usr/bin/env python3
"""Writes the wild species (content/prefabs/animals/<Species>.json), their carcasses and
their attacks, the animals' test level (content/scenes/tests/AnimalsFixture.json) and the
teleporters' default target (content/scenes/Level1.json) from the table below."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402
from make_combat_fixture import dumps  # noqa: E402
from make_sounds import AMBIENCE, UI_SOUND  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")

# name: body (controller height, radius), stats, behaviour, look. Speeds in m/s, distances in m.
SPECIES = {
    "Deer": dict(prey=True, height=1.5, radius=0.4, hp=60, defence=1, walk=1.5, run=7.0, flee=20,
                 idle=3.0, move=4.0, marker=[0.95, 0.75, 0.4, 1], run_pose=6.0, look={
        "bodyLength": 1.3, "bodyHeight": 0.55, "bodyWidth": 0.42, "legLength": 0.85, "legThickness": 0.08,
        "neckLength": 0.5, "neckThickness": 0.18, "neckAngle": 55, "headLength": 0.36, "headSize": 0.22,
        "snoutLength": 0.14, "earSize": 0.15, "earShape": "Pointed", "tailLength": 0.14, "tailThickness": 0.06,
        "tailAngle": 10, "hornLength": 0.45, "bodyColor": [0.62, 0.41, 0.24], "bellyColor": [0.93, 0.87, 0.77],
        "patternColor": [0.95, 0.92, 0.85], "hoofColor": [0.16, 0.12, 0.1], "pattern": "Spots"}),
    "Hare": dict(prey=True, height=0.5, radius=0.22, hp=15, defence=0, walk=1.2, run=8.0, flee=12,
                 idle=2.0, move=1.5, marker=[0.8, 0.75, 0.65, 1], run_pose=3.0, look={
        "bodyLength": 0.46, "bodyHeight": 0.28, "bodyWidth": 0.25, "legLength": 0.16, "legThickness": 0.07,
        "neckLength": 0.08, "neckThickness": 0.16, "neckAngle": 40, "headLength": 0.18, "headSize": 0.16,
        "snoutLength": 0.05, "earSize": 0.13, "earShape": "Long", "tailLength": 0.06, "tailThickness": 0.07,
        "tailAngle": 30, "bodyColor": [0.6, 0.5, 0.38], "bellyColor": [0.93, 0.91, 0.87],
        "hoofColor": [0.55, 0.47, 0.4]}),
    "Boar": dict(prey=True, height=0.9, radius=0.45, hp=90, defence=3, walk=1.2, run=5.5, flee=10,
                 idle=3.0, move=2.5, marker=[0.55, 0.45, 0.4, 1], run_pose=3.5, look={
        "bodyLength": 1.15, "bodyHeight": 0.62, "bodyWidth": 0.5, "legLength": 0.36, "legThickness": 0.11,
        "neckLength": 0.14, "neckThickness": 0.42, "neckAngle": 5, "headLength": 0.42, "headSize": 0.3,
        "snoutLength": 0.22, "earSize": 0.1, "earShape": "Pointed", "tailLength": 0.2, "tailThickness": 0.04,
        "tailAngle": -50, "tuskLength": 0.12, "maneLength": 0.08, "bodyColor": [0.3, 0.24, 0.2], "bellyColor": [0.38, 0.31, 0.26],
        "patternColor": [0.18, 0.14, 0.12], "hoofColor": [0.12, 0.1, 0.09], "pattern": "Patches"}),
    "Zebra": dict(prey=True, height=1.6, radius=0.5, hp=100, defence=2, walk=1.4, run=6.5, flee=22,
                  idle=3.0, move=4.0, marker=[0.9, 0.9, 0.9, 1], run_pose=5.0, look={
        "bodyLength": 1.6, "bodyHeight": 0.7, "bodyWidth": 0.5, "legLength": 0.95, "legThickness": 0.1,
        "neckLength": 0.6, "neckThickness": 0.28, "neckAngle": 50, "headLength": 0.55, "headSize": 0.26,
        "snoutLength": 0.2, "earSize": 0.16, "earShape": "Pointed", "tailLength": 0.55, "tailThickness": 0.05,
        "tailAngle": -60, "maneLength": 0.1, "bodyColor": [0.95, 0.95, 0.93], "bellyColor": [0.96, 0.96, 0.94],
        "patternColor": [0.08, 0.08, 0.08], "hoofColor": [0.1, 0.1, 0.1], "pattern": "Stripes"}),
    "Wolf": dict(prey=False, height=0.9, radius=0.4, hp=70, defence=2, walk=1.4, run=4.0, chase=6.5,
                 detect=18, approach=1.8, attack="WolfBite", cast=0.25, recover=0.6,
                 idle=2.5, move=3.0, marker=[0.6, 0.6, 0.65, 1], run_pose=3.0, look={
        "bodyLength": 1.2, "bodyHeight": 0.5, "bodyWidth": 0.4, "legLength": 0.6, "legThickness": 0.1,
        "neckLength": 0.3, "neckThickness": 0.3, "neckAngle": 30, "headLength": 0.4, "headSize": 0.28,
        "snoutLength": 0.2, "earSize": 0.14, "earShape": "Pointed", "tailLength": 0.55, "tailThickness": 0.11,
        "tailAngle": -35, "bodyColor": [0.52, 0.52, 0.54], "bellyColor": [0.88, 0.87, 0.85],
        "patternColor": [0.3, 0.3, 0.32], "hoofColor": [0.22, 0.22, 0.22], "pattern": "Patches"}),
    "Bear": dict(prey=False, height=1.4, radius=0.7, hp=180, defence=6, walk=1.0, run=3.0, chase=4.5,
                 detect=12, approach=2.4, attack="BearSwipe", cast=0.45, recover=0.8,
                 idle=4.0, move=3.0, marker=[0.45, 0.3, 0.2, 1], run_pose=3.0, look={
        "bodyLength": 1.9, "bodyHeight": 1.0, "bodyWidth": 0.9, "legLength": 0.62, "legThickness": 0.26,
        "neckLength": 0.3, "neckThickness": 0.52, "neckAngle": 8, "headLength": 0.5, "headSize": 0.48,
        "snoutLength": 0.2, "earSize": 0.13, "earShape": "Round", "tailLength": 0.14, "tailThickness": 0.1,
        "tailAngle": 0, "bodyColor": [0.36, 0.24, 0.15], "bellyColor": [0.44, 0.31, 0.2],
        "hoofColor": [0.2, 0.14, 0.1]}),
    "Tiger": dict(prey=False, height=1.2, radius=0.55, hp=150, defence=4, walk=1.4, run=4.0, chase=6.0,
                  detect=20, approach=2.2, attack="TigerMaul", cast=0.35, recover=0.7,
                  idle=3.0, move=3.0, marker=[1.0, 0.55, 0.15, 1], run_pose=4.0, look={
        "bodyLength": 1.7, "bodyHeight": 0.72, "bodyWidth": 0.58, "legLength": 0.58, "legThickness": 0.16,
        "neckLength": 0.28, "neckThickness": 0.4, "neckAngle": 18, "headLength": 0.42, "headSize": 0.4,
        "snoutLength": 0.14, "earSize": 0.11, "earShape": "Round", "tailLength": 0.95, "tailThickness": 0.08,
        "tailAngle": -20, "bodyColor": [0.9, 0.5, 0.14], "bellyColor": [0.96, 0.93, 0.86],
        "patternColor": [0.1, 0.07, 0.05], "hoofColor": [0.88, 0.55, 0.22], "pattern": "Stripes"}),
    # The quests' "BigCat" target counts it by name.
    "Cougar": dict(prey=False, height=1.0, radius=0.45, hp=100, defence=3, walk=1.5, run=4.5, chase=7.0,
                   detect=22, approach=2.0, attack="BigCatClaw", cast=0.3, recover=0.5,
                   idle=3.0, move=3.5, marker=[0.85, 0.65, 0.4, 1], run_pose=4.0, look={
        "bodyLength": 1.35, "bodyHeight": 0.52, "bodyWidth": 0.4, "legLength": 0.55, "legThickness": 0.12,
        "neckLength": 0.26, "neckThickness": 0.3, "neckAngle": 20, "headLength": 0.32, "headSize": 0.27,
        "snoutLength": 0.1, "earSize": 0.08, "earShape": "Round", "tailLength": 0.95, "tailThickness": 0.08,
        "tailAngle": -30, "bodyColor": [0.72, 0.55, 0.36], "bellyColor": [0.93, 0.88, 0.8],
        "hoofColor": [0.7, 0.55, 0.38]}),
}

# How each species hunts or is hunted, beyond its body and stats: herd animals that take
# flight alarm the mates of their kind within `herd` metres; the heavy predators are
# `stable` (a blow does not stop them mid-strike); an `ambush` predator springs its first
# strike at once and twice as hard; a `flank` hunter and its pack mates spread round their
# target and strike from different sides. A `sprint` (metres a second, seconds it lasts, seconds to get
# it all back) outruns the player's run (about 11 m/s) for a few seconds: roe deer, zebra and
# brown hare reach 60-70 km/h, scaled down for play like every speed here, so a chase from the
# flight distance is lost and a hunt needs an approach.
BEHAVIOUR = {
    "Deer": dict(herd=30, sprint=(15.0, 5.0, 4.0)), "Zebra": dict(herd=30, sprint=(15.0, 5.0, 4.0)),
    "Hare": dict(sprint=(16.0, 4.0, 3.0)), "Boar": dict(herd=20),
    "Bear": dict(stable=True), "Tiger": dict(stable=True), "Cougar": dict(ambush=True), "Wolf": dict(flank=True),
}

# Attack objects the species strike with that no other part of the game defines.
ATTACKS = {
    "TigerMaul": dict(radius=1.0, damage=14, damageMax=25),
}


def health_canvas(name, height):
    """The floating bar: the first canvas on the animal, hidden until it chases or flees."""
    def rect(anchor, pos, size):
        return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
                "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}
    return {"name": "HealthCanvas", "position": [0, height + 0.5, 0], "components": [
        {"type": "Canvas", "renderMode": "WorldSpace", "worldScale": 0.008, "sortingOrder": -10},
        {"type": "RectTransform", "sizeDelta": [140, 60]}],
        "children": [
            {"name": "Back", "components": [rect((0.5, 0), (10, 8), (110, 16)),
                                            {"type": "Image", "color": [0.05, 0.05, 0.05, 0.8]}],
             "children": [{"name": "Fill", "components": [
                 rect((0.5, 0.5), (0, 0), (104, 10)),
                 {"type": "Image", "color": [0.85, 0.15, 0.12, 1], "imageType": "Filled",
                  "fillMethod": "Horizontal", "fillOrigin": 0}]}]},
            {"name": "Level", "components": [rect((0, 0), (18, 16), (32, 32)),
                                             {"type": "Text", "text": "1", "fontSize": 22,
                                              "color": [1, 0.9, 0.4, 1], "alignment": "MiddleCenter"}]},
            # The species as the player's language names it, above the bar and its level.
            {"name": "Name", "components": [rect((0.5, 1), (10, -12), (150, 24)),
                                            {"type": "Text", "fontSize": 18, "color": [1, 1, 1, 0.95],
                                             "alignment": "MiddleCenter"},
                                            {"type": "Localize", "term": "Species_" + name}]}]}


def clips(s):
    # Prey graze while they stand; predators stand watching.
    idle = "Graze" if s["prey"] else "Idle"
    out = [{"name": idle, "length": 2.0, "wrapMode": "Loop"},
           {"name": "Walk", "length": 1.0, "wrapMode": "Loop"},
           {"name": "Run", "length": 0.6, "wrapMode": "Loop"},
           {"name": "Hurt", "length": 0.4, "wrapMode": "Once", "layer": 10}]
    if not s["prey"]:
        out += [{"name": "Attack", "length": 0.6, "wrapMode": "Once"},
                {"name": "Bite", "length": 0.6, "wrapMode": "Once"}]
    return idle, out + STATE_CLIPS


# Held while a stun, a web or ice lasts, over every other clip.
STATE_CLIPS = [{"name": n, "length": 1.5, "wrapMode": "Loop", "layer": 25} for n in ("Stunned", "Webbed", "Frozen")]
# What an animal shows while it suffers a state.
STATE_LOOKS = {"stunAnimation": "Stunned", "webbedUpAnimation": "Webbed", "icedUpAnimation": "Frozen",
               "poisonEffect": {"prefab": "effects/PoisonBubbles"}, "silenceEffect": {"prefab": "effects/SilenceMist"},
               "stunEffect": {"prefab": "effects/StunStars"}, "webbedUpEffect": {"prefab": "effects/WebStrands"}}


def species_prefab(name, s):
    idle, clip_list = clips(s)
    ai = {"type": "AIsetC", "Agressive": not s["prey"], "movingAnimation": "Run", "walkAnimation": "Walk",
          "idleAnimation": idle, "hurtAnimation": "Hurt", "attackPoint": {"ref": "AttackPoint"}}
    how = BEHAVIOUR.get(name, {})
    if s["prey"]:
        ai.update({"FleeAwayDistance": s["flee"]})
        if how.get("herd"):
            ai.update({"herdRadius": how["herd"]})
    else:
        # The last of two clips is never picked: "Bite" is there for the content rule, not played.
        ai.update({"detectRange": s["detect"], "approachDistance": s["approach"], "speed": s["chase"],
                   "lostSight": 60, "attackAnimation": ["Attack", "Bite"],
                   "bulletPrefab": {"prefab": "attacks/" + s["attack"]},
                   "attackCast": s["cast"], "attackDelay": s["recover"]})
        if how.get("stable"):
            ai.update({"stability": True})
        if how.get("ambush"):
            ai.update({"ambush": True})
        if how.get("flank"):
            ai.update({"flank": True})
    voice = "sounds/" + name.lower() + "_"
    ai.update({"hurtVoice": voice + "hurt"})
    if not s["prey"]:
        ai.update({"attackVoice": voice + "attack"})
    # Small animals patter, the heavy ones thud: the same steps, quieter or louder.
    weight = min(1.0, 0.35 + s["height"] * 0.4)
    h = s["height"]
    return {"root": {
        "name": name, "tag": "Enemy",
        "components": [
            {"type": "CharacterController", "height": h, "radius": s["radius"], "center": [0, h / 2, 0],
             "slopeLimit": 45, "stepOffset": min(0.4, h / 3)},
            {"type": "StatusC", "characterName": name, "maxHealth": s["hp"], "health": s["hp"],
             "def": s["defence"], "deathBody": {"prefab": "animals/" + name + "Carcass"},
             "deathVoice": voice + "death", **STATE_LOOKS},
            {"type": "HealthBar1", "MaxLevel": 4, "LevelText": {"ref": "HealthCanvas/Level"},
             "_healthSlider": {"ref": "HealthCanvas/Back/Fill"}},
            ai,
            {"type": "PatrollingAiC", "walkSpeed": s["walk"], "runSpeed": s["run"], "idleDuration": s["idle"],
             "moveDuration": s["move"],
             **({"sprintSpeed": how["sprint"][0], "sprintTime": how["sprint"][1], "sprintRecover": how["sprint"][2]}
                if how.get("sprint") else {})},
            {"type": "AudioSource", "spatial": True, "minDistance": 4, "maxDistance": 60 if s["prey"] else 90},
            {"type": "ClipPlayer", "clips": clip_list, "clip": idle},
            {"type": "AnimalModel", "species": name, "runSpeed": s["run_pose"], "look": s["look"]},
            {"type": "Footsteps", "walk": ["sounds/step_walk_%d" % k for k in (1, 2, 3)],
             "run": ["sounds/step_run_%d" % k for k in (1, 2, 3)],
             "walkVolume": round(weight * 0.5, 2), "runVolume": round(weight * 0.8, 2)},
            {"type": "AnimalCall", "call": voice + "call",
             "minInterval": 15 if s["prey"] else 25, "maxInterval": 40 if s["prey"] else 60},
            {"type": "MinimapMarker", "color": s["marker"]},
        ],
        "children": [
            {"name": "AttackPoint", "position": [0, h * 0.5, s["look"]["bodyLength"] * 0.5 + 0.3]},
            health_canvas(name, h),
        ]}}


def carcass_prefab(name, s):
    look = s["look"]
    return {"root": {
        "name": name + "Carcass", "tag": "DeathBody",
        "components": [
            {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
            {"type": "BoxCollider", "isTrigger": True, "center": [0, look["bodyHeight"] * 0.5, 0],
             "size": [look["bodyWidth"] + look["legLength"], look["bodyHeight"] + 0.2,
                      look["bodyLength"] + 0.2]},
            # Eating pauses this; an uneaten carcass rots away after two minutes.
            {"type": "DestroyObjectC", "duration": 120},
            {"type": "AnimalModel", "species": name, "action": "Death", "look": look},
        ]}}


def attack_prefab(name, a):
    return {"root": {
        "name": name,
        "components": [
            {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
            {"type": "SphereCollider", "isTrigger": True, "radius": a["radius"]},
            {"type": "BulletStatusC", "damage": a["damage"], "damageMax": a["damageMax"], "variance": 15,
             "flinch": True, "shooterTag": "Enemy", "Popup": {"prefab": "ui/DamagePopup"},
             "hitEffect": {"prefab": "effects/HitSparks"}},
            {"type": "BulletSetParentC", "duration": 0.2},
        ]}}


def ground(size, y=0.0):
    return {"name": "Terrain", "position": [-size / 2, y, -size / 2], "components": [
        {"type": "TerrainCollider", "terrain": {"size": [size, 2, size], "resolution": 9, "octaves": 0}},
        {"type": "TerrainLook"}]}


def scenery():
    return [{"name": "Sun", "components": [{"type": "Light"}]},
            {"name": "Sky", "components": [{"type": "Skybox"}]}]


def camera(target):
    return {"name": "PlayerCamera", "tag": "MainCamera", "position": [0, 2.6, -5], "rotation": [14, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 300}, {"type": "AudioListener"},
                           {"type": "ARPGcameraC", "target": {"ref": target}, "targetBody": {"ref": target},
                            "targetHeight": 1.1, "distance": 6, "minDistance": 1.5, "maxDistance": 9,
                            "lookAngle": 16, "rotationDampening": 4}]}


def player(spawn_point):
    return {"prefab": "animals/Player", "position": [0, 0, 0],
            "set": {"StatusC": {"spawnPointName": spawn_point}, "AttackTriggerC": {"Maincam": {"ref": "PlayerCamera"}}}}


def sound():
    """The world's sound: the ambience beds and the interface's click."""
    return [AMBIENCE, UI_SOUND]


def fixture():
    """A flat meadow with a pond, a spawn zone, a sleeping group, a teleporter and a carcass."""
    objects = scenery() + sound() + [
        ground(120),
        {"name": "Pond", "tag": "Water", "position": [30, 1.5, 0], "components": [
            {"type": "WaterSurface", "size": [16, 16]}]},
        {"name": "PlayerSpawn", "tag": "SpawnPoint", "position": [0, 0.1, -20],
         "components": [{"type": "SpawnPlayerC", "player": {"prefab": "animals/Player"}}]},
        player("PlayerSpawn"),
        camera("Player"),
        {"name": "Zone", "position": [0, 0, 10], "components": [
            {"type": "SphereCollider", "isTrigger": True, "radius": 40},
            {"type": "SpawnSystem", "SpawnerTag": "Enemy", "maxEnemies": 4, "spawnRadiusMin": 10,
             "spawnRadiusMax": 16, "spawnDelay": 0.5,
             "enemyPrefab": [{"prefab": "animals/" + n} for n in ("Deer", "Hare", "Zebra", "Boar")]}]},
        {"name": "Den", "position": [-30, 0, 30], "components": [
            {"type": "SphereCollider", "isTrigger": True},
            {"type": "ActivateOnCollision", "activeDistance": 12,
             "Objects": [{"ref": "Den/Wolf" + str(k)} for k in range(1, 5)]}],
         "children": [dict({"prefab": "animals/Wolf", "name": "Wolf" + str(k), "active": False,
                            "position": [k * 2.0, 0.5, 0]}) for k in range(1, 5)]},
        {"name": "Gate", "position": [0, 0, -40], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [4, 3, 1], "center": [0, 1.5, 0]},
            {"type": "TeleporterC", "allowMountEnter": False},
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": [0.5, 0.35, 0.8, 0.6]}}]},
        {"prefab": "animals/DeerCarcass", "name": "OldCarcass", "position": [6, 0, -16]},
    ]
    return {"objects": objects}


def level1():
    """Where the teleporters lead by default: a small clearing with a way back."""
    objects = scenery() + sound() + [
        ground(100),
        {"name": "PlayerSpawn1", "tag": "SpawnPoint", "position": [0, 0.1, 0],
         "components": [{"type": "SpawnPlayerC", "player": {"prefab": "animals/Player"}}]},
        player("PlayerSpawn1"),
        camera("Player"),
        {"name": "Animals", "children": [
            {"prefab": "animals/Deer", "name": "Deer", "position": [8, 0.8, 14]},
            {"prefab": "animals/Hare", "name": "Hare", "position": [-6, 0.3, 10]},
        ]},
        {"name": "Gate", "position": [0, 0, -12], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [4, 3, 1], "center": [0, 1.5, 0]},
            {"type": "TeleporterC", "teleportToMap": "Sandbox", "spawnPointName": "PlayerSpawn"},
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": [0.5, 0.35, 0.8, 0.6]}}]},
    ]
    return {"objects": objects}


TOOL = "tools/make_animals.py"
OUTPUTS = {}


def write(rel, value):
    OUTPUTS[os.path.join(ROOT, rel)] = (dumps({"generator": TOOL, **value}) + "\n").encode()


def main():
    for name, s in SPECIES.items():
        write("prefabs/animals/%s.json" % name, species_prefab(name, s))
        write("prefabs/animals/%sCarcass.json" % name, carcass_prefab(name, s))
    for name, a in ATTACKS.items():
        write("prefabs/attacks/%s.json" % name, attack_prefab(name, a))
    write("scenes/tests/AnimalsFixture.json", fixture())
    write("scenes/Level1.json", level1())
    return write_or_check(OUTPUTS, TOOL)


if __name__ == "__main__":
    sys.exit(main())
