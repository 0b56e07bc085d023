#!/usr/bin/env python3
"""Builds the care and race fixture levels from the quest fixture level.

CareFixture: quest 5 is a care quest (2 meals, 5 check points); the level has a care
button and the kid care screen, a flat 2D world with its own camera.
RaceFixture: quest 2 is a race to a finish line over a terrain against three rivals.

Run `python3 tools/make_care_race_fixtures.py` after changing the quest fixture; --check
only compares the written files.
"""
import copy
import json
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from generated import write_or_check  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
SCENES = ROOT / "content" / "scenes" / "tests"


def rect(pos, size, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui_text(name, pos, size, text="", term=None, font=30, anchor=(0.5, 0.5), children=None, active=True):
    comps = [rect(pos, size, anchor),
             {"type": "Text", "text": text, "fontSize": font, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}]
    if term:
        comps.append({"type": "Localize", "term": term})
    o = {"name": name, "components": comps}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def ui_button(name, pos, size, calls, term, color=(0.2, 0.45, 0.25, 0.95), anchor=(0.5, 0.5), children=None):
    o = {"name": name,
         "components": [rect(pos, size, anchor), {"type": "Image", "color": list(color)},
                        {"type": "Button", "onClick": calls}],
         "children": (children or []) + [ui_text("Label", (0, 0), size, term=term, font=26)]}
    return o


def call(target, op, arg=None):
    c = {"target": {"ref": target}, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def sprite(name, pos, size, color, order=0, shape="Rect", scale=None, children=None, active=True,
           extra=None, tag=None):
    o = {"name": name, "position": list(pos),
         "components": [{"type": "SpriteRenderer", "size": list(size), "color": list(color),
                         "shape": shape, "sortingOrder": order}] + (extra or [])}
    if scale:
        o["scale"] = list(scale)
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


PX = 1 / 128  # world units per pixel of the care pictures: a 128-pixel picture is one unit


def picture(name, image, pos, size_px, order=0, active=True, tag=None, rotation=None, extra=None, children=None,
            enabled=True):
    """A sprite from content/textures/<image>.png, drawn at its pixel size."""
    o = sprite(name, pos, (size_px[0] * PX, size_px[1] * PX), (1, 1, 1, 1), order, active=active, tag=tag,
               extra=extra, children=children)
    o["components"][0]["sprite"] = image
    if not enabled:
        o["components"][0]["enabled"] = False
    if rotation is not None:
        o["rotation"] = [0, 0, rotation]
    return o


def item(name, kind, image, pos, size_px):
    """A draggable care item: its picture, with a box volume over it."""
    return picture(name, image, pos, size_px, 1,
                   extra=[{"type": "BoxCollider2D", "size": [size_px[0] * PX, size_px[1] * PX]},
                          {"type": "DragDropScript", "item": kind, "Draggable": True}])


# The kid's animator: KidCareSystem sets "Eat" while it feeds, "Happy" while it plays and
# "Drink" while it is washed.
KID_ANIMATOR = {
    "parameters": [{"name": p, "type": "Bool"} for p in ("Eat", "Happy", "Drink")],
    "states": [{"name": "Idle", "clip": "Idle", "length": 2.0, "loop": True},
               {"name": "Eat", "clip": "Eat", "length": 1.0, "loop": True},
               {"name": "Play", "clip": "Play", "length": 0.8, "loop": True},
               {"name": "Wash", "clip": "Wash", "length": 1.0, "loop": True}],
    "transitions": [t for state, param in (("Eat", "Eat"), ("Play", "Happy"), ("Wash", "Drink")) for t in (
        {"from": "Idle", "to": state, "duration": 0.15, "conditions": [{"parameter": param, "mode": "If"}]},
        {"from": state, "to": "Idle", "duration": 0.25, "conditions": [{"parameter": param, "mode": "IfNot"}]})],
    "defaultState": "Idle"}

OPEN_EYES = ["Head/EyeL", "Head/EyeR"]
HAPPY_EYES = ["Head/HappyL", "Head/HappyR"]
KID_RIG = [
    {"clip": "Idle", "motions": [{"part": "Body", "grow": [0.01, 0.03]},
                                 {"part": "Head", "move": [0, 0.04], "phase": 0.2},
                                 {"part": "Tail", "turn": 8, "cycles": 2}]},
    {"clip": "Eat", "show": ["Head/Mouth"],
     "motions": [{"part": "Head", "move": [0, -0.08], "cycles": 2},
                 {"part": "Head/Mouth", "grow": [0.1, 0.45], "cycles": 2},
                 {"part": "Tail", "turn": 10, "cycles": 2}]},
    {"clip": "Play", "show": HAPPY_EYES, "hide": OPEN_EYES,
     "motions": [{"part": "", "move": [0, 0.45], "wave": "Bounce", "cycles": 0.5},
                 {"part": "Head", "turn": 7},
                 {"part": "Tail", "turn": 30, "cycles": 2}]},
    {"clip": "Wash", "show": HAPPY_EYES, "hide": OPEN_EYES,
     "motions": [{"part": "Body", "turn": 4, "cycles": 2},
                 {"part": "Head", "turn": 12, "cycles": 2, "phase": 0.1},
                 {"part": "Tail", "turn": 20, "cycles": 3}]},
]


def kid():
    def eye(name, x, image, enabled=True):
        return picture(name, image, (x, 0.16, 0), (34, 41), -1, enabled=enabled)
    head = picture("Head", "care_kid_head", (0, 0.3, 0), (224, 208), -2, children=[
        eye("EyeL", -0.36, "care_kid_eye"), eye("EyeR", 0.36, "care_kid_eye"),
        eye("HappyL", -0.36, "care_kid_eye_happy", False), eye("HappyR", 0.36, "care_kid_eye_happy", False),
        picture("Mouth", "care_kid_mouth", (0, -0.5, 0), (56, 42), -1, enabled=False)])
    # The tail turns about its root: the picture stands on an empty pivot.
    tail = {"name": "Tail", "position": [0.66, -0.8, 0], "rotation": [0, 0, -40],
            "children": [picture("Picture", "care_kid_tail", (0, 0.36, 0), (48, 112), -4)]}
    return {"name": "Kid", "position": [0, -0.3, 0], "scale": [1.4, 1.4, 1],
            "components": [{"type": "Animator", "controller": KID_ANIMATOR}, {"type": "SpriteRig", "clips": KID_RIG}],
            "children": [picture("Mat", "care_mat", (0, -1.45, 0.5), (320, 128), -6), tail,
                         picture("Body", "care_kid_body", (0, -0.75, 0), (256, 192), -3), head]}


def care_screen_objects(position=(0, 500, 0), main_canvas="UI", quest_manager="QuestManager"):
    """The kid care screen: one top-level object named "CareScreen" (its paths start with it),
    hidden until the care button opens it, with its own orthographic camera over a 2D world.

    A level adds it to its "objects" and points its QuestManager at it (care_fields); the
    screen refers to the level's main interface (`main_canvas`, shown again when the guide
    ends) and its quest controller (`quest_manager`, whose OpenCloseCare its Close button
    calls) by path. Put it where the 3D world is never seen behind it (`position`)."""
    # Each counter sits under its item, its hint above the item.
    hint = lambda term: [ui_text("Hint", (0, 175), (420, 40), term=term, font=24, active=False)]
    canvas = {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        ui_text("HungerLabel", (-700, 480), (300, 40), term="Care Hunger", font=26),
        {"name": "HungerBack", "components": [rect((-700, 440), (308, 32)), {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7]}]},
        {"name": "MoodBack", "components": [rect((-300, 440), (308, 32)), {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7]}]},
        {"name": "Hunger", "components": [rect((-700, 440), (300, 24)),
                                          {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                           "fillAmount": 0.0, "color": [0.9, 0.6, 0.2, 1]}]},
        ui_text("MoodLabel", (-300, 480), (300, 40), term="Care Mood", font=26),
        {"name": "Mood", "components": [rect((-300, 440), (300, 24)),
                                        {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                         "fillAmount": 0.0, "color": [0.3, 0.8, 0.4, 1]}]},
        ui_text("BonesLeft", (-497, -507), (200, 40), "0 : 0", children=hint("Care More Bones")),
        ui_text("ToysLeft", (-302, -507), (200, 40), "0 : 0", children=hint("Care More Toys")),
        ui_text("WashLeft", (497, -507), (200, 40), "0 : 0", children=hint("Care More Wash")),
        ui_button("GetCake", (800, 150), (200, 64), [call("CareScreen", "watchVideoToGetItems", 0)], "Care Get Cake"),
        ui_button("GetBone", (800, 70), (200, 64), [call("CareScreen", "watchVideoToGetItems", 1)], "Care Get Bone"),
        ui_button("GetMilk", (800, -10), (200, 64), [call("CareScreen", "watchVideoToGetItems", 2)], "Care Get Milk"),
        ui_button("GetToy", (800, -90), (200, 64), [call("CareScreen", "watchVideoToGetItems", 3)], "Care Get Toy"),
        ui_button("Close", (860, 480), (120, 64), [call(quest_manager, "OpenCloseCare", False)], "Care Close",
                  color=(0.55, 0.2, 0.2, 0.95)),
        {"name": "GuidePanel", "components": [rect((0, 300), (900, 150)), {"type": "Image", "color": [0.05, 0.08, 0.1, 0.85]}],
         "children": [ui_text("Text", (-80, 0), (700, 130), term="Care Guide 0", font=28),
                      ui_button("Next", (360, 0), (140, 64), [call("CareScreen", "nextStep")], "Care Guide Next")]},
        # The guide's hands: at the Bones button, then down at the bone.
        {"name": "Hand0", "components": [rect((630, 70), (112, 88)), {"type": "Image", "sprite": "care_hand_right"}]},
        {"name": "Hand1", "active": False,
         "components": [rect((-497, -315), (88, 112)), {"type": "Image", "sprite": "care_hand_down"}]},
    ]}
    children = [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 5, "depth": 10,
                         "clearFlags": "SolidColor", "backgroundColor": [0.55, 0.78, 0.9, 1]}]},
        sprite("Backdrop", (0, 0, 1), (20, 11), (0.6, 0.82, 0.92, 1), -10),
        sprite("Floor", (0, -3.8, 1), (20, 3.4), (0.45, 0.7, 0.35, 1), -9),
        kid(),
        # The kid's mouth and body, where bones and toys or soap are dropped.
        {"name": "FeedArea", "tag": "ForFood", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider2D", "size": [1.4, 0.7], "isTrigger": True}],
         "children": [picture("Highlight", "care_glow", (0, 0, 0), (220, 150), 0, active=False)]},
        {"name": "PlayArea", "tag": "ForToys", "position": [0, -1.55, 0],
         "components": [{"type": "BoxCollider2D", "size": [2.8, 1.2], "isTrigger": True}],
         "children": [picture("Highlight", "care_glow", (0, 0, 0), (420, 240), 0, active=False)]},
        picture("EatEffect", "care_sparkle", (1.7, 1.0, 0), (96, 96), 4, active=False, rotation=-15),
        picture("JoyEffect", "care_heart", (-1.7, 1.0, 0), (96, 96), 4, active=False, rotation=12),
        picture("WashEffect", "care_bubbles", (0, -1.3, 0), (400, 266), 4, active=False),
        picture("BoneBeingEaten", "care_bone", (0.2, -0.56, 0), (120, 48), 4, active=False, rotation=20),
        picture("ToyBeingPlayedWith", "care_toy", (2.1, -2.0, 0), (112, 112), 4, active=False),
        picture("Bowl", "care_bowl", (-4.6, -4.05, 0.5), (192, 96), 0),
        item("Bone", "Bones", "care_bone", (-4.6, -3.75, 0), (160, 64)),
        item("Toy", "Toy", "care_toy", (-2.8, -3.8, 0), (112, 112)),
        item("Cake", "Cake", "care_cake", (2.8, -3.8, 0), (120, 112)),
        item("Soap", "Wash", "care_soap", (4.6, -3.8, 0), (128, 110)),
        item("Milk", "Milk", "care_milk", (6.3, -3.75, 0), (80, 120)),
        canvas,
    ]
    kcs = {"type": "KidCareSystem",
           "MainCanvas": {"ref": main_canvas}, "Kid": {"ref": "CareScreen/Kid"}, "mainCam": {"ref": "CareScreen/Camera"},
           "eatEffect": {"ref": "CareScreen/EatEffect"}, "washEffect": {"ref": "CareScreen/WashEffect"},
           "joyEffect": {"ref": "CareScreen/JoyEffect"}, "FoodDropEffect": {"ref": "CareScreen/FeedArea/Highlight"},
           "BoneBeingEaten": {"ref": "CareScreen/BoneBeingEaten"},
           "ToyBeingPlayedWith": {"ref": "CareScreen/ToyBeingPlayedWith"},
           "ToyDropEffect": {"ref": "CareScreen/PlayArea/Highlight"},
           "GuidePnl": {"ref": "CareScreen/Canvas/GuidePanel"},
           "instructions": ["Care Guide 0", "Care Guide 1"],
           "HandIcons": [{"ref": "CareScreen/Canvas/Hand0"}, {"ref": "CareScreen/Canvas/Hand1"}],
           "BonesLeft": {"ref": "CareScreen/Canvas/BonesLeft"}, "ToysLeft": {"ref": "CareScreen/Canvas/ToysLeft"},
           "WashLeft": {"ref": "CareScreen/Canvas/WashLeft"},
           "Hunger": {"ref": "CareScreen/Canvas/Hunger"}, "Mood": {"ref": "CareScreen/Canvas/Mood"}}
    return {"name": "CareScreen", "active": False, "position": list(position), "components": [kcs],
            "children": children}


def care_button(quest_manager="QuestManager"):
    """The level's care button with its locked-level bubble, for the level's button bar."""
    return ui_button("Care", (-80, -180), (120, 90), [call(quest_manager, "OpenCloseCare", True)],
                     "Care Button", anchor=(1, 1),
                     children=[{"name": "Bubble", "active": False,
                                "components": [rect((-160, 0), (160, 70)),
                                               {"type": "Text", "text": "", "fontSize": 20,
                                                "color": [1, 1, 1, 1], "alignment": "MiddleCenter"},
                                               {"type": "Localize", "term": "Care Locked"}],
                                "children": [ui_text("Number", (0, -30), (160, 30), font=24)]}])


def care_fields(button_path, main_cam_path):
    """What the level's QuestManager needs to open and close the screen (add to its fields)."""
    return {"CareSystem": {"ref": "CareScreen"}, "careCanvas": {"ref": "CareScreen/Canvas"},
            "CareBtn": {"ref": button_path}, "MainCam": {"ref": main_cam_path}}


def find(objs, name):
    return next(o for o in objs if o["name"] == name)


def quest_manager(d):
    return next(c for c in find(d["objects"], "QuestManager")["components"] if c["type"] == "QuestManager")


def care_fixture(base):
    d = json.loads(json.dumps(base).replace('"UI/GameBtns', '"UI/Controls/GameBtns').replace('"UI/HUD', '"UI/Controls/HUD'))
    ui = find(d["objects"], "UI")
    # The care screen hides the level's controls by their parent, not the whole interface.
    btns = find(ui["children"], "GameBtns")
    i = ui["children"].index(btns)
    ui["children"][i] = {"name": "Controls", "components": [rect((0, 0), (0, 0), (0.5, 0.5)) | {"anchorMin": [0, 0], "anchorMax": [1, 1]}],
                         "children": [find(ui["children"], "HUD"), btns]}
    ui["children"].remove(find(ui["children"], "HUD"))
    # The quest fixture's button bar may already hold the care button.
    if not any(c["name"] == "Care" for c in btns.get("children", [])):
        btns["children"].append(care_button())
    qm = quest_manager(d)
    qm.update(care_fields("UI/Controls/GameBtns/Care", "Player/MainCam"))
    q5 = qm["Quest"][5]
    q5.update({"QuestObjective": "Care for the kid", "TargetName": "Kid", "EnemyKillInLevel": 0,
               "EatsInLevel": 2, "CheckPointsInLevel": 5})
    # Far above the valley, so the 3D world never shows behind the screen.
    d["objects"].append(care_screen_objects((0, 500, 0)))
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
    ui = find(d["objects"], "UI")
    panel = find(ui["children"], "InstructionPanel")
    ok = find(panel["children"], "OK")
    button = next(c for c in ok["components"] if c["type"] == "Button")
    button["onClick"] += [call(f"Rivals/Rival{i}", "StartRacing") for i in (1, 2, 3)]
    return d


def main():
    base = json.loads((SCENES / "QuestFixture.json").read_text())
    samples = hill_samples()
    out = {SCENES / "CareFixture.json": (json.dumps(care_fixture(base), indent=1) + "\n").encode(),
           SCENES / "RaceFixture.json": (json.dumps(race_fixture(base, samples), indent=1) + "\n").encode(),
           ROOT / "content" / HILLS: hills_pgm(samples)}
    return write_or_check(out, "tools/make_care_race_fixtures.py")


if __name__ == "__main__":
    sys.exit(main())
