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
import sys
from pathlib import Path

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


def item(name, kind, pos, shapes):
    """A draggable care item: a box volume over its picture, parts drawn as children."""
    box = max(s[1][0] for s in shapes), max(s[1][1] for s in shapes)
    o = {"name": name, "position": list(pos),
         "components": [{"type": "SpriteRenderer", "size": [0.01, 0.01], "color": [0, 0, 0, 0], "sortingOrder": 1},
                        {"type": "BoxCollider2D", "size": [box[0], box[1]]},
                        {"type": "DragDropScript", "item": kind, "Draggable": True}],
         "children": [sprite(f"Part{i}", p, s, c, 1, sh) for i, (p, s, c, sh) in enumerate(shapes)]}
    return o


BONE = [((0, 0, 0), (0.9, 0.22), (0.95, 0.92, 0.82, 1), "Rect"),
        ((-0.45, 0.1, 0), (0.3, 0.3), (0.95, 0.92, 0.82, 1), "Ellipse"),
        ((-0.45, -0.1, 0), (0.3, 0.3), (0.95, 0.92, 0.82, 1), "Ellipse"),
        ((0.45, 0.1, 0), (0.3, 0.3), (0.95, 0.92, 0.82, 1), "Ellipse"),
        ((0.45, -0.1, 0), (0.3, 0.3), (0.95, 0.92, 0.82, 1), "Ellipse")]
TOY = [((0, 0, 0), (0.8, 0.8), (0.9, 0.2, 0.2, 1), "Ellipse"),
       ((0, 0, 0), (0.8, 0.16), (1, 0.95, 0.3, 1), "Rect")]
SOAP = [((0, 0, 0), (0.8, 0.5), (0.5, 0.8, 1, 1), "Rect"),
        ((0.2, 0.35, 0), (0.25, 0.25), (0.9, 0.97, 1, 1), "Ellipse"),
        ((-0.15, 0.4, 0), (0.18, 0.18), (0.9, 0.97, 1, 1), "Ellipse")]
CAKE = [((0, -0.1, 0), (0.8, 0.45), (0.85, 0.55, 0.3, 1), "Rect"),
        ((0, 0.15, 0), (0.8, 0.15), (1, 0.85, 0.9, 1), "Rect"),
        ((0, 0.35, 0), (0.18, 0.18), (0.9, 0.1, 0.2, 1), "Ellipse")]
MILK = [((0, 0, 0), (0.45, 0.8), (0.97, 0.97, 0.97, 1), "Rect"),
        ((0, 0.5, 0), (0.25, 0.2), (0.3, 0.5, 0.9, 1), "Rect")]


def kid_parts():
    fur, dark = (0.78, 0.55, 0.3, 1), (0.2, 0.12, 0.08, 1)
    return [sprite("Body", (0, -0.6, 0), (3, 2.2), fur, -2, "Ellipse"),
            sprite("Head", (0, 1.0, 0), (2, 1.8), fur, -1, "Ellipse"),
            sprite("EarL", (-0.8, 1.8, 0), (0.6, 0.6), fur, -2, "Ellipse"),
            sprite("EarR", (0.8, 1.8, 0), (0.6, 0.6), fur, -2, "Ellipse"),
            sprite("EyeL", (-0.45, 1.2, 0), (0.25, 0.3), dark, 0, "Ellipse"),
            sprite("EyeR", (0.45, 1.2, 0), (0.25, 0.3), dark, 0, "Ellipse"),
            sprite("Nose", (0, 0.75, 0), (0.35, 0.25), dark, 0, "Ellipse")]


def care_screen():
    hint = lambda term: [ui_text("Hint", (0, -50), (420, 40), term=term, font=22, active=False)]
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
        ui_text("BonesLeft", (-750, -330), (200, 40), "0 : 0", children=hint("Care More Bones")),
        ui_text("ToysLeft", (-750, -410), (200, 40), "0 : 0", children=hint("Care More Toys")),
        ui_text("WashLeft", (-750, -490), (200, 40), "0 : 0", children=hint("Care More Wash")),
        ui_button("GetCake", (800, 150), (200, 64), [call("CareScreen", "watchVideoToGetItems", 0)], "Care Get Cake"),
        ui_button("GetBone", (800, 70), (200, 64), [call("CareScreen", "watchVideoToGetItems", 1)], "Care Get Bone"),
        ui_button("GetMilk", (800, -10), (200, 64), [call("CareScreen", "watchVideoToGetItems", 2)], "Care Get Milk"),
        ui_button("GetToy", (800, -90), (200, 64), [call("CareScreen", "watchVideoToGetItems", 3)], "Care Get Toy"),
        ui_button("Close", (860, 480), (120, 64), [call("QuestManager", "OpenCloseCare", False)], "Care Close",
                  color=(0.55, 0.2, 0.2, 0.95)),
        {"name": "GuidePanel", "components": [rect((0, 300), (900, 150)), {"type": "Image", "color": [0.05, 0.08, 0.1, 0.85]}],
         "children": [ui_text("Text", (-80, 0), (700, 130), term="Care Guide 0", font=28),
                      ui_button("Next", (360, 0), (140, 64), [call("CareScreen", "nextStep")], "Care Guide Next")]},
        {"name": "Hand0", "components": [rect((620, 70), (80, 50)), {"type": "Image", "color": [1, 0.9, 0.6, 1]}],
         "children": [ui_text("Label", (0, 0), (80, 50), "->", font=30)]},
        {"name": "Hand1", "active": False, "components": [rect((-560, -60), (80, 50)), {"type": "Image", "color": [1, 0.9, 0.6, 1]}],
         "children": [ui_text("Label", (0, 0), (80, 50), "<-", font=30)]},
    ]}
    glow = (1, 1, 0.5, 0.35)
    children = [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 5, "depth": 10,
                         "clearFlags": "SolidColor", "backgroundColor": [0.55, 0.78, 0.9, 1]}]},
        sprite("Backdrop", (0, 0, 1), (20, 11), (0.6, 0.82, 0.92, 1), -10),
        sprite("Floor", (0, -3.8, 1), (20, 3.4), (0.45, 0.7, 0.35, 1), -9),
        {"name": "Kid", "position": [0, -0.5, 0], "children": kid_parts()},
        {"name": "FeedArea", "tag": "ForFood", "position": [0, 0.3, 0],
         "components": [{"type": "BoxCollider2D", "size": [1.4, 0.9], "isTrigger": True}],
         "children": [sprite("Highlight", (0, 0, 0), (1.6, 1.1), glow, 3, "Ellipse", active=False)]},
        {"name": "PlayArea", "tag": "ForToys", "position": [0, -1.2, 0],
         "components": [{"type": "BoxCollider2D", "size": [2.6, 1.8], "isTrigger": True}],
         "children": [sprite("Highlight", (0, 0, 0), (3, 2.2), glow, 3, "Ellipse", active=False)]},
        sprite("EatEffect", (1.6, 1.4, 0), (0.5, 0.5), (1, 0.6, 0.2, 1), 4, "Ellipse", active=False),
        sprite("JoyEffect", (-1.6, 1.4, 0), (0.5, 0.5), (1, 0.3, 0.6, 1), 4, "Ellipse", active=False),
        item("Soap", "Wash", (4.6, -3.6, 0), SOAP),
        sprite("WashEffect", (0, -0.6, 0), (2.4, 1.6), (0.85, 0.95, 1, 0.7), 4, "Ellipse", active=False),
        sprite("BoneBeingEaten", (0, 0.2, 0), (0.9, 0.22), (0.95, 0.92, 0.82, 1), 4, active=False),
        sprite("ToyBeingPlayedWith", (1.4, -1.4, 0), (0.8, 0.8), (0.9, 0.2, 0.2, 1), 4, "Ellipse", active=False),
        item("Bone", "Bones", (-4.6, -3.6, 0), BONE),
        item("Toy", "Toy", (-2.8, -3.6, 0), TOY),
        item("Cake", "Cake", (2.8, -3.6, 0), CAKE),
        item("Milk", "Milk", (6.3, -3.6, 0), MILK),
        canvas,
    ]
    kcs = {"type": "KidCareSystem",
           "MainCanvas": {"ref": "UI"}, "Kid": {"ref": "CareScreen/Kid"}, "mainCam": {"ref": "CareScreen/Camera"},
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
    # Far above the valley, so the 3D world never shows behind the screen.
    return {"name": "CareScreen", "active": False, "position": [0, 500, 0], "components": [kcs], "children": children}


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
    qm = quest_manager(d)
    qm["CareSystem"] = {"ref": "CareScreen"}
    qm["careCanvas"] = {"ref": "CareScreen/Canvas"}
    qm["MainCam"] = {"ref": "Player/MainCam"}
    q5 = qm["Quest"][5]
    q5.update({"QuestObjective": "Care for the kid", "TargetName": "Kid", "EnemyKillInLevel": 0,
               "EatsInLevel": 2, "CheckPointsInLevel": 5})
    d["objects"].append(care_screen())
    return d


def rival(name, start, points, speed, flying=False):
    comps = [{"type": "Animator", "controller": {"parameters": [{"name": "run", "type": "Bool"}, {"name": "fly", "type": "Bool"}], "states": [{"name": "Idle", "clip": "Idle", "length": 1.0, "loop": True}]}},
             {"type": "RaceController", "useAnimator": True, "UseFlying": flying},
             {"type": "PathFollower", "waypoints": points, "speed": speed, "endBehaviour": "Stop",
              "faceDirection": True, "followGround": not flying, "groundOffset": 0.0}]
    model = {"type": "AnimalModel"}
    return {"name": name, "position": list(start), "components": comps + [model]}


def race_fixture(base):
    d = copy.deepcopy(base)
    qm = quest_manager(d)
    q2 = qm["Quest"][2]
    q2.update({"QuestObjective": "Win the race", "TargetName": "Finish", "EnemyKillInLevel": 0,
               "CheckPointsInLevel": 1})
    d["objects"].insert(2, {"name": "Terrain", "components": [
        {"type": "TerrainCollider", "terrain": {"size": [120, 6, 120], "resolution": 65, "seed": 7,
                                                "octaves": 3, "frequency": 2.0, "persistence": 0.5}}],
        "position": [-60, -3, -60]})
    quest2 = find(find(d["objects"], "Quests")["children"], "Quest2")
    quest2.setdefault("children", []).append(
        {"name": "FinishLine", "tag": "CheckPoint", "position": [0, 1, 30],
         "components": [{"type": "BoxCollider", "size": [14, 3, 1], "isTrigger": True}],
         "children": [{"name": "Tape", "scale": [14, 0.2, 0.6],
                       "components": [{"type": "MeshRenderer", "mesh": "Box",
                                       "material": {"color": [0.95, 0.95, 0.95, 1]}}]}]})
    rivals = {"name": "Rivals", "active": True, "children": [
        rival("Rival1", (-11, 0, -12), [[-11, 0, 18]], 6.0),
        rival("Rival2", (-4, 0, -12), [[-2, 0, 0], [-4, 0, 18]], 5.0),
        rival("Rival3", (-7, 4, -14), [[-7, 6, 2], [-7, 4, 18]], 4.0, flying=True)]}
    d["objects"].append(rivals)
    ok = None
    ui = find(d["objects"], "UI")
    panel = find(ui["children"], "InstructionPanel")
    ok = find(panel["children"], "OK")
    button = next(c for c in ok["components"] if c["type"] == "Button")
    button["onClick"] += [call(f"Rivals/Rival{i}", "StartRacing") for i in (1, 2, 3)]
    return d


def main():
    base = json.loads((SCENES / "QuestFixture.json").read_text())
    out = {"CareFixture.json": care_fixture(base), "RaceFixture.json": race_fixture(base)}
    check = "--check" in sys.argv
    bad = False
    for name, d in out.items():
        text = json.dumps(d, indent=1) + "\n"
        path = SCENES / name
        if check:
            if not path.exists() or path.read_text() != text:
                print(f"{path} is out of date; run tools/make_care_race_fixtures.py")
                bad = True
        else:
            path.write_text(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
