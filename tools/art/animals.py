"""Builds the animals' models (content/models/<Species>.glb) in Blender, run headless:

    blender --background --factory-startup --python tools/art/animals.py -- OUT_DIR [Species ...]

Each animal is grown from its skeleton: a skin over the bones' chain (skin modifier,
subdivided, voxel-remeshed and smoothed), its coat painted by a procedural material baked
into a texture, three levels of detail (LOD0/LOD1/LOD2), weighted to a rig of spine, neck,
head, jaw, tail chain and three joints a leg, with the clips the game's animators name.
Proportions are the real animal's, in metres.
"""
import math
import os
import sys
import tempfile

import bmesh
import bpy
import numpy as np
from mathutils import Matrix, Quaternion, Vector

GENERATOR = "tools/art/animals.py"
FPS = 15
TEXTURE = 512
JPEG_QUALITY = 70
# A metaball's radius for a skin of radius 1 where the balls of a chain overlap.
BALL = 1.0
LOD_TRIS = (5000, 1500, 500)

# Blender's frame: +Z up, the animal faces -Y (the game's +Z after the glTF export), its
# feet on z = 0. Lengths in metres: shoulder height `withers`, the trunk from shoulder to
# hip `trunk`, its radius `girth`; `fore`/`hind` how leg length splits over the three
# joints; `coat` the painted pattern.
SPECIES = {
    "Leopard": dict(withers=0.66, trunk=0.78, girth=0.19, chest=1.05, neck=0.26, neck_up=30, head=0.2,
                    head_r=0.1, snout=0.08, ear=0.05, ear_kind="round", tail=0.85, tail_r=0.045,
                    tail_up=-20, leg_r=0.07, paw=0.06, crouch=0.05, cat=True,
                    coat="rosettes", base=(0.84, 0.62, 0.3), belly=(0.96, 0.92, 0.84), mark=(0.12, 0.09, 0.06)),
    # A cub of a few weeks: a big round head, short thick legs and big paws, a woolly coat
    # (fluff) whose rosettes are still pale smudges.
    "Cub": dict(withers=0.27, trunk=0.26, girth=0.105, chest=1.0, neck=0.09, neck_up=35, head=0.12,
                head_r=0.11, snout=0.03, ear=0.055, ear_kind="round", tail=0.28, tail_r=0.028,
                tail_up=-10, leg_r=0.043, paw=0.05, crouch=0.03, cat=True, fluff=0.005, eyes_apart=0.5,
                nose=0.2, muzzle=0.45,
                coat="rosettes", base=(0.74, 0.58, 0.39), belly=(0.93, 0.88, 0.8), mark=(0.33, 0.25, 0.18),
                spot_scale=0.8, extra_clips=("Play",)),
    "Cougar": dict(withers=0.7, trunk=0.85, girth=0.2, chest=1.05, neck=0.27, neck_up=28, head=0.2,
                   head_r=0.1, snout=0.08, ear=0.05, ear_kind="round", tail=0.8, tail_r=0.05,
                   tail_up=-25, leg_r=0.075, paw=0.065, crouch=0.05, cat=True,
                   coat="plain", base=(0.7, 0.54, 0.36), belly=(0.93, 0.88, 0.8), mark=(0.2, 0.14, 0.1)),
    "Tiger": dict(withers=0.95, trunk=1.15, girth=0.28, chest=1.05, neck=0.32, neck_up=25, head=0.3,
                  head_r=0.15, snout=0.11, ear=0.06, ear_kind="round", tail=0.95, tail_r=0.06,
                  tail_up=-25, leg_r=0.105, paw=0.09, crouch=0.06, cat=True,
                  coat="stripes", base=(0.88, 0.5, 0.16), belly=(0.97, 0.94, 0.88), mark=(0.08, 0.06, 0.05)),
    "Deer": dict(withers=1.0, trunk=0.95, girth=0.2, chest=1.1, neck=0.5, neck_up=55, head=0.3,
                 head_r=0.075, snout=0.14, ear=0.13, ear_kind="pointed", tail=0.15, tail_r=0.04,
                 tail_up=10, leg_r=0.04, paw=0.035, hoof=True, antlers=0.45,
                 coat="spots", base=(0.62, 0.41, 0.24), belly=(0.93, 0.87, 0.77), mark=(0.95, 0.92, 0.85)),
    "Zebra": dict(withers=1.35, trunk=1.2, girth=0.3, chest=1.1, neck=0.6, neck_up=50, head=0.5,
                  head_r=0.1, snout=0.2, ear=0.14, ear_kind="pointed", tail=0.45, tail_r=0.04,
                  tail_up=-50, leg_r=0.06, paw=0.055, hoof=True, mane=0.1,
                  coat="zebra", base=(0.95, 0.94, 0.9), belly=(0.95, 0.94, 0.9), mark=(0.06, 0.06, 0.06)),
    "Boar": dict(withers=0.8, trunk=0.85, girth=0.3, chest=1.15, neck=0.15, neck_up=5, head=0.4,
                 head_r=0.12, snout=0.16, ear=0.08, ear_kind="pointed", tail=0.22, tail_r=0.025,
                 tail_up=-60, leg_r=0.055, paw=0.05, hoof=True, tusks=0.09, mane=0.06,
                 coat="bristle", base=(0.34, 0.27, 0.22), belly=(0.3, 0.24, 0.2), mark=(0.2, 0.16, 0.13)),
    "Wolf": dict(withers=0.8, trunk=0.8, girth=0.18, chest=1.15, neck=0.3, neck_up=35, head=0.28,
                 head_r=0.085, snout=0.14, ear=0.09, ear_kind="pointed", tail=0.45, tail_r=0.06,
                 tail_up=-35, leg_r=0.045, paw=0.055,
                 coat="saddle", base=(0.6, 0.57, 0.52), belly=(0.88, 0.85, 0.8), mark=(0.25, 0.23, 0.22)),
    "Fox": dict(withers=0.4, trunk=0.45, girth=0.11, chest=1.1, neck=0.16, neck_up=35, head=0.17,
                head_r=0.055, snout=0.09, ear=0.07, ear_kind="pointed", tail=0.42, tail_r=0.06,
                tail_up=-25, leg_r=0.028, paw=0.035,
                coat="saddle", base=(0.85, 0.42, 0.14), belly=(0.96, 0.93, 0.88), mark=(0.55, 0.25, 0.08)),
    "Bear": dict(withers=1.1, trunk=1.05, girth=0.42, chest=1.05, neck=0.25, neck_up=10, head=0.38,
                 head_r=0.16, snout=0.14, ear=0.07, ear_kind="round", tail=0.1, tail_r=0.05,
                 tail_up=-30, leg_r=0.12, paw=0.12, hump=0.08,
                 coat="plain", base=(0.36, 0.24, 0.15), belly=(0.3, 0.2, 0.13), mark=(0.22, 0.15, 0.1)),
    "Hare": dict(withers=0.3, trunk=0.32, girth=0.11, chest=0.95, neck=0.08, neck_up=40, head=0.13,
                 head_r=0.055, snout=0.04, ear=0.14, ear_kind="long", tail=0.06, tail_r=0.04,
                 tail_up=30, leg_r=0.03, paw=0.05, hare=True,
                 coat="plain", base=(0.6, 0.5, 0.38), belly=(0.93, 0.91, 0.87), mark=(0.3, 0.25, 0.2)),
}

# The models content/models holds.
MODELS = ("Leopard", "Cub", "Deer", "Hare", "Boar", "Zebra", "Wolf", "Fox", "Bear", "Tiger", "Cougar")

LEGS = ("FL", "FR", "HL", "HR")  # fore/hind, left/right

# The coats the player can choose (content/textures/coat_*.png name them in the game),
# painted over the leopard's own layout: content/models/Leopard_<coat>.jpg.
COATS = {
    "Leopard": {
        "coat_leopard": {},
        "coat_snow": dict(base=(0.9, 0.9, 0.88), belly=(0.97, 0.97, 0.95), mark=(0.33, 0.34, 0.38)),
        "coat_tiger": dict(coat="stripes", base=(0.88, 0.47, 0.15), belly=(0.96, 0.93, 0.86), mark=(0.1, 0.07, 0.05)),
        "coat_night": dict(base=(0.14, 0.13, 0.16), belly=(0.2, 0.19, 0.22), mark=(0.07, 0.065, 0.08)),
        "coat_gold": dict(base=(0.96, 0.8, 0.36), belly=(0.99, 0.95, 0.8), mark=(0.62, 0.4, 0.12)),
    },
}


# --------------------------------------------------------------------------------------
# The skeleton: joint positions from the species' proportions
# --------------------------------------------------------------------------------------

def joints(s):
    """Named joint positions (Vector) and the bone list (name, head, tail, parent)."""
    H, L, g = s["withers"], s["trunk"], s["girth"]
    leg = H - g * 0.6
    hipY, shoulderY = L * 0.5, -L * 0.5
    bodyZ = H - g * 0.55
    J = {}
    J["root"] = Vector((0, 0, 0))
    J["hips"] = Vector((0, hipY, bodyZ + s.get("hump", 0) * -0.3))
    J["spine"] = Vector((0, 0, bodyZ + 0.02))
    J["chest"] = Vector((0, shoulderY, bodyZ + s.get("hump", 0)))
    up = math.radians(s["neck_up"])
    J["neck"] = J["chest"] + Vector((0, -g * 0.4, g * 0.3))
    J["head"] = J["neck"] + Vector((0, -math.cos(up), math.sin(up))) * s["neck"]
    J["snout"] = J["head"] + Vector((0, -1, -0.25)).normalized() * s["head"]
    J["jaw"] = J["head"] + Vector((0, -s["head"] * 0.25, -s["head_r"] * 0.55))
    J["jawtip"] = J["snout"] + Vector((0, s["head"] * 0.05, -s["head_r"] * 0.45))
    tu = math.radians(s["tail_up"])
    tdir = Vector((0, math.cos(tu), math.sin(tu)))
    J["tail0"] = J["hips"] + Vector((0, g * 0.8, g * 0.2))
    seg = s["tail"] / 3
    droop = Vector((0, 0, -0.35 if s["tail"] > 0.3 else 0))
    J["tail1"] = J["tail0"] + tdir * seg
    J["tail2"] = J["tail1"] + (tdir + droop).normalized() * seg
    J["tail3"] = J["tail2"] + (tdir + droop * 1.5).normalized() * seg
    w = g * 0.55
    for side, x in (("L", w), ("R", -w)):
        # Fore leg: shoulder, elbow, wrist, paw (the elbow sits behind the shoulder).
        top = Vector((x, shoulderY + g * 0.1, bodyZ - g * 0.1))
        f = leg
        J["FL_top" if side == "L" else "FR_top"] = top
        k = "F" + side
        J[k + "_1"] = Vector((x, shoulderY + g * 0.25, top.z - f * 0.42))
        J[k + "_2"] = Vector((x, shoulderY + g * 0.15, 0.05 + s["paw"] * 0.5))
        J[k + "_3"] = Vector((x, shoulderY + g * 0.05 - s["paw"], s["paw"] * 0.3))
        # Hind leg: hip, knee (forward), hock (back), paw.
        k = "H" + side
        topH = Vector((x, hipY - g * 0.1, bodyZ - g * 0.05))
        J[k + "_top"] = topH
        crook = 1.6 if s.get("hare") else 1.0
        J[k + "_1"] = Vector((x, hipY - g * 0.5 * crook, topH.z - leg * 0.4))
        J[k + "_2"] = Vector((x, hipY + g * 0.45 * crook, s["paw"] * 0.5 + leg * 0.22))
        J[k + "_3"] = Vector((x, hipY + g * 0.2 - s["paw"] * (2 if s.get("hare") else 1), s["paw"] * 0.3))
    bones = [
        ("root", J["root"], J["root"] + Vector((0, -0.2 * H, 0)), None),
        ("hips", J["spine"], J["hips"], "root"),
        ("spine", J["spine"], (J["spine"] + J["chest"]) / 2, "root"),
        ("chest", (J["spine"] + J["chest"]) / 2, J["chest"], "spine"),
        ("neck", J["chest"], J["neck"], "chest"),
        ("neck2", J["neck"], J["head"], "neck"),
        ("head", J["head"], J["snout"], "neck2"),
        ("jaw", J["jaw"], J["jawtip"], "head"),
        ("tail1", J["tail0"], J["tail1"], "hips"),
        ("tail2", J["tail1"], J["tail2"], "tail1"),
        ("tail3", J["tail2"], J["tail3"], "tail2"),
    ]
    for k in LEGS:
        parent = "chest" if k[0] == "F" else "hips"
        bones.append((k + "_upper", J[k + "_top"], J[k + "_1"], parent))
        bones.append((k + "_lower", J[k + "_1"], J[k + "_2"], k + "_upper"))
        bones.append((k + "_foot", J[k + "_2"], J[k + "_3"], k + "_lower"))
    return J, bones


# --------------------------------------------------------------------------------------
# The skin
# --------------------------------------------------------------------------------------

def skin_graph(s, J):
    """Vertices (position, radius) and edges the skin modifier grows the body over."""
    g, H = s["girth"], s["withers"]
    verts, edges = [], []

    def v(p, r):
        verts.append((Vector(p), r))
        return len(verts) - 1

    def chain(points, radii, start=None):
        ids = [start] if start is not None else []
        for p, r in zip(points, radii):
            ids.append(v(p, r))
        for a, b in zip(ids, ids[1:]):
            edges.append((a, b))
        return ids

    hips = v(J["hips"], g * 0.95)
    mid = v(J["spine"], g * 1.0)
    chest = v(J["chest"], g * s["chest"])
    edges += [(hips, mid), (mid, chest)]
    up = J["neck"] - J["chest"]
    n1 = chain([J["neck"], J["neck"] * 0.5 + J["head"] * 0.5, J["head"]],
               [g * 0.7, s["head_r"] * 1.1 + g * 0.15, s["head_r"] * 1.05], chest)
    head_mid = J["head"] + (J["snout"] - J["head"]) * 0.45
    hs = chain([head_mid, J["snout"]], [s["head_r"] * 0.9, s["head_r"] * 0.45], n1[-1])
    jaw_mid = J["jaw"] + (J["jawtip"] - J["jaw"]) * 0.5
    chain([jaw_mid], [s["head_r"] * 0.45], n1[-1])
    # Ears: two small cones up from the back of the skull.
    for x in (1, -1):
        base = J["head"] + Vector((x * s["head_r"] * 0.55, s["head_r"] * 0.1, s["head_r"] * 0.7))
        if s["ear_kind"] == "long":
            tip = base + Vector((x * 0.02, s["ear"] * 0.35, s["ear"]))
            chain([base, base * 0.5 + tip * 0.5, tip], [s["ear"] * 0.18, s["ear"] * 0.2, s["ear"] * 0.06], n1[-1])
        else:
            tip = base + Vector((x * s["ear"] * 0.25, s["ear"] * 0.1, s["ear"]))
            r = s["ear"] * (0.45 if s["ear_kind"] == "round" else 0.3)
            chain([base, tip], [r, r * 0.35], n1[-1])
    if s.get("antlers"):
        for x in (1, -1):
            base = J["head"] + Vector((x * s["head_r"] * 0.4, -s["head_r"] * 0.2, s["head_r"] * 0.8))
            a = s["antlers"]
            p1 = base + Vector((x * a * 0.25, a * 0.1, a * 0.45))
            p2 = p1 + Vector((x * a * 0.2, a * 0.15, a * 0.45))
            ids = chain([base, p1, p2], [0.02, 0.016, 0.008], n1[-1])
            chain([p1 + Vector((0, -a * 0.3, a * 0.2))], [0.007], ids[2])
            chain([p2 + Vector((0, -a * 0.25, a * 0.15))], [0.006], ids[3])
    if s.get("tusks"):
        for x in (1, -1):
            base = J["snout"] + Vector((x * s["head_r"] * 0.3, s["head"] * 0.12, -s["head_r"] * 0.1))
            chain([base, base + Vector((x * 0.02, -0.02, s["tusks"]))], [0.015, 0.005], hs[-1])
    if s.get("mane"):
        m = s["mane"]
        chain([J["chest"] * 0.6 + J["neck"] * 0.4 + Vector((0, 0, g * 0.55 + m)),
               J["neck"] * 0.5 + J["head"] * 0.5 + Vector((0, 0, s["head_r"] + m * 0.8))],
              [m * 0.5, m * 0.4], n1[0])
    # Tail.
    tr = s["tail_r"]
    chain([J["tail0"], J["tail1"], J["tail2"], J["tail3"]], [tr * 1.2, tr, tr * 0.85, tr * 0.5], hips)
    # Legs: thick at the body, thin at the wrist and hock, a wider paw.
    r = s["leg_r"]
    for k in LEGS:
        body = chest if k[0] == "F" else hips
        top_r = r * (2.0 if k[0] == "H" else 1.7)
        pad = Vector((0, -s["paw"] * 0.4, 0))
        chain([J[k + "_top"], J[k + "_1"], J[k + "_2"], J[k + "_3"], J[k + "_3"] + pad],
              [top_r, r * 1.1, r * 0.75, s["paw"] * (0.45 if s.get("hoof") else 0.6),
               s["paw"] * (0.35 if s.get("hoof") else 0.5)], body)
    return verts, edges


def metaball_mesh(name, balls, voxel):
    """A mesh object of metaballs at (centre, radius), meshed at `voxel` metres."""
    mb = bpy.data.metaballs.new(name + "_balls")
    mb.resolution = voxel
    mb.render_resolution = voxel
    mb.threshold = 0.6
    for c, r in balls:
        el = mb.elements.new()
        el.co = c
        el.radius = r
        el.stiffness = 2.0
    holder = bpy.data.objects.new(name + "_balls", mb)
    bpy.context.collection.objects.link(holder)
    deps = bpy.context.evaluated_depsgraph_get()
    mesh = bpy.data.meshes.new_from_object(holder.evaluated_get(deps))
    bpy.data.objects.remove(holder)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    return obj


def make_body(name, s, J):
    """The skin: metaballs strung along the skeleton's chains (they always close and blend
    where limbs meet the trunk), meshed, voxel-remeshed, smoothed and decimated."""
    verts, edges = skin_graph(s, J)
    voxel = max(0.005, s["withers"] * 0.011)
    balls = []
    for a, b in edges:
        (pa, ra), (pb, rb) = verts[a], verts[b]
        length = (pb - pa).length
        steps = max(1, min(60, int(length / (0.3 * max(0.004, min(ra, rb)))) + 1))
        for k in range(steps + 1):
            u = k / steps
            balls.append((pa.lerp(pb, u), (ra + (rb - ra) * u) * BALL))
    obj = metaball_mesh(name, balls, voxel)
    rem = obj.modifiers.new("remesh", "REMESH")
    rem.mode = "VOXEL"
    rem.voxel_size = voxel
    smooth = obj.modifiers.new("smooth", "CORRECTIVE_SMOOTH")
    smooth.iterations = 6
    smooth.smooth_type = "SIMPLE"
    smooth.use_only_smooth = True
    apply_modifiers(obj)
    if s.get("fluff"):
        fluff(obj, s["fluff"])
    decimate(obj, LOD_TRIS[0])
    for p in obj.data.polygons:
        p.use_smooth = True
    return obj


def fluff(obj, depth):
    """A woolly outline: the skin pushed out along its normals by tufts of noise. The normals
    are summed here, in order: Blender's own are summed on several threads and differ in
    the last bits from run to run, which is enough to change what the decimation keeps."""
    mesh = obj.data
    mesh.calc_loop_triangles()
    P = np.array([v.co for v in mesh.vertices], np.float64)
    T = np.array([t.vertices[:] for t in mesh.loop_triangles], np.int64)
    face = np.cross(P[T[:, 1]] - P[T[:, 0]], P[T[:, 2]] - P[T[:, 0]])
    N = np.zeros_like(P)
    for k in range(3):
        np.add.at(N, T[:, k], face)
    N /= np.maximum(np.linalg.norm(N, axis=1, keepdims=True), 1e-12)
    tufts = fbm(P, 1.0 / (depth * 4), 41, 2)
    out = P + N * (depth * (tufts[:, None] - 0.35))
    for v, q in zip(mesh.vertices, out):
        v.co = q


def apply_modifiers(obj):
    deps = bpy.context.evaluated_depsgraph_get()
    ev = obj.evaluated_get(deps)
    mesh = bpy.data.meshes.new_from_object(ev)
    old = obj.data
    obj.modifiers.clear()
    obj.data = mesh
    bpy.data.meshes.remove(old)


def decimate(obj, tris):
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bmesh.ops.triangulate(bm, faces=bm.faces[:])
    bm.to_mesh(obj.data)
    bm.free()
    count = len(obj.data.polygons)
    if count > tris:
        d = obj.modifiers.new("decimate", "DECIMATE")
        d.ratio = tris / count
        d.use_collapse_triangulate = True
        apply_modifiers(obj)


# --------------------------------------------------------------------------------------
# The coat: patterns worked out in the animal's own space for every texel of the texture
# --------------------------------------------------------------------------------------

def texel_positions(obj, size):
    """Where on the body (rest pose, object space) each texel of the UV layout lies, and a
    mask of the texels covered; the borders of the islands are grown a few texels so that
    filtering never reads the empty space between them."""
    mesh = obj.data
    mesh.calc_loop_triangles()
    uv = mesh.uv_layers.active.data
    pos = np.zeros((size, size, 3), np.float32)
    mask = np.zeros((size, size), bool)
    for tri in mesh.loop_triangles:
        t = np.array([uv[i].uv for i in tri.loops], np.float64) * size - 0.5
        p = np.array([mesh.vertices[i].co for i in tri.vertices], np.float64)
        x0, y0 = np.floor(t.min(0)).astype(int)
        x1, y1 = np.ceil(t.max(0)).astype(int)
        x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, size - 1), min(y1, size - 1)
        if x1 < x0 or y1 < y0:
            continue
        xs, ys = np.meshgrid(np.arange(x0, x1 + 1), np.arange(y0, y1 + 1))
        d = (t[1, 1] - t[2, 1]) * (t[0, 0] - t[2, 0]) + (t[2, 0] - t[1, 0]) * (t[0, 1] - t[2, 1])
        if abs(d) < 1e-12:
            continue
        a = ((t[1, 1] - t[2, 1]) * (xs - t[2, 0]) + (t[2, 0] - t[1, 0]) * (ys - t[2, 1])) / d
        b = ((t[2, 1] - t[0, 1]) * (xs - t[2, 0]) + (t[0, 0] - t[2, 0]) * (ys - t[2, 1])) / d
        c = 1 - a - b
        inside = (a >= -0.02) & (b >= -0.02) & (c >= -0.02)
        if not inside.any():
            continue
        w = np.stack([a, b, c], -1)[inside]
        pos[ys[inside], xs[inside]] = w @ p
        mask[ys[inside], xs[inside]] = True
    for _ in range(4):
        grow = ~mask
        acc = np.zeros_like(pos)
        n = np.zeros(mask.shape, np.float32)
        for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            m = np.roll(mask, (dy, dx), (0, 1))
            acc += np.roll(pos, (dy, dx), (0, 1)) * m[..., None]
            n += m
        fill = grow & (n > 0)
        pos[fill] = acc[fill] / n[fill][:, None]
        mask |= fill
    return pos, mask


def hash3(i, seed):
    h = (i[..., 0] * 73856093) ^ (i[..., 1] * 19349663) ^ (i[..., 2] * 83492791) ^ (seed * 2654435761)
    h = (h ^ (h >> 13)) * 1274126177
    return ((h ^ (h >> 16)) & 0xFFFFFF).astype(np.float32) / float(0xFFFFFF)


def value_noise(p, scale, seed=1):
    q = p * scale
    i = np.floor(q).astype(np.int64)
    f = q - i
    f = f * f * (3 - 2 * f)
    out = 0
    for dz in (0, 1):
        for dy in (0, 1):
            for dx in (0, 1):
                w = (f[..., 0] if dx else 1 - f[..., 0]) * (f[..., 1] if dy else 1 - f[..., 1]) * \
                    (f[..., 2] if dz else 1 - f[..., 2])
                out = out + w * hash3(i + np.array([dx, dy, dz]), seed)
    return out


def fbm(p, scale, seed=1, octaves=3):
    total, amp, norm = 0, 1.0, 0
    for o in range(octaves):
        total = total + amp * value_noise(p, scale * 2 ** o, seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def worley(p, scale, seed=7):
    """Distance (in cells) to the nearest of one random point per cell, and that point's id."""
    q = p * scale
    i = np.floor(q).astype(np.int64)
    best = np.full(q.shape[:-1], 9.0, np.float32)
    ident = np.zeros(q.shape[:-1], np.float32)
    for dz in (-1, 0, 1):
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                c = i + np.array([dx, dy, dz])
                jitter = np.stack([hash3(c, seed + k) for k in range(3)], -1) * 0.8 + 0.1
                d = np.linalg.norm(c + jitter - q, axis=-1)
                closer = d < best
                best = np.where(closer, d, best)
                ident = np.where(closer, hash3(c, seed + 5), ident)
    return best, ident


def coat_pixels(s, P):
    """The coat's colour (h, w, 3, 0..1) at body positions P."""
    base, belly, mark = (np.array(s[k], np.float32) for k in ("base", "belly", "mark"))
    x, y, z = P[..., 0], P[..., 1], P[..., 2]
    g = s["girth"]
    bodyZ = s["withers"] - g * 0.55
    legs = z < bodyZ - g * 0.9
    # Pale belly and throat below the flank's mid line; legs pale on the inside only.
    under = np.clip((bodyZ - g * 0.15 - z) / (g * 0.5), 0, 1) * (~legs) * np.clip(1.3 - np.abs(x) / (g * 0.6), 0, 1)
    under = np.maximum(under, legs * np.clip(0.6 - np.abs(x) / (g * 0.55) * 0.8, 0, 1) * 0.5)
    col = base * (1 - under[..., None]) + belly * under[..., None]
    n = fbm(P, 3.0 / s["withers"], 3)
    coat = s["coat"]
    scale = s.get("spot_scale", 1.0) / s["withers"]

    def paint(amount, colour):
        nonlocal col
        a = np.clip(amount, 0, 1)[..., None]
        col = col * (1 - a) + np.asarray(colour, np.float32) * a

    if coat == "rosettes":
        d, ident = worley(P, 13.0 * scale)
        rough = fbm(P, 40.0 * scale, 11)
        ring = ((d > 0.2 + rough * 0.08) & (d < 0.33 + rough * 0.1)).astype(np.float32)
        broken = fbm(P, 26.0 * scale, 13) > 0.42
        small = (ident > 0.75) | legs | (z > bodyZ + g * 0.3 + s["neck"])  # solid spots on head, legs
        ring = np.where(small, (d < 0.26).astype(np.float32), ring * broken)
        if s.get("fluff"):
            # A cub's rosettes are smudges: the spot's edge fades over a third of it.
            ring = np.clip((0.36 + rough * 0.1 - d) / 0.12, 0, 1) * np.where(small, 1.0, 0.85)
        paint((d < 0.2) * (~small) * 0.35, base * 0.78)
        paint(ring * (1 - under * 0.5), mark)
    elif coat == "spots":
        d, _ = worley(P, 9.0 * scale)
        back = (z > bodyZ + g * 0.05) & (np.abs(y) < s["trunk"] * 0.6) & ~legs
        paint((d < 0.22) * back, mark)
    elif coat in ("stripes", "zebra"):
        freq = (4.5 if coat == "stripes" else 6.0) * 2 * math.pi / s["withers"]
        warp = (fbm(P, 2.5 / s["withers"], 21) - 0.5) * (2.4 if coat == "stripes" else 1.2)
        # Around the trunk the bands run across the body; on the legs across the leg.
        t = np.where(legs, z * freq * 1.3, y * freq + np.abs(x) * 1.5 * freq * 0.2) + warp * 4
        band = np.sin(t) > (0.55 if coat == "stripes" else 0.05)
        if coat == "stripes":
            band &= fbm(P, 9.0 / s["withers"], 23) > 0.3
            paint(band * (1 - under * 0.85), mark)
        else:
            paint(band, mark)
    elif coat == "saddle":
        back = np.clip((z - bodyZ - g * 0.2) / (g * 0.4), 0, 1) * np.clip(n * 1.6, 0, 1) * ~legs
        paint(back, mark)
        tail = y > s["trunk"] * 0.5 + g + s["tail"] * 0.7
        paint(tail, (0.96, 0.94, 0.9) if base[0] > 0.7 else mark)
    elif coat == "bristle":
        paint(n * 0.8, mark)
    # Grain: fur is never one flat colour (a woolly coat has a coarser, stronger one).
    low, grain = (0.84, 0.28) if s.get("fluff") else (0.9, 0.16)
    col = col * (low + grain * fbm(P, 40.0 / s["withers"], 31, 2))[..., None]
    # Dark hooves, darker paws.
    low = z < s["paw"] * (0.9 if s.get("hoof") else 0.4)
    paint(low, (0.08, 0.07, 0.06) if s.get("hoof") else base * 0.6)
    return col


def face_points(s):
    """Where the eyes (left, right) and the nose sit, near the skull's joints."""
    J, _ = joints(s)
    eyes = [J["head"] + (J["snout"] - J["head"]) * 0.3 +
            Vector((x * s["head_r"] * s.get("eyes_apart", 0.75), 0, s["head_r"] * 0.45)) for x in (1, -1)]
    nose = J["snout"] + Vector((0, -s["head_r"] * 0.05, s["head_r"] * 0.2))
    mouth = nose + Vector((0, s["head_r"] * 0.2, -s["head_r"] * 0.5))
    return eyes, nose, mouth


def paint_face(s, P, eyes="dot", mouth=False):
    """Eyes and nose. The care screen's kid also has big open eyes with an iris and a
    glint ("open"), closed happy ones ("closed": the upper half of a ring), none at all,
    and an open mouth."""
    eye_at, nose, mouth_at = face_points(s)
    r = s["head_r"] * 0.25
    marks = []
    if eyes != "dot":
        # Painted round the nearest point of the skin, so that the pupil and the glint
        # reach the surface however deep the eye's point lies.
        eye_at = [Vector(P.reshape(-1, 3)[np.argmin(np.linalg.norm(P.reshape(-1, 3) - np.array(p), axis=-1))])
                  for p in eye_at]
    if eyes == "dot":
        marks += [(np.linalg.norm(P - np.array(p), axis=-1) < r, (0.03, 0.025, 0.02)) for p in eye_at]
    elif eyes == "open":
        for p in eye_at:
            d = np.linalg.norm(P - np.array(p), axis=-1)
            glint = np.linalg.norm(P - np.array(p + Vector((0, 0, r * 0.55))), axis=-1) < r * 0.3
            marks += [(d < r * 1.15, (0.03, 0.025, 0.02)), (d < r * 1.0, (0.3, 0.38, 0.42)),
                      (d < r * 0.62, (0.03, 0.025, 0.02)), (glint, (1, 1, 1))]
    elif eyes == "closed":
        for p in eye_at:
            d = np.linalg.norm(P - np.array(p), axis=-1)
            marks.append(((np.abs(d - r) < r * 0.2) & (P[..., 2] > p.z - r * 0.15), (0.05, 0.035, 0.03)))
    if s.get("muzzle"):
        # A pale muzzle and chin round the nose.
        at = np.array((mouth_at + nose) / 2)
        near = np.linalg.norm((P - at) * np.array([1.0, 0.7, 1.2]), axis=-1) < s["head_r"] * s["muzzle"]
        marks.append((near, np.array(s["belly"]) * 0.5 + np.array(s["base"]) * 0.5))
    marks.append((np.linalg.norm(P - np.array(nose), axis=-1) < s["head_r"] * s.get("nose", 0.32), (0.1, 0.07, 0.07)))
    if mouth:
        m = np.array(mouth_at)
        d = np.linalg.norm((P - m) * np.array([1.0, 1.0, 1.5]), axis=-1)
        marks.append((d < s["head_r"] * 0.42, (0.05, 0.035, 0.03)))
        marks.append((d < s["head_r"] * 0.36, (0.45, 0.1, 0.14)))
        marks.append(((d < s["head_r"] * 0.36) & (P[..., 2] < m[2] - s["head_r"] * 0.1), (0.9, 0.45, 0.5)))
    out = np.zeros(P.shape[:-1] + (4,), np.float32)
    for near, c in marks:
        out[near] = (*c, 1)
    return out


def coat_image(name, s, P, mask, **face):
    col = coat_pixels(s, P)
    face = paint_face(s, P, **face)
    col = col * (1 - face[..., 3:]) + face[..., :3] * face[..., 3:]
    rgba = np.ones((TEXTURE, TEXTURE, 4), np.float32)
    rgba[..., :3] = np.clip(col, 0, 1)
    rgba[~mask, :3] = np.array(s["base"], np.float32)
    raw = bpy.data.images.new(name + "Raw", TEXTURE, TEXTURE)
    raw.pixels.foreach_set(rgba.ravel())
    if os.environ.get("ART_DEBUG"):
        raw.filepath_raw = os.path.join(os.environ["ART_DEBUG"], name + ".png")
        raw.file_format = "PNG"
        raw.save()
    return raw


def save_jpeg(image, path):
    settings = bpy.context.scene.render.image_settings
    settings.file_format = "JPEG"
    settings.quality = JPEG_QUALITY
    settings.color_mode = "RGB"
    image.save_render(path, scene=bpy.context.scene)


def bake_coat(name, s, obj, out_dir):
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(85), island_margin=0.004, area_weight=1.0)
    bpy.ops.object.mode_set(mode="OBJECT")
    P, mask = texel_positions(obj, TEXTURE)
    raw = coat_image(name + "Coat", s, P, mask)
    # Saved as a JPEG of our own quality and packed: the exporter then embeds these bytes.
    path = os.path.join(tempfile.mkdtemp(), name + "Coat.jpg")
    save_jpeg(raw, path)
    img = bpy.data.images.load(path)
    img.name = name + "Coat"
    img.pack()
    bpy.data.images.remove(raw)
    for coat, change in COATS.get(name, {}).items():
        if not change:
            continue
        variant = coat_image("%s_%s" % (name, coat), dict(s, **change), P, mask)
        save_jpeg(variant, os.path.join(out_dir, "%s_%s.jpg" % (name, coat)))
        bpy.data.images.remove(variant)
    mat = bpy.data.materials.new(name + "Coat")
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 0.9
    bsdf.inputs["Specular"].default_value = 0.1
    tex = nt.nodes.new("ShaderNodeTexImage")
    tex.image = img
    nt.links.new(tex.outputs[0], bsdf.inputs["Base Color"])
    obj.data.materials.append(mat)
    return mat, P, mask

# --------------------------------------------------------------------------------------
# The rig and the skin weights
# --------------------------------------------------------------------------------------

def make_rig(name, bones):
    arm = bpy.data.armatures.new(name + "Rig")
    rig = bpy.data.objects.new(name + "Rig", arm)
    bpy.context.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for bname, head, tail, parent in bones:
        b = arm.edit_bones.new(bname)
        b.head, b.tail = head, tail
        if (tail - head).length < 1e-4:
            b.tail = head + Vector((0, -0.05, 0))
        # Sideways local X for every bone, so pitch is a turn about X in any chain.
        b.align_roll(Vector((0, 0, 1)) if abs((tail - head).normalized().z) < 0.9 else Vector((0, -1, 0)))
        if parent:
            b.parent = arm.edit_bones[parent]
        b.use_deform = bname != "root"
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


def bind(rig, meshes):
    """Weights every vertex to the bones nearest it: the inverse sixth power of its distance
    to each bone's segment, the strongest four kept. Bone heat fails on small animals; this
    never does, and gives the same weights every run."""
    segs = [(b.name, np.array(b.head_local), np.array(b.tail_local)) for b in rig.data.bones if b.use_deform]
    A = np.array([a for _, a, _ in segs])
    B = np.array([b for _, _, b in segs])
    for m in meshes:
        P = np.array([v.co for v in m.data.vertices])
        AB = B - A
        t = np.clip(np.einsum("nbk,bk->nb", P[:, None, :] - A[None], AB) / np.einsum("bk,bk->b", AB, AB), 0, 1)
        closest = A[None] + t[..., None] * AB[None]
        d = np.linalg.norm(P[:, None, :] - closest, axis=-1) + 1e-3
        w = d ** -6
        keep = np.argsort(-w, axis=1)[:, :4]
        groups = [m.vertex_groups.new(name=name) for name, _, _ in segs]
        for i in range(len(P)):
            ws = w[i, keep[i]]
            ws = ws / ws.sum()
            for j, x in zip(keep[i], ws):
                if x > 0.01:
                    groups[j].add([i], float(x), "REPLACE")
        mod = m.modifiers.new("rig", "ARMATURE")
        mod.object = rig
        m.parent = rig


# --------------------------------------------------------------------------------------
# The clips
# --------------------------------------------------------------------------------------

class Pose:
    """Turns (degrees) of bones about the animal's own axes: pitch about the animal's left
    (positive lifts a forward-pointing bone and swings a hanging leg forward), yaw about
    up, roll about forward; and a shift of the whole body (metres, on root)."""

    def __init__(self):
        self.turns = {}
        self.lift = Vector((0, 0, 0))

    def turn(self, bone, pitch=0.0, yaw=0.0, roll=0.0):
        p, y, r = self.turns.get(bone, (0.0, 0.0, 0.0))
        self.turns[bone] = (p + pitch, y + yaw, r + roll)


def legs_gait(p, s, t, phases, swing, knee, lift=0.0):
    """Every leg through its stride at t (0..1) with its phase offset."""
    for k, ph in phases.items():
        a = 2 * math.pi * (t + ph)
        fore = k[0] == "F"
        sw = math.sin(a)
        up = max(0.0, math.cos(a))  # the leg lifts while it swings forward
        p.turn(k + "_upper", pitch=swing * sw)
        if fore:
            p.turn(k + "_lower", pitch=-knee * up)
            p.turn(k + "_foot", pitch=knee * 0.9 * up)
        else:
            p.turn(k + "_lower", pitch=knee * up)
            p.turn(k + "_foot", pitch=-knee * 0.7 * up)


def tail_wave(p, t, amp, speed=1.0, lift=0.0):
    for i, b in enumerate(("tail1", "tail2", "tail3")):
        p.turn(b, pitch=lift, yaw=amp * math.sin(2 * math.pi * (t * speed - i * 0.15)))


def crouch_legs(p, amount):
    for k in LEGS:
        fore = k[0] == "F"
        p.turn(k + "_upper", pitch=(-1 if fore else 1) * amount * 0.5)
        p.turn(k + "_lower", pitch=(1 if fore else -1) * amount)
        p.turn(k + "_foot", pitch=(-1 if fore else 1) * amount * 0.5)


def clip_idle(s, t):
    p = Pose()
    b = math.sin(2 * math.pi * t)
    p.turn("chest", pitch=1.0 * b)
    p.turn("neck", pitch=2.0 * b)
    p.turn("head", yaw=12 * math.sin(2 * math.pi * t), pitch=-3)
    tail_wave(p, t, 10)
    return p


def gait(kind):
    def clip(s, t):
        p = Pose()
        H = s["withers"]
        if kind == "walk":
            legs_gait(p, s, t, {"HL": 0.0, "FL": 0.25, "HR": 0.5, "FR": 0.75}, 16, 30)
            bob = 0.012 * H
            p.lift.z = bob * math.sin(4 * math.pi * t)
            p.turn("head", pitch=3 * math.sin(4 * math.pi * t))
            p.turn("chest", yaw=3 * math.sin(2 * math.pi * t))
            tail_wave(p, t, 10)
        elif kind == "trot":
            legs_gait(p, s, t, {"FL": 0.0, "HR": 0.0, "FR": 0.5, "HL": 0.5}, 24, 45)
            p.lift.z = 0.025 * H * abs(math.sin(2 * math.pi * t))
            tail_wave(p, t, 8, lift=8)
        elif kind == "run":
            # A bounding gallop: the spine folds and stretches with the stride.
            legs_gait(p, s, t, {"HL": 0.0, "HR": 0.08, "FL": 0.5, "FR": 0.58}, 38, 60)
            flex = math.sin(2 * math.pi * t)
            p.turn("spine", pitch=8 * flex)
            p.turn("chest", pitch=6 * flex)
            p.turn("hips", pitch=8 * flex)
            p.turn("neck", pitch=-6 * flex)
            p.lift.z = 0.05 * H * max(0.0, math.sin(2 * math.pi * t + 1.0))
            tail_wave(p, t, 6, lift=10 * flex)
        elif kind == "stalk":
            crouch_legs(p, 35)
            legs_gait(p, s, t, {"HL": 0.0, "FL": 0.25, "HR": 0.5, "FR": 0.75}, 12, 20)
            p.lift.z = -0.2 * H
            p.turn("neck", pitch=-25)
            p.turn("head", pitch=15)
            tail_wave(p, t, 5, lift=-10)
        elif kind == "swim":
            # Paddling with the head held up, the body low in the water.
            legs_gait(p, s, t, {"FL": 0.0, "FR": 0.5, "HL": 0.25, "HR": 0.75}, 30, 50)
            p.lift.z = -0.45 * H
            p.turn("root", pitch=8)
            p.turn("neck", pitch=15)
            p.turn("head", pitch=-12)
            tail_wave(p, t, 15)
        return p
    return clip


def clip_jump(s, t):
    p = Pose()
    H = s["withers"]
    crouch = max(0.0, 1 - abs(t - 0.1) / 0.15)
    air = max(0.0, math.sin(math.pi * min(1.0, max(0.0, (t - 0.2) / 0.6))))
    crouch_legs(p, 40 * crouch)
    p.lift.z = -0.15 * H * crouch + 0.4 * H * air
    for k in LEGS:
        fore = k[0] == "F"
        p.turn(k + "_upper", pitch=(45 if fore else -45) * air)
        p.turn(k + "_lower", pitch=(-30 if fore else 20) * air)
    p.turn("root", pitch=-12 * air + 10 * max(0.0, (t - 0.75) / 0.25))
    tail_wave(p, t, 5, lift=15 * air)
    return p


def head_down(p, s, amount):
    p.turn("neck", pitch=-(35 + s["neck_up"] * 0.6) * amount)
    p.turn("neck2", pitch=-25 * amount)
    p.turn("head", pitch=-15 * amount)
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=-8 * amount)
        p.turn(k + "_lower", pitch=14 * amount)


def clip_eat(s, t):
    p = Pose()
    head_down(p, s, 1.0)
    chew = max(0.0, math.sin(2 * math.pi * t * 3))
    p.turn("jaw", pitch=-18 * chew)
    p.turn("head", yaw=8 * math.sin(2 * math.pi * t), roll=6 * math.sin(2 * math.pi * t))
    tail_wave(p, t, 12)
    return p


def clip_drink(s, t):
    p = Pose()
    crouch_legs(p, 15)
    head_down(p, s, 1.1)
    lap = max(0.0, math.sin(2 * math.pi * t * 4))
    p.turn("jaw", pitch=-10 * lap)
    p.turn("head", pitch=-6 * lap)
    tail_wave(p, t, 6)
    return p


def clip_bite(s, t):
    p = Pose()
    lunge = math.sin(math.pi * min(1.0, t / 0.7))
    crouch_legs(p, 20 * (1 - lunge))
    p.lift.y = -0.15 * s["trunk"] * lunge
    p.turn("neck", pitch=-15 * lunge)
    p.turn("head", pitch=10 * lunge)
    p.turn("jaw", pitch=-35 * max(0.0, math.sin(math.pi * min(1.0, t / 0.5))))
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=20 * lunge)
    p.turn("HL_upper", pitch=-15 * lunge)
    p.turn("HR_upper", pitch=-15 * lunge)
    tail_wave(p, t, 4, lift=10 * lunge)
    return p


def clip_claw(s, t):
    p = Pose()
    up = math.sin(math.pi * min(1.0, t / 0.6))
    strike = max(0.0, math.sin(math.pi * min(1.0, max(0.0, (t - 0.3) / 0.4))))
    p.turn("root", pitch=12 * up, roll=-5 * up)
    p.turn("FR_upper", pitch=80 * up - 40 * strike, yaw=-10 * up)
    p.turn("FR_lower", pitch=-40 * up)
    p.turn("FR_foot", pitch=30 * up)
    p.turn("neck", pitch=-10 * up)
    p.turn("jaw", pitch=-20 * up)
    crouch_legs(p, 10 * up)
    tail_wave(p, t, 8)
    return p


def clip_pounce(s, t):
    p = Pose()
    H = s["withers"]
    rear = math.sin(math.pi * min(1.0, t / 0.5))
    slam = max(0.0, math.sin(math.pi * min(1.0, max(0.0, (t - 0.35) / 0.5))))
    p.turn("root", pitch=25 * rear - 10 * slam)
    p.lift.z = 0.12 * H * rear
    p.lift.y = -0.25 * s["trunk"] * slam
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=60 * rear - 30 * slam)
        p.turn(k + "_lower", pitch=-40 * rear)
    for k in ("HL", "HR"):
        p.turn(k + "_upper", pitch=-20 * rear)
        p.turn(k + "_lower", pitch=-20 * rear)
    p.turn("jaw", pitch=-30 * slam)
    p.turn("neck", pitch=-10 * rear)
    tail_wave(p, t, 4, lift=20 * rear)
    return p


def clip_hurt(s, t):
    p = Pose()
    f = math.sin(math.pi * min(1.0, t / 0.8))
    p.turn("root", roll=8 * f, pitch=-4 * f)
    p.turn("neck", pitch=15 * f, yaw=-15 * f)
    p.turn("head", pitch=10 * f)
    p.turn("jaw", pitch=-15 * f)
    crouch_legs(p, 15 * f)
    tail_wave(p, t, 4, lift=-20 * f)
    return p


def clip_death(s, t):
    p = Pose()
    H = s["withers"]
    f = min(1.0, t / 0.7)
    f = f * f * (3 - 2 * f)
    # Rolled onto its side about the ground under its feet, then moved back over that
    # spot and up by half its girth, so it lies on the ground rather than in it.
    p.turn("root", roll=88 * f)
    p.lift.x = (H - s["girth"] * 0.55) * f
    p.lift.z = s["girth"] * 0.9 * f
    for k in LEGS:
        fore = k[0] == "F"
        p.turn(k + "_upper", pitch=(20 if fore else -20) * f)
        p.turn(k + "_lower", pitch=(-10 if fore else 10) * f)
    p.turn("neck", pitch=-20 * f, yaw=10 * f)
    p.turn("head", pitch=-10 * f)
    p.turn("jaw", pitch=-12 * f)
    for b in ("tail1", "tail2", "tail3"):
        p.turn(b, pitch=-8 * f, yaw=10 * f)
    return p


def clip_stunned(s, t):
    p = Pose()
    a = 2 * math.pi * t
    p.turn("root", roll=6 * math.sin(a))
    p.turn("neck", pitch=-20, yaw=14 * math.cos(a))
    p.turn("head", roll=15 * math.sin(a), pitch=-10)
    crouch_legs(p, 12)
    tail_wave(p, t, 5, lift=-15)
    return p


def clip_webbed(s, t):
    # Bound where it stood: legs drawn in, body low, head pulled back, a faint struggle.
    p = Pose()
    crouch_legs(p, 45)
    p.lift.z = -0.22 * s["withers"]
    p.turn("neck", pitch=12)
    p.turn("head", pitch=-8, yaw=4 * math.sin(2 * math.pi * t))
    for b in ("tail1", "tail2", "tail3"):
        p.turn(b, yaw=25)
    return p


def clip_frozen(s, t):
    # Caught mid-step and held.
    p = Pose()
    legs_gait(p, s, 0.2, {"HL": 0.0, "FL": 0.25, "HR": 0.5, "FR": 0.75}, 18, 30)
    p.turn("neck", pitch=10)
    p.turn("jaw", pitch=-14)
    for b in ("tail1", "tail2", "tail3"):
        p.turn(b, pitch=5)
    return p


def clip_sleep(s, t):
    # Lying down, legs folded under, head on the fore paws, slow breathing.
    p = Pose()
    H = s["withers"]
    crouch_legs(p, 75)
    # Half way down: the folded legs take the rest (they must not go through the ground).
    p.lift.z = -(H - s["girth"] * 1.05) * 0.5
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=55)
    p.turn("neck", pitch=-25 - s["neck_up"] * 0.6)
    p.turn("head", pitch=-5, yaw=-10)
    p.turn("chest", pitch=1.5 * math.sin(2 * math.pi * t))
    for i, b in enumerate(("tail1", "tail2", "tail3")):
        p.turn(b, pitch=-15, yaw=30)
    return p


def clip_play(s, t):
    # A play bow: fore legs down and out, rump up, tail high and wagging; then a hop.
    p = Pose()
    H = s["withers"]
    bow = min(1.0, t / 0.2) * max(0.0, min(1.0, (0.55 - t) / 0.15))
    hop = max(0.0, math.sin(math.pi * min(1.0, max(0.0, (t - 0.55) / 0.35))))
    p.turn("root", pitch=-14 * bow - 6 * hop)
    p.lift.z = -0.12 * H * bow + 0.35 * H * hop
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=40 * bow + 30 * hop)
        p.turn(k + "_lower", pitch=-30 * bow - 25 * hop)
    for k in ("HL", "HR"):
        p.turn(k + "_upper", pitch=-10 * bow - 30 * hop)
        p.turn(k + "_lower", pitch=15 * hop)
    p.turn("neck", pitch=18 * bow)
    p.turn("head", yaw=10 * math.sin(4 * math.pi * t), pitch=-8 * bow)
    p.turn("jaw", pitch=-10 * bow)
    tail_wave(p, t * 2, 25, lift=25)
    return p


# Name, length (seconds), loops, builder. The names are what the animators' states and
# the clip players in content say.
CLIPS = [
    ("Idle", 2.0, True, clip_idle),
    ("Walk", 1.0, True, gait("walk")),
    ("Trot", 0.7, True, gait("trot")),
    ("Run", 0.5, True, gait("run")),
    ("Jump", 0.8, False, clip_jump),
    ("Swim", 1.2, True, gait("swim")),
    ("Eat", 1.4, True, clip_eat),
    ("Drink", 1.2, True, clip_drink),
    ("Attack1", 0.6, False, clip_bite),
    ("Attack2", 0.6, False, clip_claw),
    ("Attack3", 0.8, False, clip_pounce),
    ("Hurt", 0.4, False, clip_hurt),
    ("Death", 1.2, False, clip_death),
    ("Stunned", 1.5, True, clip_stunned),
    ("Webbed", 1.5, True, clip_webbed),
    ("Frozen", 1.0, True, clip_frozen),
    ("Sleep", 3.0, True, clip_sleep),
    ("Stalk", 1.2, True, gait("stalk")),
]
# Clips only some animals have (a species' extra_clips names them).
EXTRA_CLIPS = {"Play": (1.0, True, clip_play)}


def clips_of(s):
    return CLIPS + [(name,) + EXTRA_CLIPS[name] for name in s.get("extra_clips", ())]


AXES = (Vector((-1, 0, 0)), Vector((0, 0, 1)), Vector((0, -1, 0)))  # pitch, yaw, roll


def set_pose(rig, rest, pose):
    """Puts the rig's bones in `pose` (rest: each bone's rest orientation)."""
    for pb in rig.pose.bones:
        q = Quaternion()
        turns = pose.turns.get(pb.name)
        if turns:
            inv = rest[pb.name].inverted()
            for axis, deg in zip(AXES, turns):
                if deg:
                    q = Quaternion(inv @ axis, math.radians(deg)) @ q
        pb.rotation_mode = "QUATERNION"
        pb.rotation_quaternion = q
        if pb.name == "root":
            pb.location = rest["root"].inverted() @ pose.lift


def make_clips(rig, s):
    rest = {b.name: b.matrix_local.to_3x3() for b in rig.data.bones}
    rig.animation_data_create()
    for name, length, loops, build in clips_of(s):
        action = bpy.data.actions.new(name)
        action.use_fake_user = True
        rig.animation_data.action = action
        frames = max(2, round(length * FPS))
        for f in range(frames + 1):
            t = f / frames
            set_pose(rig, rest, build(s, t))
            for pb in rig.pose.bones:
                pb.keyframe_insert("rotation_quaternion", frame=f)
                if pb.name == "root":
                    pb.keyframe_insert("location", frame=f)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        action.frame_range = (0, frames)
        # One NLA track a clip: the exporter writes each track as one glTF animation.
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, action)
        rig.animation_data.action = None


# --------------------------------------------------------------------------------------
# The care screen's kid: its pictures rendered from the cub
# --------------------------------------------------------------------------------------

# The parts the care screen stacks (content/textures/care_kid_<part>.png) and the bones
# whose skin each shows; the body shows the rest. Rendered at twice the pixel size they
# are drawn at, with the care screen's ink outline.
KID_PARTS = {"head": ("head", "jaw"), "tail": ("tail1", "tail2", "tail3")}
BODY_CUT = ("neck2",)  # the body stops under the head, which always covers its top
KID_SUPER = 2
KID_HEIGHT_PX = 333  # from the paws to the ears, as tall as the care screen's layout has it
INK = (60 / 255, 36 / 255, 22 / 255)
OUTLINE_PX = 3


def kid_sit(s):
    """Sitting up: the trunk raised, fore legs straight down to the ground, the hind legs
    folded along it."""
    p = Pose()
    rise = 42
    p.turn("root", pitch=rise)
    p.turn("chest", pitch=-8)
    for k in ("FL", "FR"):
        p.turn(k + "_upper", pitch=-rise + 8)
    for k, out in (("HL", 1), ("HR", -1)):
        p.turn(k + "_upper", pitch=45, yaw=30 * out)
        p.turn(k + "_lower", pitch=-100)
        p.turn(k + "_foot", pitch=40)
    # The neck holds the (separately drawn) head over the chest.
    p.turn("neck", pitch=-rise + 20)
    p.turn("neck2", pitch=-10)
    return p


def kid_tail_up(s):
    """The tail straight up from its root, as the care screen turns it."""
    p = Pose()
    p.turn("tail1", pitch=s["tail_up"] - 90)
    p.turn("tail2", pitch=-12)
    p.turn("tail3", pitch=-12)
    return p


def dominant_bone(obj):
    names = {g.index: g.name for g in obj.vertex_groups}
    out = []
    for v in obj.data.vertices:
        best = max(v.groups, key=lambda g: g.weight, default=None)
        out.append(names[best.group] if best else "")
    return out


def keep_part(obj, bones, keep):
    """Removes the skin of `bones` (keep=False) or all but it (keep=True)."""
    owner = dominant_bone(obj)
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bm.verts.ensure_lookup_table()
    gone = [v for v in bm.verts if (owner[v.index] in bones) != keep]
    bmesh.ops.delete(bm, geom=gone, context="VERTS")
    # Closed, in one colour: a cut seen from outside is fur, never the inside of the skin.
    new = bmesh.ops.holes_fill(bm, edges=[e for e in bm.edges if e.is_boundary], sides=0)["faces"]
    uv = bm.loops.layers.uv.active
    if new and uv is not None:
        edge = next(iter(new[0].verts[0].link_loops))[uv].uv.copy()
        for f in new:
            for loop in f.loops:
                loop[uv].uv = edge
    bm.to_mesh(obj.data)
    bm.free()


def posed_points(obj):
    deps = bpy.context.evaluated_depsgraph_get()
    ev = obj.evaluated_get(deps)
    mesh = ev.to_mesh()
    pts = np.array([obj.matrix_world @ v.co for v in mesh.vertices])
    ev.to_mesh_clear()
    return pts


def bone_point(rig, bone, p):
    """Where rest-pose point p goes when `bone` carries it in the current pose."""
    pb = rig.pose.bones[bone]
    return rig.matrix_world @ (pb.matrix @ rig.data.bones[bone].matrix_local.inverted() @ p)


def kid_scene():
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 48
    scene.cycles.use_denoising = False
    scene.cycles.seed = 1
    scene.render.film_transparent = True
    scene.view_settings.view_transform = "Standard"
    scene.render.use_stamp = False
    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs[0].default_value = (0.75, 0.8, 0.9, 1)
    world.node_tree.nodes["Background"].inputs[1].default_value = 1.2
    scene.world = world
    # A soft sun from the upper left, in front: the care screen's pictures are lit that way.
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 3.2
    sun.data.angle = math.radians(20)
    sun.rotation_euler = (math.radians(60), math.radians(-30), math.radians(-30))
    bpy.context.collection.objects.link(sun)
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.type = "ORTHO"
    bpy.context.collection.objects.link(cam)
    scene.camera = cam
    return scene, cam


def frame(points, view):
    """Image-plane coordinates (metres, x right, y up) of points seen from `view`."""
    return np.stack([points @ view[0], points @ view[1]], -1)


# Views: image right and image up, and where the camera looks from.
FRONT = (np.array([1.0, 0, 0]), np.array([0, 0, 1.0]), Vector((0, -1, 0)))
SIDE = (np.array([0, -1.0, 0]), np.array([0, 0, 1.0]), Vector((1, 0, 0)))


def render_part(scene, cam, obj, view, scale, path, lo, hi):
    """Renders obj with the camera over the image-plane box lo..hi (metres) at `scale`
    pixels a metre, into path; returns the picture's pixel size at the drawn scale."""
    pad = (OUTLINE_PX + 2) / scale
    lo, hi = lo - pad, hi + pad
    size = np.ceil((hi - lo) * scale).astype(int)
    hi = lo + size / scale
    centre = (lo + hi) / 2
    right, up, back = Vector(view[0]), Vector(view[1]), view[2]
    cam.location = right * centre[0] + up * centre[1] + back * 3
    cam.rotation_euler = (-back).to_track_quat("-Z", "Y").to_euler()
    cam.data.ortho_scale = float(max(size)) / scale
    scene.render.resolution_x, scene.render.resolution_y = (int(n) * KID_SUPER for n in size)
    scene.render.resolution_percentage = 100
    for o in scene.objects:
        if o.type == "MESH":
            o.hide_render = o is not obj
    settings = scene.render.image_settings
    settings.file_format, settings.color_mode, settings.color_depth = "PNG", "RGBA", "8"
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    return [int(n) for n in size], centre


def outline(path):
    """The care screen's ink line around the picture."""
    img = bpy.data.images.load(path)
    w, h = img.size
    px = np.array(img.pixels[:], np.float32).reshape(h, w, 4)
    a = px[..., 3]
    r = OUTLINE_PX * KID_SUPER
    grown = a.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy <= r * r:
                grown = np.maximum(grown, np.roll(a, (dy, dx), (0, 1)))
    ink = np.zeros_like(px)
    ink[..., :3] = INK
    ink[..., 3] = grown
    out = px.copy()
    out[..., 3] = a + grown * (1 - a)
    safe = np.maximum(out[..., 3:], 1e-6)
    out[..., :3] = (px[..., :3] * a[..., None] + ink[..., :3] * grown[..., None] * (1 - a[..., None])) / safe
    save_pixels(img, out, path)


def save_pixels(img, px, path):
    img.pixels.foreach_set(np.clip(px, 0, 1).ravel())
    img.filepath_raw = path
    img.file_format = "PNG"
    img.save()
    bpy.data.images.remove(img)


def crop(path, plain, out, centre_px, size_px):
    """What a rendered picture adds to the plain one (the eyes, the mouth), cut round
    centre_px: laid over the same place of the plain picture, it shows nothing else."""
    imgs = [bpy.data.images.load(p) for p in (path, plain)]
    w, h = imgs[0].size
    px, base = (np.array(i.pixels[:], np.float32).reshape(h, w, 4) for i in imgs)
    for i in imgs:
        bpy.data.images.remove(i)
    px[..., 3] *= np.clip(np.abs(px[..., :3] - base[..., :3]).max(-1) * 12 - 0.2, 0, 1)
    cw, ch = (int(n) * KID_SUPER for n in size_px)
    x0 = int(round(centre_px[0] * KID_SUPER - cw / 2))
    y0 = int(round(centre_px[1] * KID_SUPER - ch / 2))
    part = np.zeros((ch, cw, 4), np.float32)
    sy, sx = slice(max(0, y0), min(h, y0 + ch)), slice(max(0, x0), min(w, x0 + cw))
    part[sy.start - y0:sy.stop - y0, sx.start - x0:sx.stop - x0] = px[sy, sx]
    pic = bpy.data.images.new("crop", cw, ch, alpha=True)
    save_pixels(pic, part, out)


def build_kid(tex_dir):
    """content/textures/care_kid_{body,head,tail,eye,eye_happy,mouth}.png and, in
    care_kid.json, each picture's size and where it goes (pixels at the drawn scale, y up:
    the body's centre is the kid's, the head's and the mouth's and eyes' offsets are from
    the head's centre, the tail's from its root)."""
    import json
    name, s = "Cub", SPECIES["Cub"]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene, cam = kid_scene()
    J, bones = joints(s)
    body = make_body(name, s, J)
    mat, P, mask = bake_coat(name, s, body, tempfile.mkdtemp())
    rig = make_rig(name, bones)
    bind(rig, [body])
    rest = {b.name: b.matrix_local.to_3x3() for b in rig.data.bones}
    parts = {}
    for part, bs in KID_PARTS.items():
        o = body.copy()
        o.data = body.data.copy()
        o.name = "Kid_" + part
        bpy.context.collection.objects.link(o)
        keep_part(o, bs, True)
        parts[part] = o
    keep_part(body, sum(KID_PARTS.values(), BODY_CUT), False)
    parts["body"] = body
    tex = mat.node_tree.nodes["Image Texture"]
    tmp = tempfile.mkdtemp()

    def use_face(**face):
        img = coat_image("CubFace", s, P, mask, **face)
        img.pack()
        tex.image = img

    def out(n):
        return os.path.join(tex_dir, "care_kid_%s.png" % n)

    layout = {}
    # The body, sitting up, seen from the front: it sets the scale.
    set_pose(rig, rest, kid_sit(s))
    pts = frame(posed_points(body), FRONT)
    lo, hi = pts.min(0), pts.max(0)
    skull = frame(np.array([bone_point(rig, "neck2", J["head"])]), FRONT)[0]
    # The tail comes out from behind the right haunch.
    haunch = J["hips"] + Vector((s["girth"] * 0.7, 0, 0))
    tail_root = frame(np.array([bone_point(rig, "hips", haunch)]), FRONT)[0]
    # The head from the front, looking at you, where the neck carries it. Its own picture
    # has no eyes: the eyes laid over it do, open or closed.
    set_pose(rig, rest, Pose())
    head_pts = frame(posed_points(parts["head"]), FRONT)
    ears = skull[1] + head_pts[:, 1].max() - frame(np.array([J["head"]]), FRONT)[0][1]
    scale = KID_HEIGHT_PX / float(ears - lo[1])
    set_pose(rig, rest, kid_sit(s))
    use_face(eyes="open")
    size, body_c = render_part(scene, cam, body, FRONT, scale, out("body"), lo, hi)
    outline(out("body"))
    layout["body"] = {"size": size}
    set_pose(rig, rest, Pose())
    pts = head_pts
    size, head_c = render_part(scene, cam, parts["head"], FRONT, scale, out("head"), pts.min(0), pts.max(0))
    head_at = skull - frame(np.array([J["head"]]), FRONT)[0] + head_c
    layout["head"] = {"size": size, "position": px(head_at - body_c, scale)}
    eyes, _, mouth = face_points(s)
    # Blender's pixel rows run bottom up.
    to_image = lambda p: ((p[0] - head_c[0]) * scale + size[0] / 2, (p[1] - head_c[1]) * scale + size[1] / 2)
    eye_px = frame(np.array([eyes[0]]), FRONT)[0]  # the kid's left eye: right in the picture
    mouth_px = frame(np.array([mouth]), FRONT)[0]
    eye_size = [round(s["head_r"] * 0.8 * scale)] * 2
    mouth_size = [round(s["head_r"] * 1.1 * scale), round(s["head_r"] * 0.8 * scale)]
    use_face(eyes="none")
    render_part(scene, cam, parts["head"], FRONT, scale, out("head"), pts.min(0), pts.max(0))
    for face, picture, at, box in ((dict(eyes="open"), "eye", eye_px, eye_size),
                                   (dict(eyes="closed"), "eye_happy", eye_px, eye_size),
                                   (dict(eyes="none", mouth=True), "mouth", mouth_px, mouth_size)):
        use_face(**face)
        whole = os.path.join(tmp, picture + ".png")
        render_part(scene, cam, parts["head"], FRONT, scale, whole, pts.min(0), pts.max(0))
        crop(whole, out("head"), out(picture), to_image(at), box)
    outline(out("head"))
    layout["eye"] = {"size": eye_size, "position": px(eye_px - head_c, scale)}
    layout["mouth"] = {"size": mouth_size, "position": px(mouth_px - head_c, scale)}
    # The tail, straight up, seen from the side; its root is where the hips hold it.
    set_pose(rig, rest, kid_tail_up(s))
    pts = frame(posed_points(parts["tail"]), SIDE)
    size, tail_c = render_part(scene, cam, parts["tail"], SIDE, scale, out("tail"), pts.min(0), pts.max(0))
    outline(out("tail"))
    root = frame(np.array([bone_point(rig, "tail1", J["tail0"])]), SIDE)[0]
    layout["tail"] = {"size": size, "root": px(tail_root - body_c, scale), "picture": px(tail_c - root, scale)}
    doc = {"generator": GENERATOR, **layout}
    with open(os.path.join(tex_dir, "care_kid.json"), "w") as f:
        f.write(json.dumps(doc) + "\n")
    print("art: %s: the kid's pictures at %.0f pixels a metre" % (tex_dir, scale))


def px(v, scale):
    return [round(float(v[0]) * scale, 1), round(float(v[1]) * scale, 1)]


# --------------------------------------------------------------------------------------

def build(name, out_dir):
    s = SPECIES[name]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene["generator"] = GENERATOR
    scene["species"] = name
    J, bones = joints(s)
    body = make_body(name, s, J)
    bake_coat(name, s, body, out_dir)
    lods = [body]
    body.name = name + "_LOD0"
    for i, tris in enumerate(LOD_TRIS[1:], start=1):
        copy = body.copy()
        copy.data = body.data.copy()
        copy.name = "%s_LOD%d" % (name, i)
        bpy.context.collection.objects.link(copy)
        decimate(copy, tris)
        lods.append(copy)
    for o in lods:
        o.data.name = o.name
    rig = make_rig(name, bones)
    bind(rig, lods)
    make_clips(rig, s)
    path = os.path.join(out_dir, name + ".glb")
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_image_format="JPEG", export_texcoords=True,
        export_normals=True, export_colors=False, export_materials="EXPORT", export_extras=True,
        export_yup=True, export_apply=False, export_animations=True, export_frame_range=False,
        export_force_sampling=True, export_nla_strips=True, export_anim_single_armature=True,
        export_optimize_animation_size=True, export_def_bones=False, export_skins=True,
        export_all_influences=False, export_morph=False, export_lights=False, export_cameras=False)
    tris = [sum(len(p.vertices) - 2 for p in o.data.polygons) for o in lods]
    print("art: %s: %s triangles, %d joints, %d clips, %d bytes" % (
        path, "/".join(map(str, tris)), len(bones), len(clips_of(s)), os.path.getsize(path)))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        print("usage: blender --background --factory-startup --python tools/art/animals.py -- OUT_DIR [Species...]\n"
              "       blender --background --factory-startup --python tools/art/animals.py -- --care-kid TEXTURE_DIR")
        sys.exit(2)
    if argv[0] == "--care-kid" and len(argv) == 2:
        os.makedirs(argv[1], exist_ok=True)
        build_kid(argv[1])
        return
    build_all(argv[1:] or list(MODELS), SPECIES, "species", build, argv[0])


def build_all(names, known, what, build_one, out_dir):
    """build_one(name, out_dir) for each name, refusing any that `known` does not hold."""
    os.makedirs(out_dir, exist_ok=True)
    for n in names:
        if n not in known:
            print("art: unknown %s %s" % (what, n))
            sys.exit(2)
        build_one(n, out_dir)


def run(entry):
    """Runs entry() with a failure's traceback and exit status 1: Blender itself would exit 0."""
    try:
        entry()
    except Exception:
        import traceback
        traceback.print_exc()
        sys.exit(1)


if __name__ == "__main__":
    run(main)
