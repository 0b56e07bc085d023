#!/usr/bin/env python3
"""Writes content/scenes/tests/CombatFixture.json: a small meadow where the player fights
three deer, with the gauges, the two special-skill buttons and the refill offer."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402
from make_sounds import AMBIENCE, GAMEPLAY_SOUNDS, UI_SOUND  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "scenes", "tests", "CombatFixture.json")


def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(name, anchor, pos, size, value="", font=22, color=(1, 1, 1, 1), align="MiddleCenter", term=None,
         active=True):
    comps = [rect(anchor, pos, size), {"type": "Text", "text": value, "fontSize": font, "color": list(color),
                                       "alignment": align}]
    if term:
        comps.append({"type": "Localize", "term": term})
    o = {"name": name, "components": comps}
    if not active:
        o["active"] = False
    return o


def image(name, anchor, pos, size, color, filled=False, children=None, active=True):
    img = {"type": "Image", "color": list(color)}
    if filled:
        img.update({"imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0})
    o = {"name": name, "components": [rect(anchor, pos, size), img]}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def gauge(name, y, height, colour, value_name):
    """A dark trough with a filled bar and its value text."""
    return image(name, (0, 1), (250, y), (380, height), (0.05, 0.05, 0.07, 0.75), children=[
        image("Bar", (0.5, 0.5), (0, 0), (372, height - 6), colour, filled=True),
        text(value_name, (0.5, 0.5), (0, 0), (372, height), font=max(14, height - 8)),
    ])


def skill_button(name, pos, colour, label_term, skill_id):
    return {"name": name, "components": [
        rect((1, 0), pos, (150, 150)),
        {"type": "Image", "color": list(colour), "imageType": "Filled", "fillMethod": "Radial360"},
        {"type": "Button", "onClick": [{"target": {"ref": "QuestManager"}, "op": "MagicAttack", "arg": skill_id}]}],
        "children": [
            # The first child is the lock message with the unlock level in its first child.
            # Its own text carries sentences, its first child the unlock level.
            {"name": "Locked", "active": False, "components": [
                rect((0.5, 1), (0, 70), (320, 60)), {"type": "Image", "color": [0.1, 0.1, 0.1, 0.85]},
                {"type": "Text", "fontSize": 20, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"},
                {"type": "Localize", "term": "SkillLocked"}],
             "children": [text("Level", (1, 0.5), (-24, 0), (48, 60), font=26, color=(1, 0.9, 0.4, 1))]},
            text("Label", (0.5, 0.5), (0, 10), (150, 60), font=22, term=label_term),
            text("Count", (0.5, 0.5), (0, -38), (150, 40), "2", font=28, color=(1, 0.9, 0.4, 1)),
        ]}


def deer(name, pos, yaw, wander=False):
    comps = [
        {"type": "CharacterController", "height": 1.5, "radius": 0.45, "center": [0, 0.8, 0]},
        {"type": "StatusC", "characterName": "Deer", "maxHealth": 60, "health": 60, "def": 1,
         "deathBody": {"prefab": "animals/DeerCarcass"}},
        {"type": "AIsetC", "HealthCanvas": {"ref": "Deer/" + name + "/HealthCanvas"}},
        {"type": "HealthBar1", "MaxLevel": 3, "LevelText": {"ref": "Deer/" + name + "/HealthCanvas/Level"},
         "_healthSlider": {"ref": "Deer/" + name + "/HealthCanvas/Back/Fill"}},
        {"type": "AnimalModel", "species": "Deer", "look": {"bodyColor": [0.62, 0.42, 0.24], "hornLength": 0.35}},
    ]
    if wander:
        comps.append({"type": "Wander", "radius": 4, "walkSpeed": 1.0, "runChance": 0})
    return {"name": name, "tag": "Enemy", "position": list(pos), "rotation": [0, yaw, 0], "components": comps,
            "children": [{"name": "HealthCanvas", "position": [0, 2.0, 0], "components": [
                {"type": "Canvas", "renderMode": "WorldSpace", "worldScale": 0.008, "sortingOrder": -10},
                {"type": "RectTransform", "sizeDelta": [140, 36]}],
                "children": [
                    image("Back", (0.5, 0), (10, 8), (110, 16), (0.05, 0.05, 0.05, 0.8), children=[
                        image("Fill", (0.5, 0.5), (0, 0), (104, 10), (0.85, 0.15, 0.12, 1), filled=True)]),
                    text("Level", (0, 0), (18, 16), (32, 32), "1", font=22, color=(1, 0.9, 0.4, 1)),
                ]}]}


def main():
    objects = [
        AMBIENCE, UI_SOUND,
        {"name": "Sun", "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "Skybox"}]},
        {"name": "Ground", "tag": "Terrain", "position": [-40, 0, -40], "components": [
            {"type": "TerrainCollider", "terrain": {"size": [80, 2, 80], "resolution": 9, "octaves": 0}}]},
        {"prefab": "animals/Player", "position": [0, 0, 0],
         "set": {"AttackTriggerC": {"Maincam": {"ref": "PlayerCamera"}},
                 "StatusC": {"maxHealth": 75, "health": 75, "maxMana": 50, "mana": 50, "atk": 8}},
         "components": [
             {"type": "PlayerStatus"},
             dict({"type": "GamePlay", "PopUpsPrefab": {"prefab": "ui/DamagePopup"}}, **GAMEPLAY_SOUNDS),
             {"type": "HealthBarCanvasC", "hpBar": {"ref": "UI/HUD/Health/Bar"},
              "hpText": {"ref": "UI/HUD/Health/Value"}, "mpBar": {"ref": "UI/HUD/Mana/Bar"},
              "mpText": {"ref": "UI/HUD/Mana/Value"}, "expBar": {"ref": "UI/HUD/Exp/Bar"},
              "expText": {"ref": "UI/HUD/Exp/Value"}, "LevelNo": {"ref": "UI/HUD/Level/Number"}}]},
        {"name": "PlayerCamera", "tag": "MainCamera", "position": [0, 2.6, -5], "rotation": [14, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 300}, {"type": "AudioListener"},
                        {"type": "ARPGcameraC", "target": {"ref": "Player"}, "targetBody": {"ref": "Player"},
                         "targetHeight": 1.1, "distance": 5, "minDistance": 1.5, "maxDistance": 8,
                         "lookAngle": 14, "rotationDampening": 4},
                        {"type": "CameraShake", "duration": 0.25, "magnitude": 0.12}]},
        {"name": "Deer", "children": [
            deer("Deer1", (0, 0, 1.7), 90),
            deer("Deer2", (0.4, 0, 9), 200),
            deer("Deer3", (5, 0, 6), 240, wander=True),
        ]},
        {"name": "Pet", "tag": "Ally", "position": [-4, 0, 6], "components": [
            {"type": "CharacterController", "height": 1.0, "radius": 0.35, "center": [0, 0.5, 0]},
            {"type": "StatusC", "characterName": "Wolf cub", "maxHealth": 40, "health": 40},
            {"type": "AIfriendC"},
            {"type": "AnimalModel", "species": "Wolf", "look": {"bodyColor": [0.5, 0.5, 0.52]}}]},
        {"prefab": "attacks/Thorns", "name": "Thorns", "position": [-6, 0, 4]},
        {"name": "Bush", "tag": "CanBurn", "position": [5, 0.6, 12], "scale": [1.4, 1.2, 1.4], "components": [
            {"type": "BoxCollider", "isTrigger": True},
            {"type": "MeshRenderer", "mesh": "Sphere", "material": {"color": [0.25, 0.5, 0.2, 1]}}]},
        {"name": "Wall", "tag": "Wall", "position": [-4, 1, 8], "scale": [0.5, 2, 4], "components": [
            {"type": "BoxCollider"},
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": [0.6, 0.55, 0.48, 1]}}]},
        {"name": "Quests", "children": [{"name": "Quest0", "active": False, "position": [0, 0, 0]}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "HUD", "children": [
                gauge("Health", -40, 30, (0.85, 0.18, 0.15, 1), "Value"),
                gauge("Mana", -76, 24, (0.25, 0.55, 0.95, 1), "Value"),
                dict(gauge("Exp", -104, 18, (0.35, 0.85, 0.3, 1), "Value"), active=False),
                image("Level", (0, 1), (40, -58), (64, 64), (0.1, 0.1, 0.12, 0.85), active=False, children=[
                    text("Number", (0.5, 0.5), (0, 0), (64, 64), "1", font=32, color=(1, 0.9, 0.4, 1))]),
            ]},
            {"name": "GameBtns", "components": [rect((0.5, 0.5), (0, 0), (1920, 1080))], "children": [
                skill_button("FireBall", (-330, 130), (0.85, 0.35, 0.1, 0.9), "SkillFireBall", 0),
                skill_button("EnergyBall", (-140, 130), (0.2, 0.45, 0.9, 0.9), "SkillEnergyBall", 1),
            ]},
            image("MapPanel", (1, 1), (-110, -110), (180, 180), (0.1, 0.15, 0.1, 0.5)),
            image("RefillPanel", (0.5, 0.5), (0, 0), (760, 380), (0.05, 0.08, 0.1, 0.9), active=False, children=[
                text("Title", (0.5, 0.5), (0, 80), (700, 160), font=32, term="SkillRefillOffer"),
                {"name": "Watch", "components": [
                    rect((0.5, 0.5), (0, -110), (300, 90)), {"type": "Image", "color": [0.2, 0.45, 0.25, 0.95]},
                    {"type": "Button", "onClick": [
                        {"target": {"ref": "QuestManager"}, "op": "WatchVideoForReviveAndReward", "arg": 3}]}],
                 "children": [text("Label", (0.5, 0.5), (0, 0), (300, 90), font=28, term="WatchVideo")]},
            ]),
            image("InstructionPanel", (0.5, 0.5), (0, 0), (900, 460), (0.05, 0.08, 0.1, 0.85), active=False,
                  children=[
                      {"name": "Description", "components": [
                          rect((0.5, 0.5), (0, 70), (800, 200)),
                          {"type": "Text", "fontSize": 34, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"},
                          {"type": "Localize"}]},
                      {"name": "OK", "components": [
                          rect((0.5, 0.5), (0, -150), (260, 80)), {"type": "Image", "color": [0.2, 0.45, 0.25, 0.95]},
                          {"type": "Button", "onClick": [{"target": {"ref": "QuestManager"}, "op": "StartGame"}]}],
                       "children": [text("Label", (0.5, 0.5), (0, 0), (260, 80), font=28, term="Start")]},
                  ]),
            text("Hint", (0.5, 0), (0, 40), (1600, 50), font=22, color=(1, 1, 1, 0.85), term="CombatHint"),
        ]},
        {"name": "QuestManager", "components": [{
            "type": "QuestManager", "Player": [{"ref": "Player"}],
            "Quest": [{"SetAfterLevel": 1, "Quest": {"ref": "Quests/Quest0"}, "QuestObjective": "Hunt three deer",
                       "TargetName": "Deer", "EnemyKillInLevel": 3}],
            "BasicInstructions": ["B_Ins0", "B_Ins1", "B_Ins2"],
            "mapPnl": {"ref": "UI/MapPanel"}, "InstructionPanel": {"ref": "UI/InstructionPanel"},
            "InstructionalDiscription": {"ref": "UI/InstructionPanel/Description"},
            "GameBtns": {"ref": "UI/GameBtns"},
            "FireBallAttackBtn": {"ref": "UI/GameBtns/FireBall"},
            "EnergyBallAttackBtn": {"ref": "UI/GameBtns/EnergyBall"},
            "AttacksLeft": [{"ref": "UI/GameBtns/FireBall/Count"}, {"ref": "UI/GameBtns/EnergyBall/Count"}],
            "AtkWatchVideoPnl": {"ref": "UI/RefillPanel"},
            "UnlockSkill_1_At": 1, "UnlockSkill_2_At": 3}]},
    ]
    tool = "tools/make_combat_fixture.py"
    return write_or_check({OUT: (dumps({"generator": tool, "objects": objects}) + "\n").encode()}, tool)


def dumps(value, indent=0):
    """JSON with lists of numbers (vectors, colours) on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [pad + " " + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
            return json.dumps(value)
        items = [pad + " " + dumps(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value)


if __name__ == "__main__":
    sys.exit(main())
