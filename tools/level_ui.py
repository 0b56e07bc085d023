#!/usr/bin/env python3
"""The level interface, in one place: the prefab "ui/LevelUI" (the object "UI": gauges, quest
panels, the in-play controls, the pause panel, the first-start tutorial and the quests' hints),
the prefab "ui/CareScreen" (the kid care screen with its own camera over a 2D world), and what a
level puts beside them: the quest controller's fields that point into the interface, the
player's gauges and effects, and the interface's sound.

A level instantiates both prefabs ({"prefab": "ui/LevelUI"}, {"prefab": "ui/CareScreen"}) and
gives its QuestManager `quest_manager_fields()`. Inside the prefabs, references to the level's
own objects (its QuestManager, its Player) are written "/Path": the level binds them when it loads.

Writes content/prefabs/ui/LevelUI.json and content/prefabs/ui/CareScreen.json; --check only
compares them with what is written. Standard library only; deterministic.
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_frontend as fe  # noqa: E402
from generated import generated_json, write_or_check  # noqa: E402
from make_sounds import AMBIENCE, GAMEPLAY_SOUNDS, UI_SOUND  # noqa: E402

TOOL = "tools/level_ui.py"
PREFABS = os.path.join(fe.ROOT, "content", "prefabs", "ui")
LEVEL_UI = "ui/LevelUI"
CARE_SCREEN = "ui/CareScreen"


# --- Building blocks --------------------------------------------------------------------------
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


call = fe.click  # a button's or an animation event's call: {"target": {"ref": path}, "op": name, "arg": value}


def node(name, components, children=None, **keys):
    """An object: its components, its children, and any other keys ("active", "tag")."""
    o = {"name": name}
    if components:
        o["components"] = components
    if children is not None:
        o["children"] = children
    o.update(keys)
    return o


def text(value, size, color=(1, 1, 1, 1), align=None):
    t = {"type": "Text", "text": value, "fontSize": size, "color": list(color)}
    if align:
        t["alignment"] = align
    return t


def image(color):
    return {"type": "Image", "color": list(color)}


def localize(term=None):
    return {"type": "Localize"} if term is None else {"type": "Localize", "term": term}


def button(*calls):
    return {"type": "Button", "onClick": list(calls)}


def labelled_button(name, pos, size, color, calls, label, font, term=None, anchor=(0.5, 0.5), label_color=(1, 1, 1, 1),
                    label_pos=(0, 0), label_size=None, children=(), **keys):
    """A button: a coloured rectangle that calls `calls` when clicked, with its text as the last child."""
    text_ = [rect(label_pos, label_size or size), text(label, font, color=label_color, align="MiddleCenter")]
    if term is not None:
        text_.append(localize(term))
    return node(name, [rect(pos, size, anchor), image(color), button(*calls)], list(children) + [node("Label", text_)], **keys)


def slide(name, start, end, seconds):
    """A clip that moves a control from `start` to `end` (anchored positions)."""
    return {"name": name, "tracks": [{"property": "AnchoredPosition",
                                      "keys": [{"time": 0, "value": list(start)}, {"time": seconds, "value": list(end)}]}]}


def pop_in(seconds, wait=False):
    """A panel's opening: it grows past its size and settles while it fades in (in real time).
    With `wait`, the quest controller holds its next step for the animation."""
    clip = {"name": "Open", "unscaledTime": True, "tracks": [
        {"property": "Scale", "keys": [{"time": 0, "value": 0.6}, {"time": seconds * 0.75, "value": 1.05},
                                       {"time": seconds, "value": 1}]},
        {"property": "Alpha", "keys": [{"time": 0, "value": 0}, {"time": seconds, "value": 0.85}]}]}
    if wait:
        clip["events"] = [{"time": 0, "call": call("QuestManager", "waitForAnimation", seconds)}]
    return {"type": "PropertyAnimation", "playOnEnable": "Open", "clips": [clip]}


def find(children, name):
    return next((c for c in children if c.get("name") == name), None)


# --- The interface ----------------------------------------------------------------------------
def base_interface():
    """The panels, gauges and controls every level shares, in the level's paths ("UI/...")."""
    return node("UI", [{"type": "Canvas"}], [
        node("HUD", [], [
            node("Score", [rect((-120, -50), (200, 60), (1, 1)),
                           dict(text("0", 36, color=(1, 0.9, 0.3, 1)), outline=[0.08, 0.06, 0.03, 0.9])]),
            node("Objective", [rect((0, -50), (900, 60), (0.5, 1)), text("", 30, align="MiddleCenter")]),
            # The figures are the bar's child: shown and hidden with it (the tutorial shows it at its step).
            node("Health", [
                 rect((220, -40), (300, 24), (0, 1)),
                 {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "color": [0.8, 0.15, 0.15, 1]}], [
                node("Text", [rect((0, 0), (300, 24)), text("", 20)])]),
            node("Hunger", [
                 rect((220, -72), (300, 22), (0, 1)),
                 {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "color": [0.85, 0.55, 0.15, 1]}]),
            node("Thirst", [
                 rect((220, -100), (300, 22), (0, 1)),
                 {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "color": [0.2, 0.5, 0.9, 1]}]),
            node("Exp", [rect((220, -125), (300, 12), (0, 1))], [
                # A dark track the bar fills, so an empty bar still reads as one.
                node("Track", [rect((0, 0), (300, 12)), {"type": "Image", "color": [0.05, 0.08, 0.1, 0.55],
                                                          "raycastTarget": False}]),
                node("Bar", [
                     rect((0, 0), (300, 12)),
                     {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "color": [0.3, 0.9, 0.3, 1]}]),
                node("Text", [rect((0, -22), (300, 24)), text("", 18)])], active=False),
            node("Level", [rect((40, -40), (60, 60), (0, 1)), image((0.1, 0.1, 0.1, 0.8))], [
                node("Number", [rect((0, 0), (60, 60)), text("1", 32, align="MiddleCenter")])], active=False)]),
        node("QuestTray", [
             rect((230, -345), (420, 90), (0, 1)),
             image((0.05, 0.08, 0.1, 0.7)),
             {"type": "PropertyAnimation", "clips": [slide("QuestSlide", (230, -345), (-170, -345), 0.5),
                                                     slide("QuestSlideR", (-170, -345), (230, -345), 0.5)]},
             {"type": "questOpenClose", "openCloseBtn": {"ref": "UI/QuestTray/Toggle"}}], [
            node("Objective", [
                 rect((-30, 0), (340, 80)),
                 text("", 24, align="MiddleLeft")]),
            labelled_button("Toggle", (180, 0), (50, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("UI/QuestTray", "OpenClose")], label="", font=26,
                            term="QuestTrayToggle")], active=False),
        node("MapPanel", [
             rect((-130, 130), (220, 220), (1, 0)),
             image((0.05, 0.08, 0.1, 0.85)),
             {"type": "Minimap", "radius": 60}], [
            node("Label", [
                 rect((0, 0), (200, 40)),
                 text("Map", 24, align="MiddleCenter"),
                 localize("Map")])]),
        node("InstructionPanel", [rect((0, 0), (900, 500)), image((0.05, 0.08, 0.1, 0.85))], [
            node("Description", [rect((0, 80), (800, 200)), text("", 34, align="MiddleCenter"), localize()]),
            labelled_button("OK", (0, -160), (260, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "StartGame")], label="Start", font=28, term="Start")], active=False),
        node("TargetPanel", [rect((180, 300), (320, 100), (0, 0.5)), image((0.05, 0.08, 0.1, 0.85))], [
            node("Label", [rect((0, 20), (300, 40)), text("", 26, align="MiddleCenter")]),
            node("Count", [rect((0, -20), (300, 40)), text("", 26, align="MiddleCenter")])], active=False),
        node("SuccessPanel", [
             rect((0, 0), (900, 500)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.5, wait=True)], [
            node("Title", [
                 rect((0, 150), (600, 60)),
                 text("Quest complete", 48, color=(1, 0.9, 0.3, 1), align="MiddleCenter"),
                 localize("QuestComplete")]),
            node("Score", [rect((0, 40), (600, 60)), text("0", 40, align="MiddleCenter")]),
            node("Next", [
                 rect((-150, -150), (260, 80)),
                 image((0.2, 0.45, 0.25, 0.95)),
                 {"type": "Button", "onClick": [{"target": {"ref": "QuestManager"}, "op": "NextQuest"}], "interactable": False}], [
                node("Label", [
                     rect((0, 0), (260, 80)),
                     text("Next", 28, align="MiddleCenter"),
                     localize("Next")])]),
            labelled_button("Double", (150, -150), (260, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "WatchVideoForReviveAndReward", 2)],
                            label="Double reward", font=28, term="DoubleReward")], active=False),
        node("QuestEndPanel", [
             rect((0, 0), (900, 500)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.4)], [
            node("Title", [
                 rect((0, 120), (600, 60)),
                 text("Every quest done!", 48, color=(1, 0.9, 0.3, 1), align="MiddleCenter"),
                 localize("QuestChainDone")]),
            labelled_button("Reset", (0, -150), (260, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "ResetGame")], label="Start over", font=28,
                            term="StartOver")], active=False),
        node("RevivePanel", [
             rect((0, 0), (900, 500)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.4)], [
            node("Title", [
                 rect((0, 120), (600, 60)),
                 text("Revive?", 48, align="MiddleCenter"),
                 localize("ReviveTitle")]),
            labelled_button("Coins", (-200, -30), (340, 90), color=(0.65, 0.5, 0.12, 0.95),
                            calls=[call("QuestManager", "RevivePlayer", True)], label="", font=28,
                            term="ReviveCoins"),
            labelled_button("Video", (200, -30), (340, 90), color=(0.18, 0.32, 0.6, 0.95),
                            calls=[call("QuestManager", "WatchVideoForReviveAndReward", 1)], label="", font=28,
                            term="ReviveVideo"),
            labelled_button("Decline", (0, -170), (260, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "QuestFail")], label="Give up", font=28,
                            term="ReviveDecline")], active=False),
        node("FailurePanel", [
             rect((0, 0), (900, 500)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.4)], [
            node("Title", [
                 rect((0, 150), (600, 60)),
                 text("Quest failed", 48, color=(1, 0.4, 0.3, 1), align="MiddleCenter"),
                 localize("QuestFailed")]),
            node("Score", [rect((0, 40), (600, 60)), text("0", 40, align="MiddleCenter")]),
            labelled_button("Retry", (0, -150), (260, 80), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "RetryQuest")], label="Retry", font=28, term="Retry")], active=False),
        node("YouDiedPanel", [
             rect((0, 0), (900, 500)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.4)], [
            node("Title", [
                 rect((0, 0), (600, 60)),
                 text("You died", 48, align="MiddleCenter"),
                 localize("YouDied")])], active=False),
        node("PausePanel", [
             rect((0, 0), (1000, 820)),
             image((0.05, 0.08, 0.1, 0.85)),
             pop_in(0.4, wait=True)], [
            node("Title", [
                 rect((0, -40), (800, 70), (0.5, 1)),
                 text("", 48, align="MiddleCenter"),
                 localize("Paused")]),
            node("Controls", [
                 rect((0, -390), (900, 560), (0.5, 1)),
                 {"type": "Text", "fontSize": 20, "color": [1, 1, 1, 1], "alignment": "UpperLeft", "raycastTarget": False}]),
            node("Resume", [
                 rect((-300, 50), (260, 64), (0.5, 0)),
                 image((0.2, 0.45, 0.25, 0.95)),
                 {"type": "Button", "onClick": [{"target": {"ref": "QuestManager"}, "op": "Resume"}], "interactable": False}], [
                node("Label", [
                     rect((0, 0), (260, 64)),
                     text("", 28, align="MiddleCenter"),
                     localize("Resume")])]),
            labelled_button("Settings", (0, 50), (260, 64), anchor=(0.5, 0), color=(0.3, 0.32, 0.36, 0.95),
                            calls=[call("UI/PauseKeys", "OpenSettings")], label="", font=28, term="Settings"),
            labelled_button("Home", (300, 50), (260, 64), anchor=(0.5, 0), color=(0.3, 0.32, 0.36, 0.95),
                            calls=[call("QuestManager", "GotoHome")], label="", font=28, term="Home"),
            labelled_button("FieldGuide", (-350, -45), (240, 56), anchor=(0.5, 1), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("UI/FieldGuide", "Open", 0)], label="", font=26, term="FieldGuide"),
            labelled_button("Achievements", (350, -45), (240, 56), anchor=(0.5, 1), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("UI/FieldGuide", "Open", 1)], label="", font=26, term="Achievements")], active=False),
        node("LevelMsg", [rect((0, 200), (850, 90)), image((0.05, 0.08, 0.1, 0.85))], [
            node("Text", [
                 rect((0, 0), (800, 60)),
                 text("Finish the quest before you can grow", 30, align="MiddleCenter"),
                 localize("GrowAfterQuest")])], active=False),
        node("TutorialPanel", [rect((0, 0), (900, 500)), image((0.05, 0.08, 0.1, 0.85))], [
            node("Text", [
                 rect((0, 0), (600, 60)),
                 text("Tutorial", 40, align="MiddleCenter"),
                 localize("Tutorial")])], active=False),
        node("GameBtns", [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}], [
            labelled_button("Pause", (-80, -60), (90, 90), anchor=(1, 1), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "Pause")], label="II", font=28),
            labelled_button("Clan", (-580, 330), (160, 160), anchor=(1, 0), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "CallyourClan")], label="Eat", font=28, term="hud.clan",
                            children=[
                node("Bubble", [rect((0, 140), (320, 90)), text("", 22, align="UpperCenter")], [
                    node("Number", [
                         rect((0, -20), (200, 40)),
                         text("", 26, color=(1, 0.9, 0.4, 1), align="MiddleCenter")])], active=False)]),
            labelled_button("Pet", (-400, 330), (160, 160), anchor=(1, 0), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "CallyourPet")], label="Eat", font=28, term="hud.pet",
                            children=[
                node("Bubble", [rect((0, 140), (320, 90)), text("", 22, align="UpperCenter")], [
                    node("Number", [
                         rect((0, -20), (200, 40)),
                         text("", 26, color=(1, 0.9, 0.4, 1), align="MiddleCenter")])], active=False)]),
            node("Special", [
                 rect((-760, 330), (160, 160), (1, 0)),
                 image((0.75, 0.15, 0.2, 0.95)),
                 button(call("Player", "GetTargets"))], [
                node("Label", [
                     rect((0, 18), (160, 160)),
                     text("", 22, align="MiddleCenter"),
                     localize("SpecialAttack")]),
                node("Count", [
                     rect((0, -38), (60, 36)),
                     text("1", 28, color=(1, 0.9, 0.4, 1), align="MiddleCenter")])]),
            labelled_button("Care", (-80, -180), (120, 90), anchor=(1, 1), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "OpenCloseCare", True)], label="", font=26,
                            term="Care Button",
                            children=[
                node("Bubble", [
                     rect((-40, -110), (320, 90)),
                     text("", 22, align="UpperCenter"),
                     localize("Care Locked")], [
                    node("Number", [rect((0, -30), (160, 30)), text("", 24, align="MiddleCenter")])], active=False)]),
            labelled_button("FireBall", (-580, 110), (140, 140), anchor=(1, 0), color=(0.7, 0.3, 0.1, 0.95),
                            calls=[call("QuestManager", "MagicAttack", 0)], label="", font=24,
                            term="SkillFireBall",
                            children=[
                node("Bubble", [rect((0, 120), (320, 90)), text("", 22, align="UpperCenter")], active=False)]),
            labelled_button("EnergyBall", (-400, 110), (140, 140), anchor=(1, 0), color=(0.3, 0.3, 0.75, 0.95),
                            calls=[call("QuestManager", "MagicAttack", 1)], label="", font=24,
                            term="SkillEnergyBall",
                            children=[
                node("Bubble", [rect((0, 120), (320, 90)), text("", 22, align="UpperCenter")], active=False)])], active=False),
        labelled_button("QuestBtn", (150, -200), (200, 70), anchor=(0, 0.5), color=(0.2, 0.45, 0.25, 0.95),
                        calls=[], label="Quest", font=28, term="QuestButton", active=False),
        node("Growth", [], [
            node("LevelUp", [
                 rect((0, 250), (600, 60)),
                 text("Level up!", 56, color=(1, 0.9, 0.3, 1), align="MiddleCenter"),
                 localize("growth.levelUp")], active=False),
            node("Health", [
                 rect((0, 170), (600, 60)),
                 text("", 40, color=(0.9, 0.3, 0.3, 1), align="MiddleCenter")], active=False),
            node("Stamina", [
                 rect((0, 110), (600, 60)),
                 text("", 40, color=(0.3, 0.6, 1, 1), align="MiddleCenter")], active=False)]),
        node("Actions", [], [
            labelled_button("Eat", (-400, 150), (160, 160), anchor=(1, 0), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "EatAnAnimal")], label="Eat", font=28, term="hud.eat",
                            children=[
                node("Ring", [
                     rect((0, 0), (170, 170)),
                     {"type": "Image", "fillAmount": 0.0, "color": [1, 1, 1, 0.6], "imageType": "Filled", "fillMethod": "Radial360"}])],
                            active=False),
            labelled_button("Drink", (-600, 150), (160, 160), anchor=(1, 0), color=(0.2, 0.45, 0.25, 0.95),
                            calls=[call("QuestManager", "DrinkWater")], label="Drink", font=28,
                            term="hud.drink",
                            children=[
                node("Ring", [
                     rect((0, 0), (170, 170)),
                     {"type": "Image", "fillAmount": 0.0, "color": [1, 1, 1, 0.6], "imageType": "Filled", "fillMethod": "Radial360"}])],
                            active=False)]),
        labelled_button("SpecialLaunch", (-760, 500), (200, 70), anchor=(1, 0), color=(0.9, 0.3, 0.1, 0.95),
                        calls=[call("Player", "BeginSuperAttack")], label="", font=22,
                        term="SpecialAttackLaunch", active=False),
        labelled_button("SpecialCancel", (-960, 330), (160, 70), anchor=(1, 0), color=(0.3, 0.3, 0.35, 0.9),
                        calls=[call("Player", "CancelAttack")], label="", font=22, term="SpecialAttackCancel",
                        active=False),
        node("SpecialOffer", [rect((0, 0), (560, 240)), image((0.08, 0.08, 0.1, 0.92))], [
            node("Title", [
                 rect((0, 55), (520, 80)),
                 text("", 26, align="MiddleCenter"),
                 localize("SpecialAttackOffer")]),
            labelled_button("Watch", (0, -55), (260, 64), color=(0.2, 0.6, 0.25, 1),
                            calls=[call("Player", "OfferVideo")], label="", font=22, term="WatchVideo")], active=False),
        node("DialogPanel", [
             rect((0, 190), (1400, 300), (0.5, 0)),
             image((0.02, 0.03, 0.05, 0.8)),
             {"type": "PropertyAnimation", "playOnEnable": "Open", "clips": [slide("Open", (0, -200), (0, 190), 0.3)]}], [
            node("Line0", [rect((-60, 110), (1200, 56)), text("", 30, align="MiddleLeft"), localize("")]),
            node("Line1", [rect((-60, 50), (1200, 56)), text("", 30, align="MiddleLeft"), localize("")]),
            node("Line2", [rect((-60, -10), (1200, 56)), text("", 30, align="MiddleLeft"), localize("")]),
            node("Line3", [rect((-60, -70), (1200, 56)), text("", 30, align="MiddleLeft"), localize("")]),
            labelled_button("Skip", (-110, -45), (180, 60), anchor=(1, 1), color=(0.3, 0.32, 0.36, 0.95),
                            calls=[call("QuestManager", "SkipCutScene")], label="", font=26,
                            term="CutSceneSkip")], active=False),
        node("PauseKeys", [
             {"type": "EscapePause", "pausePanel": {"ref": "UI/PausePanel"}, "controlsText": {"ref": "UI/PausePanel/Controls"},
              "controlsText2": {"ref": "UI/PausePanel/Controls2"},
              "settingsPanel": {"ref": "UI/LevelSettings"}}]),
        node("LevelSettings", [{"type": "SettingsPanel", "hideWhileOpen": {"ref": "UI/PausePanel"}}]),
        # Coming near a legendary animal warns of it.
        node("LegendaryWarning", [rect((0, 300), (900, 90)), image((0.5, 0.08, 0.05, 0.85))],
             [ui_text("Text", (0, 0), (880, 80), term="LegendaryWarning", font=34)], active=False)])


# The quest controller's fields that point into the interface (pause_button moves the pause button).
QUEST_MANAGER_FIELDS = {
    "mapPnl": "UI/MapPanel", "mapScript": "UI/MapPanel", "LevelMsg": "UI/LevelMsg",
    "InstructionPanel": "UI/InstructionPanel", "QuestBtn": "UI/QuestBtn", "SuccessPanel": "UI/SuccessPanel",
    "QuestTray": "UI/QuestTray", "ChainText": "UI/QuestTray/Objective",
    "QuestEndPanel": "UI/QuestEndPanel", "pausePanel": "UI/PausePanel", "RevivePanel": "UI/RevivePanel",
    "FailurePanel": "UI/FailurePanel", "YouDiedPnl": "UI/YouDiedPanel", "GameBtns": "UI/GameBtns",
    "TargetPnl": "UI/TargetPanel", "TutorialPnl": "UI/TutorialPanel", "QuestDiscription": "UI/HUD/Objective",
    "InstructionalDiscription": "UI/InstructionPanel/Description", "TargetText": "UI/TargetPanel/Count",
    "scoreOnSuccess": "UI/SuccessPanel/Score", "scoreOnFail": "UI/FailurePanel/Score", "CurrentScore": "UI/HUD/Score",
    "pauseBtn": "UI/GameBtns/Pause", "nextLevelBtn": "UI/SuccessPanel/Next", "DblRwrd": "UI/SuccessPanel/Double",
    "ClanBtn": "UI/GameBtns/Clan", "PetBtn": "UI/GameBtns/Pet", "resumeBtn": "UI/PausePanel/Resume",
    "CareBtn": "UI/GameBtns/Care", "FireBallAttackBtn": "UI/GameBtns/FireBall",
    "EnergyBallAttackBtn": "UI/GameBtns/EnergyBall", "dialogPnl": "UI/DialogPanel",
    "dialogueText": [f"UI/DialogPanel/Line{i}" for i in range(4)],
    "legendaryAnimalWarning": "UI/LegendaryWarning",
    # The care screen (ui/CareScreen).
    "CareSystem": "CareScreen", "careCanvas": "CareScreen/Canvas",
}


def control_box(ui, path):
    """The centre (from the canvas' centre) and size of the control at `path` (point anchors only)."""
    node, origin = ui, [0.0, 0.0]
    parent_size = [1920.0, 1080.0]
    centre = [960.0, 540.0]
    for name in path.split("/")[1:]:
        node = next(c for c in node["children"] if c["name"] == name)
        r = next((c for c in node.get("components", []) if c["type"] == "RectTransform"), None)
        if r is None:  # no rectangle of its own: it spans its parent
            centre = [origin[i] + 0.5 * parent_size[i] for i in range(2)]
            continue
        size = r["sizeDelta"]
        centre = [origin[i] + r["anchorMin"][i] * parent_size[i] + r["anchoredPosition"][i] + (0.5 - r["pivot"][i]) * size[i]
                  for i in range(2)]
        origin = [centre[i] - 0.5 * size[i] for i in range(2)]
        parent_size = size
    return [centre[0] - 960, centre[1] - 540], parent_size


# The need bars along the left edge stand one under the other: the hand points at them from their
# right, past their icons, where it covers nothing else.
HAND_FROM_RIGHT = ("UI/HUD/Health", "UI/HUD/Hunger", "UI/HUD/Thirst")
HAND = 72


def aim_hands(ui):
    """Each tutorial hand at its control, as the layout finally puts it: pointing up at it from just
    below, or pointing left at a need bar from its right."""
    tut = child_path(ui, "TutorialPanel")
    for i, (path, _) in enumerate(TUTORIAL_STEPS):
        if not path:
            continue
        (cx, cy), (w, h) = control_box(ui, path)
        hand = find(tut["children"], "Hand" + str(i))
        if path in HAND_FROM_RIGHT:
            pos, sprite_ = (cx + w / 2 + 36 + HAND / 2, cy), "ui_hand_left"
        else:
            pos, sprite_ = (cx, cy - h / 2 - HAND / 2 - 2), "ui_hand"
        set_rect(hand, (pos[0] - TUTORIAL_AT[0], pos[1] - TUTORIAL_AT[1]), (HAND, HAND))
        for c in hand["components"]:
            if c["type"] == "Image":
                c["sprite"] = sprite_


def move(ui, path, anchor, pos):
    node = ui
    for name in path.split("/"):
        node = find(node.get("children", []), name)
        if node is None:
            return
    for c in node["components"]:
        if c["type"] == "RectTransform":
            c.update({"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos)})


def place_map(ui):
    """The window draws the minimap in the top-right corner: the map panel covers that spot
    (for the tutorial's hand) and the controls there make way."""
    mp = find(ui["children"], "MapPanel")
    for c in mp["components"]:
        if c["type"] == "Minimap":
            c["radius"] = 160
            c["target"] = {"ref": "Player"}
        elif c["type"] == "RectTransform":
            c.update({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [-187, -187],
                      "sizeDelta": [300, 300]})
        elif c["type"] == "Image":
            c["color"] = [0, 0, 0, 0]
            c["raycastTarget"] = False
    mp["children"] = [k for k in mp.get("children", []) if k["name"] != "Label"]
    mp["components"].append({"type": "MinimapOnOffC"})  # M, Tab, the pad's View: the full map
    move(ui, "GameBtns/Pause", (1, 1), (-420, -60))
    move(ui, "HUD/Score", (1, 1), (-600, -60))
    move(ui, "GameBtns/Care", (1, 1), (-187, -420))


def pause_button(ui, qm):
    """The pause button stands on its own, outside the in-play controls: the quest controller
    keeps it unusable until play starts, and the tutorial shows it while the controls are away."""
    btns = find(ui["children"], "GameBtns")
    pause = find(btns["children"], "Pause")
    btns["children"].remove(pause)
    pause["name"] = "PauseButton"
    ui["children"].insert(ui["children"].index(btns) + 1, pause)
    qm["pauseBtn"] = "UI/PauseButton"


# The first-start tutorial, one step at a time: the control or bar each step explains (the hand
# points up at it from below; None: a step about keys alone) and its text, which names the
# player's keys and pad buttons as they are bound.
TUTORIAL_STEPS = [(None, "TutMove"), (None, "TutRun"), ("UI/HUD/Health", "TutAttack"), ("UI/HUD/Hunger", "TutHunger"),
                  ("UI/HUD/Thirst", "TutThirst"), (None, "TutSenses"), ("UI/MapPanel", "TutMap"),
                  ("UI/PauseButton", "TutPause")]
# The tiles that come up only by food or water, shown on the action bar while their step explains them.
TUTORIAL_PREVIEW = {"TutHunger": "UI/Actions/Eat", "TutThirst": "UI/Actions/Drink"}
TUTORIAL_AT = (0, 60)  # the tutorial panel's place: under the top row, between the goal and the minimap


def need_icons(ui):
    """A drumstick after the hunger bar and a drop after the thirst bar (tools/gen_frontend.py draws
    them), and each bar's name on it; children of their bars, so they go wherever the bars are put."""
    hud = find(ui["children"], "HUD")
    for bar, icon, term in (("Hunger", "ui_icon_hunger", "hud.hunger"), ("Thirst", "ui_icon_thirst", "hud.thirst")):
        find(hud["children"], bar).setdefault("children", []).extend([
            node("Icon", [rect((18, 0), (22, 22), (1, 0.5)), {"type": "Image", "sprite": icon, "raycastTarget": False}]),
            node("Label", [rect((0, 0), (290, 22)), dict(text("", 19, align="MiddleLeft"), outline=[0, 0, 0, 0.7],
                                                         raycastTarget=False), localize(term)])])


def tutorial_and_hints(ui):
    """The first-start tutorial (a hand at each gauge and control in turn) and the quests' hints."""
    ui_kids = {c["name"]: c for c in ui["children"]}
    pause = ui_kids["PausePanel"]
    if not find(pause["children"], "Resume"):
        pause["children"] = [c for c in pause["children"] if c["name"] != "Title"] + [
            fe.label("Title", "Paused", [0, -40], [800, 70], 48, "top", bold=True),
            {"name": "Controls", "components": [fe.rt([0, -120], [900, 560], "top"),
                                                {"type": "Text", "fontSize": 22, "color": [1, 1, 1, 1], "alignment": "UpperLeft",
                                                 "raycastTarget": False}]},
            fe.button("Resume", "Resume", [-300, 50], [260, 64], [fe.click("Pause", "Resume")], "bottom"),
            fe.button("Settings", "Settings", [0, 50], [260, 64], [fe.click("Pause", "OpenSettings")], "bottom", fe.GREY),
            fe.button("Home", "Home", [300, 50], [260, 64], [fe.click("Pause", "GoHome")], "bottom", fe.GREY),
        ]
        pause["components"] = [fe.rt([0, 0], [1000, 820]), {"type": "Image", "color": fe.DARK}]
    steps = TUTORIAL_STEPS
    tut = ui_kids["TutorialPanel"]

    def step(i, control):
        s = {"infoText": {"ref": "UI/TutorialPanel/Info/Step" + str(i)}}
        if control:
            s.update({"Obj": {"ref": control}, "animatedHand": {"ref": "UI/TutorialPanel/Hand" + str(i)}})
        if steps[i][1] in TUTORIAL_PREVIEW:
            s["preview"] = [{"ref": TUTORIAL_PREVIEW[steps[i][1]]}]
        return s
    tut["components"] = [fe.rt(TUTORIAL_AT, [760, 460]), {"type": "Image", "color": [0, 0, 0, 0], "raycastTarget": False},
                         {"type": "Tutorial", "InfoPnl": {"ref": "UI/TutorialPanel/Info"}, "Nextbtn": {"ref": "UI/TutorialPanel/Next"},
                          "ins": [step(i, o) for i, (o, _) in enumerate(steps)]}]
    tut["children"] = [
        # Room for five lines of the longest step at the largest text size.
        fe.panel("Info", [0, 55], [760, 330], [fe.label("Step" + str(i), term, [0, 0], [720, 310], 30, active=False)
                                              for i, (_, term) in enumerate(steps)]),
        fe.button("Next", "Next", [-190, 10], [360, 90], [fe.click("UI/TutorialPanel", "Next")], "bottom", fe.GREEN, 30, active=False),
        fe.button("Skip", "SkipTutorial", [190, 10], [360, 90], [fe.click("UI/TutorialPanel", "SkipTutorial")], "bottom", fe.GREY, 30),
    ] + [{"name": "Hand" + str(i), "active": False,
          "components": [fe.rt([0, 0], [HAND, HAND]),
                         {"type": "Image", "sprite": "ui_hand", "raycastTarget": False}]}
         for i, (path, _) in enumerate(steps) if path]
    hints = [(1, "Hint_BigCat"), (3, "Hint_Hares"), (5, "Hint_Care"), (12, "Hint_Race")]
    ui["children"].append({"name": "Hint", "components": [fe.rt([0, 0], [10, 10]),
                                                          {"type": "extraInfoInsideGame", "infoPnl": {"ref": "UI/HintPanel"},
                                                           "InfoField": {"ref": "UI/HintPanel/Text"}, "waitTime": 10,
                                                           "Info": [{"levelNo": q, "instruction": term,
                                                                     "Hand": {"ref": "UI/HintPanel/Hand"}} for q, term in hints]}]})
    ui["children"].append(fe.panel("HintPanel", [0, 200], [900, 220], [
        fe.value_text("Text", [0, 20], [860, 120], 32),
        {"name": "Hand", "active": False, "components": [fe.rt([-400, 0], [64, 64]), {"type": "Image", "sprite": "ui_hand",
                                                                                     "raycastTarget": False}]},
        fe.button("Close", "Close", [0, 20], [220, 56], [fe.click("UI/Hint", "CloseInfo")], "bottom", fe.GREY, 26),
    ], active=False))


# --- The desktop layout -----------------------------------------------------------------------
# Tiles whose name elsewhere is too long for a tile in some language.
TILE_TERMS = {"Special": "hud.pounce", "EnergyBall": "hud.energyBall"}
# The action bar along the bottom: (parent path, tile, logical key or button it shows, whether
# the key clicks the tile). The attack and cast tiles hold their key while pressed, as the
# keys themselves do; the others are buttons their key clicks.
ACTION_BAR = [("", "Attack", "A", False), ("", "Cast", "Fire2", False), ("GameBtns", "FireBall", "Alpha1", True),
              ("GameBtns", "EnergyBall", "Alpha2", True), ("GameBtns", "Special", "F", True),
              ("GameBtns", "Clan", "G", True), ("GameBtns", "Pet", "H", True), ("Actions", "Eat", "E", True),
              ("Actions", "Drink", "E", True)]
TILE, PITCH, BAR_Y = 150, 164, 96
MESSAGE_W = 560  # canvas units; BAR_Y is the tiles' centre above the bottom edge
MODAL_PANELS = ["InstructionPanel", "SuccessPanel", "QuestEndPanel", "RevivePanel", "FailurePanel", "YouDiedPanel",
                "PausePanel", "SpecialOffer"]


def child_path(ui, path):
    node_ = ui
    for name in path.split("/"):
        node_ = find(node_.get("children", []), name)
    return node_


def set_rect(o, pos, size, anchor=(0.5, 0.5)):
    for c in o["components"]:
        if c["type"] == "RectTransform":
            c.update({"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
                      "anchoredPosition": list(pos), "sizeDelta": list(size)})


def key_strip(path, action, clicks):
    """The tile's key hint along its foot (filled from the live bindings), and the key itself."""
    # Two lines' room: a pad's name can be long ("F / D-pad right").
    strip = node("Key", [rect((0, -TILE // 2 + 26), (TILE - 8, 46)), {"type": "Image", "color": [0, 0, 0, 0.5],
                                                                     "raycastTarget": False}],
                 [node("Text", [rect((0, 0), (TILE - 12, 44)), text("", 18, color=(1, 0.95, 0.75, 1), align="MiddleCenter"),
                                ])])
    return strip, {"type": "ActionKey", "action": action, "clicks": clicks, "hint": {"ref": path + "/Key/Text"}}


def action_bar(ui):
    kids = {c["name"]: c for c in ui["children"]}
    first = -(len(ACTION_BAR) - 1) * PITCH / 2
    for i, (parent, name, action, clicks) in enumerate(ACTION_BAR):
        pos = (first + i * PITCH, BAR_Y)
        path = "/".join(p for p in ("UI", parent, name) if p)
        if parent:
            tile = find(kids[parent]["children"], name)
        else:  # a tile of its own: holds the key while a pointer is on it
            logical = {"key": action} if action == "A" else {"button": action}
            tile = node(name, [rect(pos, (TILE, TILE)), image((0.55, 0.2, 0.15, 0.95) if action == "A" else (0.3, 0.25, 0.55, 0.95)),
                               {"type": "OnScreenButton", **logical}],
                        [node("Label", [rect((0, 0), (TILE, TILE)), text("", 24, align="MiddleCenter"),
                                        localize("hud.attack" if action == "A" else "hud.cast")])])
            game_btns = kids["GameBtns"]
            game_btns["children"].insert(0, tile)
            path = "UI/GameBtns/" + name
        set_rect(tile, pos, (TILE, TILE), (0.5, 0))
        for c in tile.get("children", []):
            if c["name"] == "Label":
                set_rect(c, (0, 2), (TILE - 8, 56))
                for comp in c["components"]:
                    if comp["type"] == "Text":
                        comp["fontSize"] = 24
                    elif comp["type"] == "Localize" and name in TILE_TERMS:
                        comp["term"] = TILE_TERMS[name]
            elif c["name"] == "Ring":
                set_rect(c, (0, 0), (TILE + 10, TILE + 10))
            elif c["name"] == "Count":  # the special attack's charges, at the top right
                set_rect(c, (TILE // 2 - 20, TILE // 2 - 18), (36, 32))
        strip, hint = key_strip(path, action, clicks)
        tile["children"].append(strip)
        tile["components"].append(hint)
    # While the special attack aims: launch and cancel above its tile.
    special_x = first + [t[1] for t in ACTION_BAR].index("Special") * PITCH
    set_rect(kids["SpecialLaunch"], (special_x - 105, BAR_Y + 120), (200, 70), (0.5, 0))
    set_rect(kids["SpecialCancel"], (special_x + 105, BAR_Y + 120), (200, 70), (0.5, 0))


def message_stack(ui):
    """The messages that come and go in one column under the top of the screen."""
    kids = {c["name"]: c for c in ui["children"]}
    growth = {c["name"]: c for c in kids["Growth"]["children"]}
    # Narrow enough to pass between the goal on the left and the minimap on the right on a 4:3
    # screen, and starting under the top row on a wide one.
    for name, h in (("LevelUp", 80), ("Health", 64), ("Stamina", 64)):
        set_rect(growth[name], (0, 0), (MESSAGE_W, h))
    for name in ("LevelMsg", "LegendaryWarning"):
        set_rect(kids[name], (0, 0), (MESSAGE_W, 110))
        for c in kids[name]["children"]:
            set_rect(c, (0, 0), (MESSAGE_W - 30, 100))
    banner = node("Banner", [rect((0, 0), (MESSAGE_W, 90)), image((0.05, 0.08, 0.1, 0.85))],
                  [node("Text", [rect((0, 0), (MESSAGE_W - 30, 84)), text("", 26, color=(1, 0.92, 0.7, 1),
                                                                         align="MiddleCenter")])],
                  active=False)
    # Just after the HUD, so every panel (and its dimmed backdrop) is drawn over the messages.
    at = next(i for i, c in enumerate(ui["children"]) if c["name"] == "HUD") + 1
    ui["children"].insert(at, node("Messages", [rect((0, 0), (10, 10)), {
        "type": "MessageStack", "top": 320, "gap": 10, "maxPosted": 3, "banner": {"ref": "UI/Messages/Banner"},
        "messages": [{"ref": p} for p in ("UI/Growth/LevelUp", "UI/Growth/Health", "UI/Growth/Stamina", "UI/LevelMsg",
                                          "UI/LegendaryWarning")]}], [banner]))


def hint_panel(ui):
    """The quests' hints, between the goal and the minimap."""
    hint = child_path(ui, "HintPanel")
    set_rect(hint, (0, 120), (760, 240))
    for c in hint["children"]:
        if c["name"] == "Text":
            set_rect(c, (0, 30), (720, 130))
        elif c["name"] == "Hand":
            set_rect(c, (-330, 30), (64, 64))


def goal_box(ui):
    """The quest's goal under the gauges: the objective and its count."""
    target = child_path(ui, "TargetPanel")
    set_rect(target, (230, -232), (420, 110), (0, 1))
    for c in target["children"]:
        set_rect(c, (0, 24) if c["name"] == "Label" else (0, -24), (400, 46))
        for comp in c["components"]:
            if comp["type"] == "Text":
                comp["fontSize"] = 26 if c["name"] == "Label" else 24
                if c["name"] == "Count":
                    comp["color"] = [1, 0.9, 0.4, 1]


def modal_backdrops(ui):
    """Panels that wait for the player dim the level behind them and take its clicks."""
    for name in MODAL_PANELS:
        # The panel keeps its own picture (its opening fades it); the dim lies over it and under
        # the panel's parts.
        child_path(ui, name)["children"].insert(0, node("Dim", [rect((0, 0), (8000, 8000)), image(fe.DIM)]))


def revive_reason(ui, qm):
    """The revive panel says what the animal died of."""
    revive = child_path(ui, "RevivePanel")
    for c in revive["children"]:
        if c["name"] == "Title":
            set_rect(c, (0, 180), (800, 64))
        elif c["name"] in ("Coins", "Video"):
            set_rect(c, (-200 if c["name"] == "Coins" else 200, -60), (360, 90))
        elif c["name"] == "Decline":
            set_rect(c, (0, -180), (260, 76))
    revive["children"].insert(1, node("Reason", [rect((0, 70), (820, 110)), text("", 28, align="MiddleCenter")]))
    qm["ReviveReason"] = "UI/RevivePanel/Reason"


def pause_controls(ui):
    """The pause screen: the controls of play in a readable size."""
    pause = child_path(ui, "PausePanel")
    for c in pause["components"]:
        if c["type"] == "RectTransform":
            c["sizeDelta"] = [1100, 1000]
    for c in pause["children"]:
        if c["name"] == "Title":  # between the field guide's and the achievements' buttons
            set_rect(c, (0, -40), (400, 70), (0.5, 1))
        if c["name"] == "Controls":  # from under the title to over the buttons, in two columns
            set_rect(c, (-262, -500), (516, 790), (0.5, 1))
            for comp in c["components"]:
                if comp["type"] == "Text":
                    comp["fontSize"] = 26
    controls = find(pause["children"], "Controls")
    second = copy.deepcopy(controls)
    second["name"] = "Controls2"
    set_rect(second, (262, -500), (516, 790), (0.5, 1))
    pause["children"].insert(pause["children"].index(controls) + 1, second)


def desktop_layout(ui, qm):
    action_bar(ui)
    message_stack(ui)
    hint_panel(ui)
    goal_box(ui)
    modal_backdrops(ui)
    revive_reason(ui, qm)
    pause_controls(ui)


# --- The care screen --------------------------------------------------------------------------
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


# The kid's pictures are rendered from the cub's model (tools/art/animals.py --care-kid), which
# writes beside them how big each is and where it goes (pixels at the drawn scale, y up).
KID_LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "care_kid.json")
KID_POSITION, KID_SCALE = (0, -0.3), 1.4
KID_PAWS = -1.5  # where the kid's paws stand on its mat, in its own units


def kid_layout():
    with open(KID_LAYOUT) as f:
        return json.load(f)


def kid_body():
    """The body's centre in the kid: its paws on the mat."""
    return (0, KID_PAWS + kid_layout()["body"]["size"][1] / 2 * PX)


def kid_point(*offsets_px):
    """A point of the kid (its own units) from the body's centre and pixel offsets."""
    body = kid_body()
    return [round(body[i] + sum(o[i] for o in offsets_px) * PX, 3) for i in (0, 1)]


def kid_mouth():
    """Where the kid's mouth is on the screen (the feeding area's place)."""
    k = kid_layout()
    x, y = kid_point(k["head"]["position"], k["mouth"]["position"])
    return (round(KID_POSITION[0] + x * KID_SCALE, 3), round(KID_POSITION[1] + y * KID_SCALE, 3))


def kid():
    k = kid_layout()
    ex, ey = (round(v * PX, 3) for v in k["eye"]["position"])

    def eye(name, x, image, enabled=True):
        return picture(name, image, (x, ey, 0), k["eye"]["size"], -1, enabled=enabled)
    mx, my = (round(v * PX, 3) for v in k["mouth"]["position"])
    hx, hy = kid_point(k["head"]["position"])
    head = picture("Head", "care_kid_head", (hx, hy, 0), k["head"]["size"], -2, children=[
        eye("EyeL", -ex, "care_kid_eye"), eye("EyeR", ex, "care_kid_eye"),
        eye("HappyL", -ex, "care_kid_eye_happy", False), eye("HappyR", ex, "care_kid_eye_happy", False),
        picture("Mouth", "care_kid_mouth", (mx, my, 0), k["mouth"]["size"], -1, enabled=False)])
    # The tail turns about its root: the picture stands on an empty pivot.
    tx, ty = kid_point(k["tail"]["root"])
    px_, py_ = (round(v * PX, 3) for v in k["tail"]["picture"])
    tail = {"name": "Tail", "position": [tx, ty, 0], "rotation": [0, 0, -40],
            "children": [picture("Picture", "care_kid_tail", (px_, py_, 0), k["tail"]["size"], -4)]}
    return {"name": "Kid", "position": [KID_POSITION[0], KID_POSITION[1], 0], "scale": [KID_SCALE, KID_SCALE, 1],
            "components": [{"type": "Animator", "controller": KID_ANIMATOR}, {"type": "SpriteRig", "clips": KID_RIG}],
            "children": [picture("Mat", "care_mat", (0, -1.45, 0.5), (320, 128), -6), tail,
                         picture("Body", "care_kid_body", (*kid_point(), 0), k["body"]["size"], -3),
                         head]}


def care_screen_objects(position=(0, 500, 0), main_canvas="UI", quest_manager="QuestManager"):
    """The kid care screen: one top-level object named "CareScreen" (its paths start with it),
    hidden until the care button opens it, with its own orthographic camera over a 2D world.

    A level adds it to its "objects" and points its QuestManager at it (care_fields); the
    screen refers to the level's main interface (`main_canvas`, shown again when the guide
    ends) and its quest controller (`quest_manager`, whose OpenCloseCare its Close button
    calls) by path. Put it where the 3D world is never seen behind it (`position`)."""
    # Each counter sits under its item, its hint above the item.
    hint = lambda term: [ui_text("Hint", (0, 175), (190, 80), term=term, font=24, active=False)]
    canvas = {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        ui_text("HungerLabel", (-700, 480), (300, 40), term="Care Hunger", font=26),
        {"name": "HungerBack", "components": [rect((-700, 440), (308, 32)), {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7]}]},
        {"name": "MoodBack", "components": [rect((-380, 440), (308, 32)), {"type": "Image", "color": [0.1, 0.1, 0.1, 0.7]}]},
        {"name": "Hunger", "components": [rect((-700, 440), (300, 24)),
                                          {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                           "fillAmount": 0.0, "color": [0.9, 0.6, 0.2, 1]}]},
        ui_text("MoodLabel", (-380, 480), (300, 40), term="Care Mood", font=26),
        {"name": "Mood", "components": [rect((-380, 440), (300, 24)),
                                        {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                                         "fillAmount": 0.0, "color": [0.3, 0.8, 0.4, 1]}]},
        ui_text("BonesLeft", (-497, -507), (180, 40), "0 : 0", children=hint("Care More Bones")),
        ui_text("ToysLeft", (-302, -507), (180, 40), "0 : 0", children=hint("Care More Toys")),
        ui_text("WashLeft", (497, -507), (180, 40), "0 : 0", children=hint("Care More Wash")),
        ui_button("GetCake", (800, 150), (200, 64), [call("CareScreen", "watchVideoToGetItems", 0)], "Care Get Cake"),
        ui_button("GetBone", (800, 70), (200, 64), [call("CareScreen", "watchVideoToGetItems", 1)], "Care Get Bone"),
        ui_button("GetMilk", (800, -10), (200, 64), [call("CareScreen", "watchVideoToGetItems", 2)], "Care Get Milk"),
        ui_button("GetToy", (800, -90), (200, 64), [call("CareScreen", "watchVideoToGetItems", 3)], "Care Get Toy"),
        ui_button("Close", (860, 480), (120, 64), [call(quest_manager, "OpenCloseCare", False)], "Care Close",
                  color=(0.55, 0.2, 0.2, 0.95)),
        {"name": "GuidePanel", "components": [rect((0, 200), (900, 150)), {"type": "Image", "color": [0.05, 0.08, 0.1, 0.85]}],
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
        {"name": "FeedArea", "tag": "ForFood", "position": [*kid_mouth(), 0],
         "components": [{"type": "BoxCollider2D", "size": [1.4, 0.7], "isTrigger": True}],
         "children": [picture("Highlight", "care_glow", (0, 0, 0), (220, 150), 0, active=False)]},
        {"name": "PlayArea", "tag": "ForToys", "position": [0, -1.55, 0],
         "components": [{"type": "BoxCollider2D", "size": [2.8, 1.2], "isTrigger": True}],
         "children": [picture("Highlight", "care_glow", (0, 0, 0), (420, 240), 0, active=False)]},
        picture("EatEffect", "care_sparkle", (1.7, 1.0, 0), (96, 96), 4, active=False, rotation=-15),
        picture("JoyEffect", "care_heart", (-1.7, 1.0, 0), (96, 96), 4, active=False, rotation=12),
        picture("WashEffect", "care_bubbles", (0, -1.3, 0), (400, 266), 4, active=False),
        picture("BoneBeingEaten", "care_bone", (kid_mouth()[0] + 0.2, kid_mouth()[1] - 0.06, 0), (120, 48), 4,
                active=False, rotation=20),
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


def care_screen():
    """The care screen as the prefab holds it: far above the world (a level may move it), so
    nothing of it shows from the valley. The in-play controls sit straight under "UI", so the end
    of the care guide must not bring "UI" back over the care screen: what it shows again is the
    screen's own canvas. Closing the screen brings the controls back."""
    screen = care_screen_objects(position=(0, 900, 0), main_canvas="CareScreen/Canvas")
    focus_roles(find(screen["children"], "Canvas"), {"GuidePanel/Next": "primary", "Close": "cancel"})
    return screen


# --- What a level puts beside the prefabs -----------------------------------------------------
def quest_manager_fields():
    """The QuestManager's references into the interface, for the level's QuestManager."""
    ui, qm = interface()
    return {k: [{"ref": p} for p in v] if isinstance(v, list) else {"ref": v} for k, v in qm.items()}


# The player's effects: a child each, off until its moment (tools/art's particle prefabs).
EFFECTS = [("GrowthEffect", "effects/GrowthBurst", None), ("FindEffect", "effects/FindSparkle", None),
           ("HeartEffect", "effects/HeartBurst", None), ("SwimEffect", "effects/SwimRipples", [0, 0.35, 0]),
           ("EatEffect", "effects/EatBits", [0, 0.2, 0.9])]


def effect(name, prefab, position):
    e = {"name": name, "prefab": prefab, "active": False}
    if position:
        e["position"] = position
    return e


def player_components():
    """The player's gauges, needs and special attack, by type: they point at the interface and at
    the player's effects (player_effects)."""
    return {
        "PlayerStatus": {"type": "PlayerStatus", "EatStatusBar": {"ref": "UI/HUD/Hunger"},
                         "DrinkStatusBar": {"ref": "UI/HUD/Thirst"}},
        "GamePlay": {"type": "GamePlay", "EatBtn": {"ref": "UI/Actions/Eat"}, "DrinkBtn": {"ref": "UI/Actions/Drink"},
                     "C_Effect": {"ref": "Player/GrowthEffect"}, "PopUpsPrefab": {"prefab": "ui/DamagePopup"},
                     "LevelUpPopUp": {"ref": "UI/Growth/LevelUp"}, "HpEffext": {"ref": "UI/Growth/Health"},
                     "MpEffect": {"ref": "UI/Growth/Stamina"}, "FindParticles": {"ref": "Player/FindEffect"},
                     "heartEffect": {"ref": "Player/HeartEffect"}, "swimEffect": {"ref": "Player/SwimEffect"},
                     "eatEffect": {"ref": "Player/EatEffect"},
                     **GAMEPLAY_SOUNDS},
        "HealthBarCanvasC": {"type": "HealthBarCanvasC", "hpBar": {"ref": "UI/HUD/Health"},
                             "hpText": {"ref": "UI/HUD/Health/Text"}, "expBar": {"ref": "UI/HUD/Exp/Bar"},
                             "expText": {"ref": "UI/HUD/Exp/Text"}, "LevelNo": {"ref": "UI/HUD/Level/Number"}},
        "HitOnpoint": {"type": "HitOnpoint", "WatchVideoMsg": {"ref": "UI/SpecialOffer"},
                       "AttackLeftText": {"ref": "UI/GameBtns/Special/Count"}, "attackBtn": {"ref": "UI/SpecialLaunch"},
                       "cancelBtn": {"ref": "UI/SpecialCancel"}, "SpecialAttackPrefab": {"prefab": "effects/BuffGlow"}},
    }


def player_effects():
    """The player's children the gauges light: the camera of the special attack and its effects."""
    return [{"name": "OtherCam", "position": [6, 4, -5], "rotation": [20, -45, 0], "active": False,
             "components": [{"type": "Camera"}]}] + [effect(*e) for e in EFFECTS]


def sound_objects():
    """The level's ambience beds and the interface's click."""
    return [copy.deepcopy(AMBIENCE), copy.deepcopy(UI_SOUND)]


def interface_instance(start_calls=(), care_position=None):
    """The two prefab instances a level lists among its objects. `start_calls` are what the
    instructions' OK button does besides starting the quest (a race sets its rivals off)."""
    ui = {"prefab": LEVEL_UI, "name": "UI"}
    if start_calls:
        ui["set"] = {"InstructionPanel/OK:Button": {"onClick": [call("QuestManager", "StartGame")] + list(start_calls)}}
    care = {"prefab": CARE_SCREEN, "name": "CareScreen"}
    if care_position is not None:
        care["position"] = list(care_position)
    return [ui, care]


# --- The prefabs ------------------------------------------------------------------------------
def progress(ui):
    """What the field guide and the achievements record in a level, the banner that tells of an
    unlocked achievement, and the guide's panel over everything else (tools/make_field_guide.py)."""
    strip = fe.panel("Strip", [0, -100], [760, 96], [
        fe.label("Heading", "AchievementUnlocked", [0, -8], [720, 36], 24, "top", color=fe.GOLD),
        fe.value_text("Title", [0, 10], [720, 44], 32, "bottom"),
    ], "top", [0.08, 0.1, 0.09, 0.9])
    strip["components"][1]["raycastTarget"] = False
    ui["children"].append({"name": "Progress", "components": [
        fe.fill(), {"type": "ProgressWatch"},
        {"type": "AchievementBanner", "strip": {"ref": "UI/Progress/Strip"}, "title": {"ref": "UI/Progress/Strip/Title"}}],
        "children": [strip]})
    ui["children"].append({"prefab": "ui/FieldGuide", "name": "FieldGuide"})


def interface():
    """The object "UI" and the quest controller's fields into it (paths, in the level's terms)."""
    ui = base_interface()
    qm = dict(QUEST_MANAGER_FIELDS)
    place_map(ui)
    pause_button(ui, qm)
    tutorial_and_hints(ui)
    progress(ui)
    need_icons(ui)
    desktop_layout(ui, qm)
    aim_hands(ui)
    focus_roles(ui, FOCUS_ROLES)
    return ui, qm


# How keyboard and pad navigation treats the interface's controls (fe.focus_role): the panels'
# confirm takes the focus when they open; the in-play controls stay out of it, since the pad's
# A and B are Jump and Fire2 there.
FOCUS_ROLES = {
    "InstructionPanel/OK": "primary", "SuccessPanel/Next": "primary", "QuestEndPanel/Reset": "primary",
    "RevivePanel/Coins": "primary", "RevivePanel/Decline": "cancel", "FailurePanel/Retry": "primary",
    "PausePanel/Resume": "primary", "DialogPanel/Skip": "both", "HintPanel/Close": "both",
    "TutorialPanel/Next": "primary", "TutorialPanel/Skip": "cancel",
    "GameBtns": "skip", "PauseButton": "skip", "Actions": "skip", "QuestTray": "skip", "QuestBtn": "skip",
    "SpecialLaunch": "skip", "SpecialCancel": "skip",
}


def focus_roles(root, roles):
    for path, role in roles.items():
        node = root
        for name in path.split("/"):
            node = find(node.get("children", []), name)
        comps = node.setdefault("components", [])
        comps.append({"type": "FocusRole", "skip": True} if role == "skip" else fe.focus_role(role))


def as_prefab(root, own):
    """`root` with its references made the prefab's: its own paths ("UI/HUD" under `own` = "UI")
    from the root, everything else an object of the level ("/QuestManager")."""
    def fix(node):
        if isinstance(node, dict):
            if set(node) == {"ref"}:
                p = node["ref"]
                if p == own:
                    node["ref"] = "."
                elif p.startswith(own + "/"):
                    node["ref"] = p[len(own) + 1:]
                else:
                    node["ref"] = "/" + p
                return
            for v in node.values():
                fix(v)
        elif isinstance(node, list):
            for v in node:
                fix(v)
    root = copy.deepcopy(root)
    fix(root)
    return root


def main():
    ui, _ = interface()
    outputs = {os.path.join(PREFABS, "LevelUI.json"): generated_json({"root": as_prefab(ui, "UI")}, TOOL),
               os.path.join(PREFABS, "CareScreen.json"): generated_json({"root": as_prefab(care_screen(), "CareScreen")}, TOOL)}
    return write_or_check(outputs, TOOL)


if __name__ == "__main__":
    sys.exit(main())
