#!/usr/bin/env python3
"""Writes the field guide and achievements panel (content/prefabs/ui/FieldGuide.json), which
the main menu and the level interface place. How each species behaves in the game (flight
distance, herd alarm, speeds, whether it fights back) comes from the species table of
tools/make_animals.py, and where it lives from the population zones of tools/make_world.py,
so the guide tells what the animals do; the pictures are tools/art/portraits.py's.

    python3 tools/make_field_guide.py [--check]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_frontend as fe  # noqa: E402
import make_animals  # noqa: E402
import make_world  # noqa: E402
from generated import generated_json, write_or_check  # noqa: E402

TOOL = "tools/make_field_guide.py"
PREFAB = os.path.join(fe.ROOT, "content", "prefabs", "ui", "FieldGuide.json")
SPECIES = ["Leopard", "Deer", "Hare", "Boar", "Zebra", "Wolf", "Bear", "Tiger", "Cougar"]
PLAYER = "Leopard"
ROWS = 32  # room on the achievements page; the game fills one per achievement
FRAME = "Window/Frame"
GUIDE = FRAME + "/Guide"
ACH = FRAME + "/Achievements"


def places(species):
    """The terms of the world's parts where the species is kept (its population zones)."""
    return ["Place_" + name for name, _, _, kinds in make_world.ZONES if species in kinds]


def entry(i, species):
    e = {"species": species, "label": {"ref": f"{GUIDE}/Entry{i}/Label"}, "back": {"ref": f"{GUIDE}/Entry{i}"}}
    if species == PLAYER:
        e["player"] = True
        return e
    s = make_animals.SPECIES[species]
    how = make_animals.BEHAVIOUR.get(species, {})
    e["prey"] = s["prey"]
    e["runSpeed"] = s["run"]
    if s["prey"]:
        e["fleeDistance"] = s["flee"]
        e["herdRadius"] = how.get("herd", 0)
    else:
        e["detectRange"] = s["detect"]
        e["chaseSpeed"] = s["chase"]
        e["stable"] = bool(how.get("stable"))
        e["ambush"] = bool(how.get("ambush"))
    e["places"] = places(species)
    return e


def guide_page():
    kids = [fe.button(f"Entry{i}", None, [40, -40 - 82 * i], [330, 72], [fe.click(".", "Select", i)], "topleft",
                      fe.GREY, 28) for i in range(len(SPECIES))]
    kids += [
        {"name": "Picture", "components": [fe.rt([410, -40], [400, 400], "topleft"),
                                           {"type": "Image", "sprite": "guide_" + SPECIES[0], "preserveAspect": True,
                                            "raycastTarget": False}]},
        fe.value_text("Name", [840, -60], [700, 70], 48, "topleft", "MiddleLeft"),
        fe.value_text("Counts", [840, -150], [700, 50], 30, "topleft", "MiddleLeft", fe.GOLD),
        fe.value_text("Facts", [410, -460], [1140, 330], 24, "topleft", "UpperLeft"),
        fe.value_text("Summary", [410, 20], [1140, 44], 26, "bottomleft", "MiddleLeft", fe.GOLD),
    ]
    return {"name": "Guide", "components": [fe.fill()], "children": kids}


def achievements_page():
    rows = []
    for i in range(ROWS):
        col, line = divmod(i, ROWS // 2)
        rows.append({"name": f"Row{i}", "components": [fe.rt([40 + 770 * col, -10 - 48 * line], [750, 46], "topleft"),
                                                        {"type": "Image", "color": [0.12, 0.14, 0.14, 0.8],
                                                         "raycastTarget": False}],
                     "children": [fe.value_text("Title", [12, 0], [590, 46], 19, "left", "MiddleLeft"),
                                  fe.value_text("Progress", [-12, 0], [140, 46], 20, "right", "MiddleRight", fe.GOLD)]})
    rows.append(fe.value_text("Summary", [40, 20], [1200, 44], 26, "bottomleft", "MiddleLeft", fe.GOLD))
    return {"name": "Achievements", "active": False, "components": [fe.fill()], "children": rows}


def frame():
    tabs = [
        fe.button("GuideTab", "FieldGuide", [40, -24], [360, 64], [fe.click(".", "ShowPage", 0)], "topleft", fe.GREEN, 30),
        fe.button("AchievementsTab", "Achievements", [420, -24], [360, 64], [fe.click(".", "ShowPage", 1)], "topleft",
                  fe.GREEN, 30),
        fe.button("Close", "Close", [-40, -24], [220, 64], [fe.click(".", "Close")], "topright", fe.GREY, 30),
    ]
    body = {"name": "Body", "components": [fe.rt([0, -100], [1640, 860], "top")],
            "children": [guide_page(), achievements_page()]}
    return fe.panel("Frame", [0, 0], [1640, 980], tabs + [body], color=[0.06, 0.09, 0.08, 0.97])


def panel():
    page_guide = FRAME + "/Body/Guide"
    page_ach = FRAME + "/Body/Achievements"

    def fix(path):
        return path.replace(GUIDE, page_guide).replace(ACH, page_ach)
    entries = [entry(i, s) for i, s in enumerate(SPECIES)]
    for e in entries:
        e["label"]["ref"] = fix(e["label"]["ref"])
        e["back"]["ref"] = fix(e["back"]["ref"])
    # A backdrop over the whole screen: the menu behind stays visible but takes no clicks.
    window = {"name": "Window", "components": [fe.fill(), {"type": "Image", "color": [0, 0, 0, 0.7]}],
              "children": [frame()]}
    return {"name": "FieldGuide",
            "components": [fe.fill(),
                           {"type": "FieldGuidePanel", "window": {"ref": "Window"},
                            "guidePage": {"ref": page_guide}, "achievementsPage": {"ref": page_ach},
                            "entries": entries,
                            "picture": {"ref": page_guide + "/Picture"}, "name": {"ref": page_guide + "/Name"},
                            "facts": {"ref": page_guide + "/Facts"}, "counts": {"ref": page_guide + "/Counts"},
                            "summary": {"ref": page_guide + "/Summary"},
                            "rows": [{"row": {"ref": f"{page_ach}/Row{i}"}, "title": {"ref": f"{page_ach}/Row{i}/Title"},
                                      "progress": {"ref": f"{page_ach}/Row{i}/Progress"},
                                      "back": {"ref": f"{page_ach}/Row{i}"}} for i in range(ROWS)],
                            "achievementsSummary": {"ref": page_ach + "/Summary"}}],
            "children": [window]}


def main():
    return write_or_check({PREFAB: generated_json({"root": panel()}, TOOL)}, TOOL)


if __name__ == "__main__":
    sys.exit(main())
