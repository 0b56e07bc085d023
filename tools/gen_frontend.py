#!/usr/bin/env python3
"""Builds the front-end content: the menu scenes, the loading screen, the world and level
selection scenes, the coat textures and the sound icons. The level "GamePlay" is built by
tools/make_world.py, the program icon by tools/make_icons.py.

Run from the repository root: python3 tools/gen_frontend.py (or make content).
Standard library only; the output is committed.
"""
import json
import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402
from make_sounds import UI_SOUND  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
TEXTURES = os.path.join(ROOT, "content", "textures")

# The body textures and hats on offer, with their prices. The first of each is free.
COATS = [("coat_leopard", 0), ("coat_snow", 300), ("coat_tiger", 600), ("coat_night", 900), ("coat_gold", 1500)]
HATS = [("NoHat", 0), ("RedCap", 400), ("BlueBeret", 800), ("GoldCrown", 1200)]

LEOPARD_LOOK = {
    "bodyLength": 1.35, "bodyHeight": 0.54, "bodyWidth": 0.44, "legLength": 0.52, "legThickness": 0.13,
    "neckLength": 0.27, "neckThickness": 0.31, "neckAngle": 22, "headLength": 0.35, "headSize": 0.31,
    "snoutLength": 0.1, "earSize": 0.09, "earShape": "Round", "tailLength": 0.95, "tailThickness": 0.07,
    "tailAngle": -25, "bodyColor": [0.9, 0.68, 0.32], "bellyColor": [0.97, 0.93, 0.83],
    "patternColor": [0.12, 0.08, 0.05], "hoofColor": [0.86, 0.66, 0.38], "pattern": "Spots",
    "bodyTexture": COATS[0][0],
}


# --- JSON written the way the repository keeps it: vectors on one line -----------------------
def dump(value, indent=0):
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f'{pad} {json.dumps(k)}: {dump(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float, str, bool)) or v is None for v in value) and len(json.dumps(value)) < 100:
            return json.dumps(value)
        items = [f"{pad} {dump(v, indent + 1)}" for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value)


TOOL = "tools/gen_frontend.py"
OUTPUTS = {}  # path: bytes, written (or checked) at the end


def write_scene(name, objects):
    OUTPUTS[os.path.join(SCENES, name + ".json")] = (dump({"generator": TOOL, "objects": objects}) + "\n").encode()


# --- PNG ---------------------------------------------------------------------------------------
def write_png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    OUTPUTS[path] = png


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def coat_textures():
    size = 128
    rng = random.Random(7)
    spots = [(rng.uniform(0, size), rng.uniform(0, size), rng.uniform(4, 9)) for _ in range(60)]

    def spotted(base, dark):
        def px(x, y):
            for sx, sy, r in spots:
                dx = min(abs(x - sx), size - abs(x - sx))
                dy = min(abs(y - sy), size - abs(y - sy))
                d = math.hypot(dx, dy)
                if d < r * 0.55:
                    return base + (255,)
                if d < r:
                    return dark + (255,)
            return base + (255,)
        return px

    def striped(base, dark):
        def px(x, y):
            wave = math.sin((x + 6 * math.sin(y * 0.15)) * 0.22)
            return (dark if wave > 0.55 else base) + (255,)
        return px

    def plain(top, bottom):
        def px(x, y):
            n = (math.sin(x * 0.7) * math.sin(y * 0.5) + 1) * 0.04
            return mix(top, bottom, min(1.0, y / size + n)) + (255,)
        return px

    looks = {
        "coat_leopard": spotted((230, 172, 82), (40, 28, 16)),
        "coat_snow": spotted((236, 236, 232), (90, 92, 100)),
        "coat_tiger": striped((226, 120, 38), (28, 20, 14)),
        "coat_night": plain((38, 36, 44), (70, 66, 80)),
        "coat_gold": spotted((246, 206, 92), (170, 110, 30)),
    }
    for name, _ in COATS:
        write_png(os.path.join(TEXTURES, name + ".png"), size, size, looks[name])


def icons():
    size = 64

    def speaker(on):
        def px(x, y):
            cx, cy = x - 20, y - 32
            body = (-14 <= cx <= -2 and abs(cy) <= 8) or (-2 <= cx <= 10 and abs(cy) <= 8 + (cx + 2) * 1.3)
            if body:
                return (250, 250, 250, 255)
            r = math.hypot(x - 26, y - 32)
            if on and x > 32 and any(abs(r - rr) < 2.2 for rr in (14, 22)) and abs(y - 32) < (x - 26) * 1.1:
                return (250, 250, 250, 255)
            if not on and abs((x - 36) - (y - 20)) < 3 and 36 <= x <= 60 and 20 <= y <= 44:
                return (240, 90, 80, 255)
            if not on and abs((x - 36) + (y - 44)) < 3 and 36 <= x <= 60 and 20 <= y <= 44:
                return (240, 90, 80, 255)
            return (0, 0, 0, 0)
        return px

    write_png(os.path.join(TEXTURES, "ui_sound_on.png"), size, size, speaker(True))
    write_png(os.path.join(TEXTURES, "ui_sound_off.png"), size, size, speaker(False))

    def outlined(inside, fill):
        # A shape with a dark rim, so it reads on sky, grass and panels alike.
        def px(x, y):
            if inside(x + 0.5, y + 0.5):
                return fill
            if any(inside(x + 0.5 + dx, y + 0.5 + dy) for dx, dy in ((-3, 0), (3, 0), (0, -3), (0, 3), (-2, -2), (2, 2),
                                                                     (-2, 2), (2, -2))):
                return (24, 20, 16, 255)
            return (0, 0, 0, 0)
        return px

    def capsule(px_, py, ax, ay, bx, by, r):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px_ - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px_ - (ax + t * vx), py - (ay + t * vy)) <= r

    def hand_shape(x, y):
        # A hand pointing up with its index finger: the fingertip is the top centre of the picture,
        # the point the tutorial puts just under the control it explains.
        if capsule(x, y, 32, 8, 32, 34, 6.5):  # index finger
            return True
        if capsule(x, y, 22, 36, 44, 36, 0.1) or (18 <= x <= 48 and 32 <= y <= 56 and
                                                   math.hypot(max(0, abs(x - 33) - 9), max(0, abs(y - 44) - 6)) <= 7):
            return True  # palm and the folded fingers
        return capsule(x, y, 18, 44, 11, 33, 5)  # thumb

    write_png(os.path.join(TEXTURES, "ui_hand.png"), size, size, outlined(hand_shape, (255, 222, 170, 255)))
    # The same hand pointing left, its fingertip the middle of the left edge.
    write_png(os.path.join(TEXTURES, "ui_hand_left.png"), size, size,
              outlined(lambda x, y: hand_shape(y, x), (255, 222, 170, 255)))

    def meat(x, y):
        # A drumstick: the need bar for food.
        return capsule(x, y, 24, 40, 38, 26, 13) or capsule(x, y, 38, 26, 50, 14, 3.5) or \
            math.hypot(x - 52, y - 10) <= 5 or math.hypot(x - 54, y - 15) <= 4.5

    def drop(x, y):
        # A water drop: the need bar for drink.
        if math.hypot(x - 32, y - 40) <= 15:
            return True
        return 8 <= y <= 40 and abs(x - 32) <= (y - 8) * 15 / 32

    write_png(os.path.join(TEXTURES, "ui_icon_hunger.png"), size, size, outlined(meat, (232, 150, 70, 255)))
    write_png(os.path.join(TEXTURES, "ui_icon_thirst.png"), size, size, outlined(drop, (90, 160, 240, 255)))


# --- UI building blocks ------------------------------------------------------------------------
ANCHORS = {
    "center": (0.5, 0.5), "top": (0.5, 1), "bottom": (0.5, 0), "left": (0, 0.5), "right": (1, 0.5),
    "topleft": (0, 1), "topright": (1, 1), "bottomleft": (0, 0), "bottomright": (1, 0),
}
GREEN = [0.24, 0.56, 0.36, 1]
DARK = [0.05, 0.08, 0.07, 0.82]
GOLD = [0.85, 0.64, 0.2, 1]
GREY = [0.3, 0.33, 0.32, 1]
RED = [0.62, 0.22, 0.2, 1]


def rt(pos, size, anchor="center"):
    a = ANCHORS[anchor]
    return {"type": "RectTransform", "anchorMin": list(a), "anchorMax": list(a), "pivot": list(a),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}


def label(name, term, pos, size, font=34, anchor="center", align="MiddleCenter", color=None, active=True,
          bold=False):
    text = {"type": "Text", "fontSize": font, "color": color or [1, 1, 1, 1], "alignment": align,
            "raycastTarget": False}
    if bold:
        text["fontStyle"] = "Bold"
    comps = [rt(pos, size, anchor), text]
    if term:
        comps.append({"type": "Localize", "term": term})
    o = {"name": name, "components": comps}
    if not active:
        o["active"] = False
    return o


def value_text(name, pos, size, font=34, anchor="center", align="MiddleCenter", color=None):
    # A text the code fills (numbers, names): no term.
    return label(name, None, pos, size, font, anchor, align, color)


def focus_role(role):
    """How keyboard and pad navigation treats a control: "primary" takes the focus when its screen
    or panel opens, "cancel" is what the back key (Escape, pad B) presses, "both" is both."""
    return {"type": "FocusRole", "primary": role in ("primary", "both"), "cancel": role in ("cancel", "both")}


def button(name, term, pos, size, clicks, anchor="center", color=None, font=32, active=True, extra=None,
           children=None, focus=None):
    comps = [rt(pos, size, anchor), {"type": "Image", "color": color or GREEN}, {"type": "Button", "onClick": clicks}]
    comps += extra or []
    if focus:
        comps.append(focus_role(focus))
    kids = [{"name": "Label", "components": [fill(), {"type": "Text", "fontSize": font, "color": [1, 1, 1, 1],
                                                       "alignment": "MiddleCenter", "raycastTarget": False}]
             + ([{"type": "Localize", "term": term}] if term else [])}]
    o = {"name": name, "components": comps, "children": kids + (children or [])}
    if not active:
        o["active"] = False
    return o


def click(target, op, arg=None):
    c = {"target": {"ref": target}, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, pos, size, children, anchor="center", color=None, active=True):
    o = {"name": name, "components": [rt(pos, size, anchor), {"type": "Image", "color": color or DARK}],
         "children": children}
    if not active:
        o["active"] = False
    return o


DIM = [0, 0, 0, 0.6]


def modal(o):
    """A pop-up over a dimmed screen: a backdrop larger than any window, under the panel's own box,
    takes the pointer (and so keyboard and pad navigation) from everything behind it. Paths inside
    the panel stay as they were."""
    comps = o["components"]
    box = next(c for c in comps if c["type"] == "Image")
    comps.remove(box)
    o["children"] = [{"name": "Dim", "components": [rt([0, 0], [8000, 8000]), {"type": "Image", "color": DIM}]},
                     {"name": "Box", "components": [fill(), dict(box, raycastTarget=False,
                                                                 color=box["color"][:3] + [0.97])]}] + o["children"]
    return o


def plate(name, pos, size, anchor):
    # A dark plate behind a counter, so its gold reads on a light sky as well as a dark one.
    return {"name": name, "components": [rt(pos, size, anchor), {"type": "Image", "color": [0.04, 0.06, 0.05, 0.72],
                                                                  "raycastTarget": False}]}


def canvas_components():
    return [{"type": "Canvas"}]


def world_backdrop(camera_pos, camera_rot):
    return [
        {"name": "Sun", "rotation": [48, -35, 0], "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "Skybox"}]},
        {"name": "Camera", "tag": "MainCamera", "position": camera_pos, "rotation": camera_rot,
         "components": [{"type": "Camera", "fieldOfView": 45}, {"type": "AudioListener"}]},
        {"name": "Ground", "scale": [30, 1, 30],
         "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": {"color": [0.36, 0.52, 0.27, 1]}}]},
    ]


def hat_objects():
    # Worn on the head; the same in the menu and in the level.
    # The leopard model's head joint carries them (ModelJoint); `head` is where they sit
    # on a body without a model.
    head = [0, 1.1, 0.86]

    def on_head(up):
        return {"type": "ModelJoint", "joint": "head", "offset": [0, up, 0.07]}
    return [
        {"name": "NoHat", "position": head},
        {"name": "RedCap", "active": False, "position": head, "scale": [0.22, 0.09, 0.22],
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": {"color": [0.82, 0.12, 0.1, 1]}},
                        on_head(0.1)]},
        {"name": "BlueBeret", "active": False, "position": head, "scale": [0.26, 0.08, 0.26],
         "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": {"color": [0.12, 0.24, 0.8, 1]}},
                        on_head(0.1)]},
        {"name": "GoldCrown", "active": False, "position": [head[0], head[1] + 0.03, head[2]], "scale": [0.2, 0.12, 0.2],
         "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": {"color": [1.0, 0.8, 0.2, 1]}},
                        on_head(0.12)]},
    ]


# --- MainMenu ------------------------------------------------------------------------------------
GUIDE = "GuideCanvas/FieldGuide"  # the field guide and achievements panel (tools/make_field_guide.py)

def banner_panel(o):
    """A panel that shows a banner, and the promotion pop-up above it, while it is open."""
    o["components"].append({"type": "ShowNativeBanner", "BanerArgue": 0})
    return o


def promo_popup():
    """The promotion pop-up: one of the maker's other games, above the exit question. It lives
    with the ad service, across scenes, like the entries it shows; a tap opens the game's page."""
    close = button("Close", "Promo_Close", [-10, -10], [80, 80], [click("Ads", "NativeDestroy")], "topright",
                   [0.1, 0.1, 0.1, 0.85], 40, focus="cancel")
    popup = {"name": "Popup", "active": False,
             "components": [rt([0, 345], [640, 320]), {"type": "Image", "preserveAspect": True},
                            {"type": "Button", "onClick": [click("Ads", "playLink", "")]}],
             "children": [close]}
    return {"name": "PromoCanvas", "components": [{"type": "Canvas", "sortingOrder": 20}], "children": [popup]}


def main_menu():
    M = "MainMenuRoot"
    S = "SelectionRoot"
    mm = M + "/MainPanel"
    objects = world_backdrop([0, 1.35, -4.6], [8, 0, 0])
    objects += [
        # The ad service lives across scenes. Offline it plays the house network's ads; the
        # remote document, when one is reachable, replaces these lists.
        {"name": "Ads", "components": [
            {"type": "AdsSequence"},
            {"type": "LoadRewarded"},
            {"type": "AdsLocalConfig", "MainMenu": "ADMOBINTERSTITIAL,VELDTADS", "OnSuccess": "VELDTADS",
             "OnFailure": "ADMOBINTERSTITIAL", "LoadingScene1": "VELDTADS",
             "onReward": "ADMOBREWARDEDVIDEO,VELDTADSREWARDEDVIDEO", "onNative": "AdmobNative",
             "Adids": ["house-admob-interstitial", "house-admob-rewarded", "house-admob-banner",
                       "house-admob-native", "house-applovin-key", "house-veldt-game"]},
            {"type": "Reader", "settings": "ads/remote"},
            {"type": "FbAnalytics"},
            {"type": "Promo_Image", "promoImage": {"ref": "Ads/PromoCanvas/Popup"}}],
         "children": [promo_popup()]},
        {"name": "Platform", "position": [0.6, 0, 0], "components": [{"type": "RotateObjectWithSwipe"}],
         "children": [
             {"name": "Disc", "position": [0, 0.08, 0], "scale": [2.3, 0.16, 2.3],
              "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "material": {"color": [0.55, 0.48, 0.4, 1]}}]},
             {"name": "Animal", "position": [0, 0.16, 0], "rotation": [0, 200, 0],
              "components": [{"type": "AnimalModel", "species": "Leopard", "action": "Idle", "look": LEOPARD_LOOK}],
              "children": hat_objects()},
         ]},
        {"name": "StartPoint", "components": [{"type": "gameStartPoint", "MainMenu": {"ref": M}, "InApp": {"ref": S}}]},
    ]

    coins = [
        plate("CoinsPlate", [-24, -30], [460, 80], "topright"),
        label("CoinsLabel", "Coins", [-250, -40], [200, 60], 34, "topright", "MiddleRight", GOLD),
        value_text("Coins", [-40, -40], [200, 60], 40, "topright", "MiddleLeft", GOLD),
    ]
    main_buttons = [
        ("QuestChain", "QuestChain", [click(M, "PlayGame")], "primary"),
        ("FreeRoam", "FreeRoam", [click(M, "PlayFreeMode")], None),
    ]
    menu_children = [
        label("Title", "GameTitle", [0, -60], [620, 90], 72, "top", bold=True),
        {"name": "chooseGame", "components": [rt([0, -200], [560, 150], "top")],
         "children": [button(n, t, [0, -37 - 76 * i], [520, 64], c, "top", focus=f)
                      for i, (n, t, c, f) in enumerate(main_buttons)]},
    ]
    rows = [
        ("ChangeName", "ChangeName", [click(M, "ChangeName")], GREY),
        ("Slots", "SaveSlots", [click(M + "/SlotsPnl", "Open")], GREY),
        ("Jungle", "JungleMap", [click(M, "PlayInCity", 0)], GREEN),
        ("City", "CityMap", [click(M, "PlayInCity", 1)], GREEN),
        ("Demo", "Demo", [click(M, "playDemo")], GREEN),
        ("WatchVideo", "CoinsForVideo", [click(M, "WatchVideo")], GOLD),
        ("Collections", "Collections", [click(M, "OpenCollections")], GREEN),
        ("FieldGuide", "FieldGuide", [click(GUIDE, "Open", 0)], GREEN),
        ("Achievements", "Achievements", [click(GUIDE, "Open", 1)], GREEN),
        ("Settings", "Settings", [click("MenuSettings", "Open")], GREY),
        ("Exit", "Exit", [click(M, "ExitWindow")], RED),
    ]
    y = -400
    step = 64  # the rows' spacing: ten rows fill the panel
    for i, (n, t, c, col) in enumerate(rows):
        # Two to a row: the name with the save slots, the worlds, and the field guide with the
        # achievements.
        if n in ("ChangeName", "Jungle", "FieldGuide"):
            menu_children.append(button(n, t, [-135, y], [250, 56], c, "top", col, 28))
            continue
        if n in ("Slots", "City", "Achievements"):
            menu_children.append(button(n, t, [135, y], [250, 56], c, "top", col, 28))
            y -= step
            continue
        menu_children.append(button(n, t, [0, y], [520, 56], c, "top", col, 28))
        y -= step
    menu_children.append(button("DailyMission", "DailyMission", [0, y], [520, 56], [click(mm + "/DailyMission", "PlayDailyMission")],
                                "top", GOLD, 28,
                                extra=[{"type": "DailyMissionTimer", "DailyMissionButton": {"ref": mm + "/DailyMission"}}]))
    y -= step
    menu_children.append(button("Sound", None, [0, y], [80, 64], [click(M, "triggerAudio")], "top", [1, 1, 1, 1], 1))
    menu_children[-1]["components"][1]["sprite"] = "ui_sound_on"

    name_field = {"name": "Field", "components": [rt([0, 0], [560, 70]), {"type": "Image", "color": [0.95, 0.95, 0.9, 1]},
                                                  {"type": "InputField", "textComponent": {"ref": M + "/NamePnl/Field/Text"},
                                                   "characterLimit": 24}, focus_role("primary")],
                  "children": [{"name": "Text", "components": [fill(), {"type": "Text", "fontSize": 36, "color": [0.1, 0.1, 0.1, 1],
                                                                        "alignment": "MiddleCenter", "raycastTarget": False}]}]}
    root = {"name": M, "components": [{"type": "Canvas"},
                                      {"type": "MainMenu",
                                       "MainPanel": {"ref": mm}, "Rate": {"ref": M + "/Rate"}, "chooseGame": {"ref": mm + "/chooseGame"},
                                       "MsgPnl": {"ref": M + "/MsgPnl"}, "Exit": {"ref": M + "/Exit"},
                                       "ChoosePlayerPnl": {"ref": M + "/ChoosePlayerPnl"}, "getBonusPnl": {"ref": M + "/getBonusPnl"},
                                       "NamePnl": {"ref": M + "/NamePnl"}, "CollectionsPnl": {"ref": M + "/CollectionsPnl"}, "PlayerName": {"ref": M + "/NamePnl/Field/Text"},
                                       "PlayerNameInApp": {"ref": S + "/PlayerName"}, "volumeBtn": {"ref": mm + "/Sound"},
                                       "ScoreText": {"ref": M + "/Coins"}, "volImg": ["ui_sound_off", "ui_sound_on"]},
                                      {"type": "AudioSource", "clip": "sounds/music_menu", "loop": True, "playOnAwake": True,
                                       "music": True, "volume": 0.7}],
            "children": [
                panel("MainPanel", [70, 0], [660, 1040], menu_children, "left"),
                *coins,
                modal(panel("NamePnl", [0, 0], [760, 360], [
                    label("Title", "EnterName", [0, -50], [700, 60], 40, "top"),
                    name_field,
                    button("Save", "Save", [0, 50], [300, 64], [click(M, "SaveName")], "bottom"),
                ], active=False)),
                collections_panel(M),
                slots_panel(M),
                modal(panel("MsgPnl", [0, 0], [700, 200], [label("Text", "CityLocked", [0, 0], [660, 160], 36)],
                            active=False)),
                banner_panel(modal(panel("Exit", [0, 0], [700, 300], [
                    label("Text", "ExitPrompt", [0, -60], [660, 80], 40, "top"),
                    button("Yes", "Yes", [-150, 50], [240, 64], [click(M, "Exityes")], "bottom", RED),
                    button("No", "No", [150, 50], [240, 64], [click(M, "ExitNo")], "bottom", focus="both"),
                ], active=False))),
                modal(panel("ChoosePlayerPnl", [0, 0], [760, 380], [
                    label("Text", "ChooseAnimal", [0, -50], [700, 60], 40, "top"),
                    button("Leopard", "Leopard", [0, 0], [360, 80], [click(M, "ChoosePlayerAndPlay", 0)], focus="primary"),
                ], active=False)),
                modal(panel("getBonusPnl", [0, 0], [760, 320], [
                    label("Text", "BonusPrompt", [0, -80], [700, 80], 36, "top"),
                    button("Yes", "Yes", [-150, 50], [240, 64], [click(M, "YesToBonus")], "bottom", focus="primary"),
                    button("No", "No", [150, 50], [240, 64], [click(M, "NoToBonus")], "bottom", GREY),
                    button("Close", "Close", [-20, -20], [160, 50], [click(M, "ExitPnl")], "topright", GREY, 24,
                           focus="cancel"),
                ], active=False)),
                modal(panel("Rate", [0, 0], [760, 320], [
                    label("Text", "RatePrompt", [0, -50], [700, 80], 36, "top"),
                    button("Now", "RateNow", [-150, 50], [240, 64], [click(M, "rateUrl"), click(M, "RateNow")], "bottom"),
                    button("Later", "Later", [150, 50], [240, 64], [click(M, "Ratelater")], "bottom", GREY, focus="both"),
                ], active=False)),
            ]}
    objects.append(root)

    # The selection screen.
    hats = []
    for i, (name, price) in enumerate(HATS):
        hats.append(button("Hat" + str(i), "Hat_" + name, [-570 + 380 * i, 190], [340, 70], [click(S, "ChooseHat", i)],
                           "bottom", GREY, 28,
                           children=[value_text("Price", [0, -48], [340, 36], 26, "center", "MiddleCenter", GOLD)]))
        hats[-1]["children"][1]["components"][1]["text"] = str(price) if price else ""
    sel_children = [
        value_text("PlayerName", [40, -40], [700, 60], 40, "topleft", "MiddleLeft"),
        plate("CoinsPlate", [-24, -30], [460, 80], "topright"),
        label("CoinsLabel", "Coins", [-250, -40], [200, 60], 34, "topright", "MiddleRight", GOLD),
        value_text("Coins", [-40, -40], [200, 60], 40, "topright", "MiddleLeft", GOLD),
        label("Appearance", "Appearance", [0, -40], [600, 60], 40, "top", bold=True),
        button("Previous", "ArrowLeft", [-330, 80], [110, 110], [click(S, "Previous")], "center", GREY, 60),
        button("Next", "ArrowRight", [670, 80], [110, 110], [click(S, "Next")], "center", GREY, 60),
        value_text("Price", [0, 300], [600, 50], 36, "bottom", "MiddleCenter", GOLD),
        button("Buy", "Buy", [0, 370], [300, 64], [click(S, "BuyItem")], "bottom", GOLD, 30, active=False),
        *hats,
        button("Play", "Play", [-340, 60], [300, 80], [click(S, "play")], "bottom", GREEN, 36, focus="primary"),
        button("FreeRoam", "FreeRoam", [0, 60], [300, 80], [click(S, "GoToFreeMode", 1)], "bottom", GREEN, 32),
        button("Worlds", "Worlds", [340, 60], [300, 80], [click(S, "ChooseGame")], "bottom", GREEN, 32),
        button("GetCoins", "GetCoins", [-40, -120], [300, 64], [click(S, "getCoins")], "topright", GOLD, 28),
        button("Home", "Home", [40, -120], [200, 64], [click(S, "GotoHome")], "topleft", GREY, 28),
        button("Sound", None, [40, -200], [80, 64], [click(S, "triggerAudio")], "topleft", [1, 1, 1, 1], 1),
        button("Exit", "Exit", [-40, 40], [200, 64], [click(S, "ExitWindow")], "bottomright", RED, 28),
        modal(panel("ChooseGamePnl", [0, 0], [760, 360], [
            label("Text", "ChooseWorld", [0, -50], [700, 60], 40, "top"),
            button("Levels", "LevelSelection", [-180, 0], [320, 80], [click(S, "chooseWorld", 0)], focus="primary"),
            button("Stunts", "StuntsSelection", [180, 0], [320, 80], [click(S, "chooseWorld", 1)]),
        ], active=False)),
        modal(panel("WatchVideoPanel", [0, 0], [760, 320], [
            label("Text", "WatchVideoPrompt", [0, -50], [700, 100], 36, "top"),
            button("Yes", "Watch", [-150, 50], [240, 64], [click(S, "watchVideo")], "bottom", GOLD, focus="primary"),
            button("No", "No", [150, 50], [240, 64], [click(S, "NowatchVideo")], "bottom", GREY, focus="cancel"),
        ], active=False)),
        modal(panel("ExitPnl", [0, 0], [700, 300], [
            label("Text", "ExitPrompt", [0, -60], [660, 80], 40, "top"),
            button("Yes", "Yes", [-150, 50], [240, 64], [click(S, "Exityes")], "bottom", RED),
            button("No", "No", [150, 50], [240, 64], [click(S, "ExitNo")], "bottom", focus="both"),
        ], active=False)),
        modal({"name": "LanguagePnl", "active": False, "components": [rt([0, 0], [700, 320]), {"type": "Image", "color": DARK},
                                                                       {"type": "LanguageSelector"}],
               "children": [label("Text", "ChooseLanguage", [0, -50], [660, 60], 40, "top"),
                            button("English", "LanguageEnglish", [-180, -50], [320, 70],
                                   [click(S + "/LanguagePnl", "SetLanguage", "en")], focus="primary"),
                            button("Deutsch", "LanguageGerman", [180, -50], [320, 70],
                                   [click(S + "/LanguagePnl", "SetLanguage", "de")])]}),
    ]
    next(c for c in sel_children if c["name"] == "Sound")["components"][1]["sprite"] = "ui_sound_on"
    selection = {"name": S, "active": False, "components": [
        {"type": "Canvas"},
        {"type": "selectionScreen",
         "ExitPnl": {"ref": S + "/ExitPnl"}, "ChooseGamePnl": {"ref": S + "/ChooseGamePnl"},
         "languagePnl": {"ref": S + "/LanguagePnl"}, "playbtn": {"ref": S + "/Play"},
         "scoretxt": {"ref": S + "/Coins"}, "Playerprice": {"ref": S + "/Price"},
         "watchVideoPanel": {"ref": S + "/WatchVideoPanel"}, "buyBtn": {"ref": S + "/Buy"},
         "volumeBtn": {"ref": S + "/Sound"}, "volImg": ["ui_sound_off", "ui_sound_on"],
         "playerData": [{"Player": {"ref": "Platform/Animal"}, "PlayerBody": {"ref": "Platform/Animal"},
                         "P_BodyTexture": [c for c, _ in COATS], "texturePrices": [p for _, p in COATS],
                         "Hats": [{"ref": "Platform/Animal/" + h} for h, _ in HATS], "HatsPrices": [p for _, p in HATS]}]}],
        "children": sel_children}
    objects.append(selection)
    objects.append({"name": "MenuSettings", "components": [{"type": "SettingsPanel", "hideWhileOpen": {"ref": M},
                                                            "askDifficulty": True,
                                                            "askOver": [{"ref": M + "/MainPanel/chooseGame/QuestChain"},
                                                                        {"ref": S + "/Play"}]}]})
    objects.append({"name": GUIDE.split("/")[0], "components": [{"type": "Canvas", "sortingOrder": 10}],
                    "children": [{"prefab": "ui/FieldGuide", "name": "FieldGuide"}]})
    objects.append(UI_SOUND)
    write_scene("MainMenu", objects)


PACKS = [("Pack_Forest", 2), ("Pack_Savanna", 3), ("Pack_Arctic", 4), ("Pack_Complete", 8)]


def collections_panel(menu):
    path = menu + "/CollectionsPnl"
    packs, children = [], [label("Title", "Collections", [0, -50], [900, 70], 48, "top", bold=True)]
    for i, (pack, _) in enumerate(PACKS):
        x = -540 + 360 * i
        children.append(label("Name" + str(i), pack, [x, 90], [320, 60], 32))
        children.append(value_text("Info" + str(i), [x, 36], [320, 40], 30, "center", "MiddleCenter", GOLD))
        # The third child of the button is the ribbon hidden once the pack is unlocked.
        children.append(button("Watch" + str(i), "WatchForPack", [x, -60], [300, 70], [click(path, "watchAnAd", i)],
                               "center", GOLD, 28,
                               children=[{"name": "Glow", "components": [rt([0, -10], [300, 6], "bottom"),
                                                                          {"type": "Image", "color": [1, 1, 1, 0.4],
                                                                           "raycastTarget": False}]},
                                         label("Ribbon", "New", [0, 38], [120, 36], 22, "top", color=[1, 0.3, 0.3, 1])]))
        packs.append({"PackID": pack, "AdsToWatch": PACKS[i][1], "infoField": {"ref": path + "/Info" + str(i)},
                      "Btn": {"ref": path + "/Watch" + str(i)}})
    children.append(button("Close", "Close", [0, 50], [260, 64], [click(menu, "CloseCollections")], "bottom", GREY,
                           focus="both"))
    return modal({"name": "CollectionsPnl", "active": False,
                  "components": [rt([0, 0], [1560, 560]), {"type": "Image", "color": DARK},
                                 {"type": "collectionsController", "Collection": packs}],
                  "children": children})


def slots_panel(menu):
    # Three animals, one row each; the confirmation covers the rows while it is open.
    path = menu + "/SlotsPnl"
    children = [label("Title", "SlotsTitle", [0, -40], [900, 70], 48, "top", bold=True)]
    rows = []
    for i in range(3):
        y = 130 - 150 * i
        row = "Slot%d" % (i + 1)
        children.append(panel(row, [0, y], [1120, 130], [
            value_text("Info", [30, 0], [640, 120], 32, "left", "MiddleLeft"),
            button("Play", "SlotNew", [-200, 0], [260, 70], [click(path, "Choose", i + 1)], "right", GREEN, 28,
                   focus="primary" if i == 0 else None),
            button("Delete", "SlotDelete", [-20, 0], [160, 70], [click(path, "AskDelete", i + 1)], "right", RED, 26),
        ], color=[0.16, 0.2, 0.18, 0.95]))
        rows.append({"info": {"ref": path + "/" + row + "/Info"}, "play": {"ref": path + "/" + row + "/Play"},
                     "remove": {"ref": path + "/" + row + "/Delete"}})
    children.append(button("Close", "Close", [0, 40], [260, 64], [click(path, "Close")], "bottom", GREY,
                           focus="cancel"))
    children.append(modal(panel("Confirm", [0, 0], [760, 320], [
        label("Text", "SlotDeletePrompt", [0, -40], [700, 140], 34, "top"),
        button("Yes", "SlotDelete", [-150, 50], [240, 64], [click(path, "ConfirmDelete")], "bottom", RED),
        button("No", "No", [150, 50], [240, 64], [click(path, "CancelDelete")], "bottom", GREY, focus="both"),
    ], active=False)))
    return modal({"name": "SlotsPnl", "active": False,
                  "components": [rt([0, 0], [1240, 720]), {"type": "Image", "color": DARK},
                                 {"type": "SlotScreen", "rows": rows, "confirm": {"ref": path + "/Confirm"},
                                  "menu": {"ref": menu + "/MainPanel"}}],
                  "children": children})


def loading_scene():
    tips = [label("Tip" + str(i), "Tip" + str(i), [0, 0], [1400, 120], 36, active=False) for i in range(6)]
    write_scene("Loading", [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
        UI_SOUND,
        {"name": "Sky", "components": [{"type": "Skybox", "zenithColor": [0.1, 0.18, 0.14], "horizonColor": [0.2, 0.3, 0.22]}]},
        {"name": "Loader", "components": [{"type": "loading", "tipsPnl": {"ref": "UI/Tips"},
                                           "Tips": [{"ref": "UI/Tips/Tip" + str(i)} for i in range(6)]},
                                          {"type": "loadingPanel"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Background", "components": [fill(), {"type": "Image", "color": [0.08, 0.14, 0.1, 1], "raycastTarget": False}]},
            label("Title", "Loading", [0, 120], [1000, 120], 80, bold=True),
            {"name": "Tips", "components": [rt([0, -120], [1500, 160]), {"type": "Image", "color": DARK, "raycastTarget": False}],
             "children": tips},
        ]},
    ])


def selection_scene(name, title, levels, level=None):
    """A world's selection screen; with `level`, its level buttons play that level of its own."""
    play = [click("SceneButtons", "Play", level)] if level else [click("SceneButtons", "Scene1")]
    buttons = [{"type": "test"}] + ([{"type": "LevelChoice"}] if level else [])
    write_scene(name, [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
        UI_SOUND,
        {"name": "Sky", "components": [{"type": "Skybox"}]},
        {"name": "SceneButtons", "components": buttons},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Background", "components": [fill(), {"type": "Image", "color": [0.08, 0.14, 0.1, 0.9], "raycastTarget": False}]},
            label("Title", title, [0, -80], [1200, 100], 64, "top", bold=True),
            *[button("Level" + str(i + 1), "Level_" + str(i + 1), [-450 + 300 * (i % 4), 120 - 180 * (i // 4)], [260, 140],
                     play, "center", GREEN, 36, focus="primary" if i == 0 else None) for i in range(levels)],
            button("Home", "Home", [40, 40], [240, 70], [click("SceneButtons", "Scene")], "bottomleft", GREY,
                   focus="cancel"),
        ]},
    ])


def build_list():
    scenes = ["MainMenu", "Loading", "GamePlay", "LevelSelection", "StuntsSelection", "JungleLevelSelection",
              "CityLevelSelection", "Sandbox", "Jungle"]
    OUTPUTS[os.path.join(SCENES, "build.json")] = (dump({"generator": TOOL, "scenes": scenes}) + "\n").encode()


if __name__ == "__main__":
    os.makedirs(TEXTURES, exist_ok=True)
    coat_textures()
    icons()
    main_menu()
    loading_scene()
    selection_scene("LevelSelection", "LevelSelectionTitle", 8)
    selection_scene("StuntsSelection", "StuntsSelectionTitle", 4)
    selection_scene("JungleLevelSelection", "JungleSelectionTitle", 8, level="Jungle")
    selection_scene("CityLevelSelection", "CitySelectionTitle", 4)
    build_list()
    sys.exit(write_or_check(OUTPUTS, TOOL))
