#!/usr/bin/env python3
"""Writes the models' gallery (content/scenes/tests/ModelGallery.json): every species'
model in a row on a flat meadow, each showing one clip, under a fixed camera, to look at
the models in the window and in screenshots.

    python3 tools/make_model_gallery.py [--check]
    python3 tools/make_model_gallery.py --out FILE --species Deer --action Walk --distance 3
        (a close-up of one species; not committed)"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from generated import generated_json, write_or_check  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
SPECIES = ["Leopard", "Cub", "Deer", "Hare", "Boar", "Zebra", "Wolf", "Fox", "Bear", "Tiger", "Cougar"]


def scene(species, action, distance, yaw):
    objects = [
        {"name": "Sun", "components": [{"type": "Light"}]},
        {"name": "Sky", "components": [{"type": "Skybox"}]},
        {"name": "Ground", "position": [0, 0, 0], "scale": [200, 1, 200],
         "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": {"color": [0.42, 0.55, 0.3, 1]}}]},
    ]
    spacing = 2.2
    for i, name in enumerate(species):
        x = (i - (len(species) - 1) / 2) * spacing
        objects.append({"name": name, "position": [x, 0, 0], "rotation": [0, yaw, 0],
                        "components": [{"type": "AnimalModel", "species": name, "action": action}]})
    width = max(1.0, (len(species) - 1) * spacing)
    back = distance if distance else width * 0.75 + 2
    objects.append({"name": "Camera", "tag": "MainCamera", "position": [0, back * 0.35 + 0.4, -back],
                    "rotation": [18, 0, 0], "components": [{"type": "Camera", "fieldOfView": 50}]})
    return {"objects": objects}


def dumps(doc):
    return generated_json(doc, "tools/make_model_gallery.py")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--check", action="store_true")
    p.add_argument("--out")
    p.add_argument("--species", nargs="*", default=SPECIES)
    p.add_argument("--action", default="Walk")
    p.add_argument("--distance", type=float, default=0)
    p.add_argument("--yaw", type=float, default=-60)
    a = p.parse_args()
    if a.out:
        with open(a.out, "wb") as f:
            f.write(dumps(scene(a.species, a.action, a.distance, a.yaw)))
        return 0
    path = os.path.join(ROOT, "scenes", "tests", "ModelGallery.json")
    return write_or_check({path: dumps(scene(SPECIES, "Walk", 0, -60))}, "tools/make_model_gallery.py")


if __name__ == "__main__":
    sys.exit(main())
