#!/usr/bin/env python3
"""Reads .glb models: `glb.py FILE` prints what a model holds; `glb.py --compare A B`
compares two builds of a model by structure (nodes, skins, meshes, clips, the counts and
bounds of every accessor, sampled values within a tolerance), since Blender writes the
binary buffers differently from run to run. Exit status 1 when they differ."""
import json
import struct
import sys

COMPONENTS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2:
        raise ValueError("%s: not a glTF 2.0 binary" % path)
    off, doc, binary = 12, None, b""
    while off + 8 <= len(data):
        size, kind = struct.unpack_from("<II", data, off)
        chunk = data[off + 8:off + 8 + size]
        if kind == 0x4E4F534A:
            doc = json.loads(chunk)
        elif kind == 0x004E4942:
            binary = chunk
        off += 8 + size
    return doc, binary


def accessor(doc, binary, i):
    a = doc["accessors"][i]
    view = doc["bufferViews"][a["bufferView"]]
    fmt, size = COMPONENTS[a["componentType"]]
    n = WIDTH[a["type"]]
    stride = view.get("byteStride", size * n)
    base = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    out = []
    for k in range(a["count"]):
        out.append(struct.unpack_from("<%d%s" % (n, fmt), binary, base + k * stride))
    return out


def summary(path):
    doc, binary = load(path)
    s = {"generator": doc.get("asset", {}).get("generator"),
         "extras": doc.get("scenes", [{}])[0].get("extras", {}),
         "nodes": [n.get("name") for n in doc.get("nodes", [])],
         "joints": [len(sk["joints"]) for sk in doc.get("skins", [])],
         "meshes": {}, "clips": {}, "bytes": len(binary)}
    for m in doc.get("meshes", []):
        tris = 0
        for p in m["primitives"]:
            tris += doc["accessors"][p["indices"]]["count"] // 3
        s["meshes"][m["name"]] = tris
    for a in doc.get("animations", []):
        length = 0.0
        for smp in a["samplers"]:
            length = max(length, doc["accessors"][smp["input"]].get("max", [0])[0])
        s["clips"][a["name"]] = round(length, 3)
    return s


def compare(a_path, b_path, tol=1e-3):
    a, abin = load(a_path)
    b, bbin = load(b_path)
    problems = []
    for key in ("nodes", "skins", "meshes", "animations", "materials"):
        sa = json.dumps(strip(a.get(key)), sort_keys=True)
        sb = json.dumps(strip(b.get(key)), sort_keys=True)
        if sa != sb:
            problems.append("%s differ" % key)
    if len(a.get("accessors", [])) != len(b.get("accessors", [])):
        problems.append("accessor counts differ")
    else:
        for i, (x, y) in enumerate(zip(a["accessors"], b["accessors"])):
            if (x["count"], x["type"], x["componentType"]) != (y["count"], y["type"], y["componentType"]):
                problems.append("accessor %d: layout differs" % i)
                continue
            vx, vy = accessor(a, abin, i), accessor(b, bbin, i)
            worst = max((abs(p - q) for u, v in zip(vx, vy) for p, q in zip(u, v)), default=0.0)
            # Bone weights and quaternions may flip in the last bits; positions are metres.
            if worst > tol and x["componentType"] == 5126:
                problems.append("accessor %d: values differ by %g" % (i, worst))
            elif worst > 0 and x["componentType"] != 5126:
                problems.append("accessor %d: integer values differ" % i)
    return problems


def strip(v):
    """The JSON without what only says where bytes sit in the buffer."""
    if isinstance(v, dict):
        return {k: strip(x) for k, x in v.items() if k not in ("bufferView", "byteOffset", "byteLength")}
    if isinstance(v, list):
        return [strip(x) for x in v]
    return v


def main(argv):
    if len(argv) == 3 and argv[0] == "--compare":
        problems = compare(argv[1], argv[2])
        for p in problems:
            print("%s: %s" % (argv[2], p))
        return 1 if problems else 0
    for path in argv:
        print(path, json.dumps(summary(path), indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
