"""Builds the trees, the bush and the rocks (content/models/<Prop>.glb) in Blender, run headless:

    blender --background --factory-startup --python tools/art/props.py -- OUT_DIR [Prop ...]

Each prop has two levels of detail (LOD0 near, LOD1 far) and no texture: its vertex colours
carry the light and shade of the shape (a crown darker inside and below, a stone's hollows
and mossy top), and their alpha says which part takes the prop's own colour in the game
(1: leaves, the tree's leafColor; 0: bark or stone, its trunkColor or the rock's color).
Sizes are one unit: a tree stands 1 high with a crown of radius 1, a rock fills a box of
side 1 standing on z = 0; the game scales them to each prop's height, crown and size.
"""
import math
import os
import sys

import bmesh
import bpy
import numpy as np
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from animals import build_all, decimate, fbm, metaball_mesh, run  # noqa: E402

GENERATOR = "tools/art/props.py"
LEAF, BARK = 1.0, 0.0


def new_object(name, bm):
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    return obj


def trunk(bm, base, top, r0, r1, sides):
    """A tapering trunk or branch from base to top."""
    axis = (top - base).normalized()
    side = axis.orthogonal().normalized()
    other = axis.cross(side)
    rings = []
    for p, r in ((base, r0), (top, r1)):
        rings.append([bm.verts.new(p + (side * math.cos(a) + other * math.sin(a)) * r)
                      for a in (2 * math.pi * k / sides for k in range(sides))])
    for k in range(sides):
        bm.faces.new((rings[0][k], rings[0][(k + 1) % sides], rings[1][(k + 1) % sides], rings[1][k]))
    bm.faces.new(list(reversed(rings[0])))
    bm.faces.new(rings[1])


def lumpy(obj, amount, scale, seed):
    """Pushes every vertex out or in along its direction from the object's axis by noise."""
    P = np.array([v.co for v in obj.data.vertices], np.float64)
    n = fbm(P, scale, seed, 2) - 0.5
    for v, k in zip(obj.data.vertices, n):
        d = Vector((v.co.x, v.co.y, 0))
        if d.length > 1e-6:
            v.co += d.normalized() * (amount * k)
        v.co.z += amount * k * 0.5


def join(name, parts):
    bpy.ops.object.select_all(action="DESELECT")
    for p in parts:
        p.select_set(True)
    bpy.context.view_layer.objects.active = parts[0]
    bpy.ops.object.join()
    obj = bpy.context.view_layer.objects.active
    obj.name = name
    obj.data.name = name
    return obj


def paint(obj, colour):
    """Vertex colours from colour(position, normal, part) -> (r, g, b, a). One colour a
    vertex: the exporter mixes up colours given per face corner."""
    mesh = obj.data
    layer = mesh.color_attributes.new("Col", "BYTE_COLOR", "POINT")
    part = mesh.attributes.get("part")
    for v in mesh.vertices:
        which = part.data[v.index].value if part else LEAF
        layer.data[v.index].color = colour(np.array(v.co), np.array(v.normal), which)


def mark_part(obj, value):
    attr = obj.data.attributes.new("part", "FLOAT", "POINT")
    for d in attr.data:
        d.value = value


# --------------------------------------------------------------------------------------
# The props, each at a detail (0 near, 1 far)
# --------------------------------------------------------------------------------------

def pine(detail):
    """Tiers of drooping, ragged skirts round a tapering trunk (metres, a 10 m pine)."""
    sides = (9, 5)[detail]
    tiers = (5, 3)[detail]
    bm = bmesh.new()
    trunk(bm, Vector((0, 0, 0)), Vector((0, 0, 4.5)), 0.28, 0.14, (7, 4)[detail])
    bark = new_object("bark", bm)
    mark_part(bark, BARK)
    bm = bmesh.new()
    for t in range(tiers):
        u = t / max(1, tiers - 1)
        z0 = 1.8 + u * 5.4
        height = (3.0 if detail == 0 else 3.6) * (1 - u * 0.3)
        r = 2.6 * (1.0 - u * 0.7)
        top = bm.verts.new((0, 0, min(10.0, z0 + height)))
        n = sides * 2 if detail == 0 else sides
        rim = []
        for k in range(n):
            a = 2 * math.pi * (k + t * 0.37) / n
            ragged = (1.0 if k % 2 == 0 else 0.74) if detail == 0 else 1.0
            rim.append(bm.verts.new((math.cos(a) * r * ragged, math.sin(a) * r * ragged,
                                     z0 - (0.5 if k % 2 == 0 else 0.0) * (1 - u * 0.5))))
        for k in range(n):
            bm.faces.new((rim[k], rim[(k + 1) % n], top))
        bm.faces.new(list(reversed(rim)))
    crown = new_object("crown", bm)
    mark_part(crown, LEAF)
    return join("pine", [bark, crown])


def broadleaf(detail):
    """A round, lumpy crown on a trunk that forks under it (metres, an 8 m tree)."""
    bm = bmesh.new()
    trunk(bm, Vector((0, 0, 0)), Vector((0, 0, 4.6)), 0.22, 0.15, (6, 4)[detail])
    if detail == 0:
        for a in (0.3, 2.4, 4.4):
            tip = Vector((math.cos(a) * 1.0, math.sin(a) * 1.0, 5.6))
            trunk(bm, Vector((0, 0, 4.0)), tip, 0.1, 0.05, 4)
    bark = new_object("bark", bm)
    mark_part(bark, BARK)
    centres = [(Vector((0, 0, 6.1)), 1.9)]
    for k in range(6):
        a = 2 * math.pi * k / 6 + 0.4
        centres.append((Vector((math.cos(a) * 1.15, math.sin(a) * 1.15, 5.4 + 0.35 * math.sin(k * 2.1))), 1.25))
    centres.append((Vector((0.3, -0.2, 6.9)), 1.2))
    crown = metaball_mesh("crown", centres, 0.25)
    lumpy(crown, 0.45, 0.9, 5)
    decimate(crown, (320, 70)[detail])
    mark_part(crown, LEAF)
    return join("broadleaf", [bark, crown])


def bush(detail):
    """Low mounds of leaves, no trunk to see (metres, a bush 1.6 m high)."""
    centres = [(Vector((0, 0, 0.75)), 0.9)]
    for k in range(5):
        a = 2 * math.pi * k / 5
        centres.append((Vector((math.cos(a) * 0.7, math.sin(a) * 0.7, 0.55 + 0.12 * math.cos(k * 1.7))), 0.6))
    crown = metaball_mesh("bush", centres, 0.08)
    lumpy(crown, 0.18, 2.5, 9)
    decimate(crown, (240, 60)[detail])
    # Cut flat at the ground (after decimating, which lifts the rim).
    for v in crown.data.vertices:
        if v.co.z < 0.15:
            v.co.z = 0.0
    mark_part(crown, LEAF)
    return crown


def rock(shape, seed):
    def build(detail):
        bm = bmesh.new()
        bmesh.ops.create_icosphere(bm, subdivisions=(3, 1)[detail], radius=0.5)
        obj = new_object("rock", bm)
        sx, sy, sz, rough = shape
        P = np.array([v.co for v in obj.data.vertices], np.float64)
        n = fbm(P * 2 + seed, 1.4, seed, 3) - 0.5
        for v, k in zip(obj.data.vertices, n):
            v.co *= 1 + rough * k
            # Rocks sit in the ground: the underside flattened.
            if v.co.z < -0.1:
                v.co.z = -0.1 + (v.co.z + 0.1) * 0.3
            v.co = Vector((v.co.x * sx, v.co.y * sy, v.co.z * sz))
        lo = min(v.co.z for v in obj.data.vertices)
        for v in obj.data.vertices:
            v.co.z -= lo + 0.04 * sz
        decimate(obj, (140, 20)[detail])
        mark_part(obj, BARK)
        return obj
    return build


def crown_shade(p, n, part):
    """Leaves darker deep inside and underneath, lighter at the top; bark darker low down."""
    if part < 0.5:
        k = 0.75 + 0.25 * min(1.0, p[2] / 0.5)
        return (k, k * 0.95, k * 0.9, BARK)
    out = math.hypot(p[0], p[1])
    light = 0.72 + 0.2 * max(0.0, n[2]) + 0.15 * min(1.0, out) + 0.08 * min(1.0, p[2])
    grain = 0.9 + 0.2 * float(fbm(np.array([p]) * 7, 1.0, 17, 1)[0])
    k = min(1.25, light * grain)
    # Sunlit tips a little yellower.
    return (min(1.0, k * 1.04), min(1.0, k), min(1.0, k * 0.88), LEAF)


def stone_shade(p, n, part):
    """Hollows darker, a cap of moss where rain and light fall."""
    grain = 0.82 + 0.3 * float(fbm(np.array([p]) * 6, 1.0, 23, 2)[0])
    moss = max(0.0, n[2] - 0.75) / 0.25 * max(0.0, float(fbm(np.array([p]) * 3, 1.0, 29, 2)[0]) - 0.45) * 2.5
    moss = min(1.0, moss)
    r, g, b = grain * (1 - moss) + 0.55 * moss, grain * (1 - moss) + 0.75 * moss, grain * (1 - moss) + 0.4 * moss
    return (min(1.0, r), min(1.0, g), min(1.0, b), BARK)


# Name: builder of a detail, shading, flat faces (stones, the pine's skirts) or smooth, and
# how it fills its unit: a tree stands 1 high with a crown of radius 1 round its trunk, a
# stone fills the unit box (as its collider in the game does).
PROPS = {
    "Pine": (pine, crown_shade, True, "tree"),
    "Broadleaf": (broadleaf, crown_shade, False, "tree"),
    "Bush": (bush, crown_shade, False, "tree"),
    "Rock1": (rock((1.0, 0.85, 0.7, 0.35), 3), stone_shade, True, "box"),    # a rounded boulder
    "Rock2": (rock((1.0, 0.9, 0.4, 0.3), 7), stone_shade, True, "box"),      # a flat slab
    "Rock3": (rock((0.7, 0.65, 1.0, 0.55), 11), stone_shade, True, "box"),   # a tall, broken stone
}


def unit_frame(obj, fill):
    """The offset and size (x, y, z) that put the prop in its unit."""
    P = np.array([v.co for v in obj.data.vertices])
    if fill == "box":
        lo, hi = P.min(0), P.max(0)
        centre = (lo + hi) / 2
        return np.array([centre[0], centre[1], 0.0]), np.array([hi[0] - lo[0], hi[1] - lo[1], hi[2]])
    radius = np.hypot(P[:, 0], P[:, 1]).max()
    return np.zeros(3), np.array([radius, radius, P[:, 2].max()])


def build(name, out_dir):
    make, shade, flat, fill = PROPS[name]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene["generator"] = GENERATOR
    bpy.context.scene["prop"] = name
    lods = []
    for detail in (0, 1):
        obj = make(detail)
        obj.name = obj.data.name = "%s_LOD%d" % (name, detail)
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        bmesh.ops.triangulate(bm, faces=bm.faces[:])
        bm.to_mesh(obj.data)
        bm.free()
        for p in obj.data.polygons:
            p.use_smooth = not flat
        # Each detail fills the unit on its own: the coarse one, decimated, would come out
        # smaller than the fine one.
        offset, size = unit_frame(obj, fill)
        for v in obj.data.vertices:
            v.co = Vector((np.array(v.co) - offset) / size)
        paint(obj, shade)
        lods.append(obj)
    path = os.path.join(out_dir, name + ".glb")
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_texcoords=False, export_normals=True, export_colors=True,
        export_materials="NONE", export_extras=True, export_yup=True, export_apply=True,
        export_animations=False, export_skins=False, export_morph=False, export_lights=False,
        export_cameras=False, export_attributes=False)
    tris = [len(o.data.polygons) for o in lods]
    print("art: %s: %s triangles, %d bytes" % (path, "/".join(map(str, tris)), os.path.getsize(path)))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        print("usage: blender --background --factory-startup --python tools/art/props.py -- OUT_DIR [Prop...]")
        sys.exit(2)
    build_all(argv[1:] or list(PROPS), PROPS, "prop", build, argv[0])


if __name__ == "__main__":
    run(main)
