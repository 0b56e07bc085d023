#!/usr/bin/env python3
"""Three-way merge of our JSON content (scenes, prefabs, term lists) by structure, not by line.

    python3 tools/json_merge.py BASE OURS THEIRS [-o OUT]
    python3 tools/json_merge.py --git PATH...     # resolve conflicted files in a git merge

Objects are matched by "name" inside object lists, components by "type" (and their place among
components of that type), dictionaries by key. A value changed on one side only takes that side;
changed on both sides differently keeps ours and is reported. Term files keep their terms sorted.
Exit status 1 when a real clash was found (the output is still written, with ours in the clash).
"""
import json
import subprocess
import sys

clashes = []


def key_of(item, seen):
    if isinstance(item, dict):
        if "name" in item and isinstance(item["name"], str):
            k = ("name", item["name"])
        elif "type" in item and isinstance(item["type"], str):
            k = ("type", item["type"])
        else:
            k = ("unnamed", "")  # matched by its place among the unnamed ones
        n = seen.get(k, 0)
        seen[k] = n + 1
        return k + (n,)
    return None


def keyed(lst):
    seen, out = {}, []
    for item in lst:
        k = key_of(item, seen)
        if k is None:
            return None
        out.append((k, item))
    return out


def merge(base, ours, theirs, path):
    if ours == theirs:
        return ours
    if base == ours:
        return theirs
    if base == theirs:
        return ours
    if isinstance(ours, dict) and isinstance(theirs, dict):
        b = base if isinstance(base, dict) else {}
        out = {}
        for k in list(ours.keys()) + [k for k in theirs.keys() if k not in ours]:
            in_o, in_t, in_b = k in ours, k in theirs, k in b
            if in_o and in_t:
                out[k] = merge(b.get(k), ours[k], theirs[k], path + "/" + str(k))
            elif in_o:
                if in_b and b[k] == ours[k]:
                    continue  # they removed it
                if in_b:
                    clashes.append(path + "/" + str(k) + ": changed by us, removed by them (kept)")
                out[k] = ours[k]
            else:
                if in_b and b[k] == theirs[k]:
                    continue  # we removed it
                if in_b:
                    clashes.append(path + "/" + str(k) + ": removed by us, changed by them (dropped)")
                    continue
                out[k] = theirs[k]
        return out
    if isinstance(ours, list) and isinstance(theirs, list):
        ko, kt = keyed(ours), keyed(theirs)
        kb = keyed(base) if isinstance(base, list) else []
        if ko is not None and kt is not None and kb is not None:
            bd, od, td = dict(kb), dict(ko), dict(kt)
            order = [k for k, _ in ko]
            # Their new items go after the item they follow on their side.
            for i, (k, _) in enumerate(kt):
                if k in od or k in bd:
                    continue
                prev = next((kt[j][0] for j in range(i - 1, -1, -1) if kt[j][0] in order), None)
                order.insert(order.index(prev) + 1 if prev is not None else 0, k)
            out = []
            for k in order:
                in_o, in_t, in_b = k in od, k in td, k in bd
                label = path + "/" + str(k[1])
                if in_o and in_t:
                    out.append(merge(bd.get(k), od[k], td[k], label))
                elif in_o:
                    if in_b and bd[k] == od[k]:
                        continue
                    if in_b:
                        clashes.append(label + ": changed by us, removed by them (kept)")
                    out.append(od[k])
                elif in_t:
                    if in_b and bd[k] == td[k]:
                        continue
                    if in_b:
                        clashes.append(label + ": removed by us, changed by them (dropped)")
                        continue
                    out.append(td[k])
            return out
    clashes.append(path + ": changed on both sides (ours kept)")
    return ours


def sort_terms(doc):
    if isinstance(doc, dict) and isinstance(doc.get("terms"), dict):
        doc["terms"] = dict(sorted(doc["terms"].items(), key=lambda kv: kv[0].lower()))
    return doc


def merge_texts(base, ours, theirs):
    b = json.loads(base) if base.strip() else None
    return sort_terms(merge(b, json.loads(ours), json.loads(theirs), ""))


def indent_of(text):
    for line in text.splitlines()[1:]:
        stripped = line.lstrip(" ")
        if stripped:
            return len(line) - len(stripped)
    return 1


def git_stage(n, path):
    r = subprocess.run(["git", "show", ":%d:%s" % (n, path)], capture_output=True, text=True)
    return r.stdout if r.returncode == 0 else ""


def main(argv):
    if argv and argv[0] == "--git":
        bad = False
        for path in argv[1:]:
            base, ours, theirs = git_stage(1, path), git_stage(2, path), git_stage(3, path)
            del clashes[:]
            doc = merge_texts(base, ours, theirs)
            with open(path, "w") as f:
                f.write(json.dumps(doc, indent=indent_of(ours), ensure_ascii=False) + "\n")
            for c in clashes:
                print("%s: %s" % (path, c))
            bad = bad or bool(clashes)
        return 1 if bad else 0
    out = None
    if "-o" in argv:
        i = argv.index("-o")
        out = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    texts = [open(p).read() for p in argv[:3]]
    doc = merge_texts(*texts)
    text = json.dumps(doc, indent=indent_of(texts[1]), ensure_ascii=False) + "\n"
    if out:
        open(out, "w").write(text)
    else:
        sys.stdout.write(text)
    for c in clashes:
        print(c, file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
