"""Renders the field guide's pictures (content/textures/guide_<Species>.png) from the
species' models: each model in its idle pose, seen from the front left, on a clear
background, so the guide can show it whole or, until the species is seen, as a black
silhouette of the same picture.

    blender --background --factory-startup --python tools/art/portraits.py -- [--out DIR] [--size N]

Blender's renders differ in their last bits from run to run; `make art-check` compares the
pictures by size only (see --check)."""
import argparse
import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Debian's Blender 3.4 glTF importer still asks numpy for `bool`, which numpy 1.24 dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
SPECIES = ["Leopard", "Deer", "Hare", "Boar", "Zebra", "Wolf", "Bear", "Tiger", "Cougar"]


def args():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    p = argparse.ArgumentParser()
    p.add_argument("--out", default=os.path.join(ROOT, "textures"))
    p.add_argument("--size", type=int, default=256)
    p.add_argument("--check", action="store_true", help="only check that every picture is there at its size")
    p.add_argument("--species", nargs="*", default=SPECIES)
    return p.parse_args(argv)


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def pose_idle(rig):
    """The first frame of the idle clip (prey graze in the game, but stand here)."""
    actions = [a for a in bpy.data.actions if a.name.split("_")[0] in ("Idle",) or a.name.startswith("Idle")]
    if rig and rig.animation_data is None:
        rig.animation_data_create()
    if rig and actions:
        rig.animation_data.action = actions[0]
    bpy.context.scene.frame_set(1)


def points(objects):
    """The posed skin's vertices in world space."""
    out = []
    deps = bpy.context.evaluated_depsgraph_get()
    for o in objects:
        ev = o.evaluated_get(deps)
        mesh = ev.to_mesh()
        out += [ev.matrix_world @ v.co for v in mesh.vertices]
        ev.to_mesh_clear()
    return out


def render(species, out, size):
    clear()
    bpy.ops.import_scene.gltf(filepath=os.path.join(ROOT, "models", species + ".glb"))
    meshes = [o for o in bpy.data.objects if o.type == "MESH"]
    for o in meshes:
        keep = o.name.endswith("LOD0")
        o.hide_render = not keep
        o.hide_set(not keep)
    shown = [o for o in meshes if o.name.endswith("LOD0")] or meshes
    rigs = [o for o in bpy.data.objects if o.type == "ARMATURE"]
    pose_idle(rigs[0] if rigs else None)
    pts = points(shown)
    centre = sum(pts, Vector()) / len(pts)
    extent = max((p - centre).length for p in pts) * 2

    scene = bpy.context.scene
    cam_data = bpy.data.cameras.new("Portrait")
    cam_data.type = "ORTHO"
    cam = bpy.data.objects.new("Portrait", cam_data)
    scene.collection.objects.link(cam)
    # glTF's +Y up is Blender's +Z; the animals face glTF +Z, Blender -Y. Look from the
    # front left, a little from above, and frame the animal as the camera sees it.
    yaw, pitch = math.radians(-55), math.radians(10)
    direction = Vector((math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch)))
    rotation = (-direction).to_track_quat("-Z", "Y")
    right, up = rotation @ Vector((1, 0, 0)), rotation @ Vector((0, 1, 0))
    xs, ys = [(p - centre).dot(right) for p in pts], [(p - centre).dot(up) for p in pts]
    middle = centre + right * (max(xs) + min(xs)) / 2 + up * (max(ys) + min(ys)) / 2
    cam_data.ortho_scale = max(max(xs) - min(xs), max(ys) - min(ys)) * 1.08
    cam.location = middle + direction * extent * 2
    cam.rotation_euler = rotation.to_euler()
    cam_data.clip_end = extent * 10
    scene.camera = cam

    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "TEXTURE"
    scene.display.shading.show_shadows = False
    scene.display.shading.show_cavity = True
    scene.render.film_transparent = True
    scene.render.resolution_x = size
    scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.compression = 100
    scene.render.filepath = os.path.join(out, "guide_" + species + ".png")
    bpy.ops.render.render(write_still=True)


def check(out, size):
    bad = False
    for s in SPECIES:
        path = os.path.join(out, "guide_" + s + ".png")
        img = bpy.data.images.load(path) if os.path.exists(path) else None
        if not img or tuple(img.size) != (size, size):
            print(f"{path} is missing or not {size}x{size}; run make art")
            bad = True
    return 1 if bad else 0


def main():
    a = args()
    if a.check:
        return check(a.out, a.size)
    os.makedirs(a.out, exist_ok=True)
    for s in a.species:
        render(s, a.out, a.size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
