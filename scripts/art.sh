#!/usr/bin/env bash
# Builds the models (content/models/*.glb: the animals, the trees and rocks) and the care screen's
# kid (content/textures/care_kid*, rendered from the cub) with Blender, headless, from tools/art.
#   scripts/art.sh            regenerate content/models and the kid
#   scripts/art.sh --check    regenerate into a temporary folder and compare by structure
#   scripts/art.sh [--check] Leopard Deer ... Pine ... CareKid   only these
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
out=content/models
if [ $check -eq 1 ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
# One Blender a model: its exporter keeps state between exports in one process.
# The names a script builds: its MODELS tuple or the keys of its PROPS table.
names() {
  python3 -c 'import ast,sys; t=ast.parse(open(sys.argv[1]).read()); v=[n.value for n in t.body if isinstance(n, ast.Assign) and getattr(n.targets[0], "id", "") == sys.argv[2]][0]; print(" ".join(k.value for k in (v.keys if isinstance(v, ast.Dict) else v.elts)))' "$@"
}
props=" $(names tools/art/props.py PROPS) "
species=("$@")
[ ${#species[@]} -gt 0 ] || species=($(names tools/art/animals.py MODELS) $props CareKid)
textures=content/textures
[ $check -eq 0 ] || textures=$out/textures
log=$(mktemp)
for s in "${species[@]}"; do
  script=tools/art/animals.py
  args=("$out" "$s")
  [ "$s" != CareKid ] || args=(--care-kid "$textures")
  [[ "$props" != *" $s "* ]] || script=tools/art/props.py
  if ! blender --background --factory-startup --python "$script" -- "${args[@]}" >"$log" 2>&1; then
    grep -E '^art|Error|Traceback|^  File' "$log" >&2 || tail -20 "$log" >&2
    rm -f "$log"
    echo "art: blender failed on $s" >&2
    exit 1
  fi
  grep -E '^art:' "$log" || true
done
# The field guide's pictures, from the committed models (tools/art/portraits.py); the check asks
# only that each is there at its size, since renders differ in their last bits.
pictures=0
if [ "$#" -eq 0 ]; then
  if [ $check -eq 1 ]; then
    if blender --background --factory-startup --python tools/art/portraits.py -- --check 2>"$log" | grep -E 'run make art'; then
      pictures=1
    fi
  elif ! blender --background --factory-startup --python tools/art/portraits.py >"$log" 2>&1; then
    grep -E 'Error|Traceback|^  File' "$log" >&2 || tail -20 "$log" >&2
    echo "art: blender failed on the field guide's pictures" >&2
    exit 1
  fi
fi
rm -f "$log"
if [ $check -eq 1 ]; then
  status=$pictures
  for f in "$out"/*.glb; do
    name=$(basename "$f")
    if [ ! -f "content/models/$name" ]; then echo "art-check: content/models/$name is missing"; status=1; continue; fi
    python3 tools/art/glb.py --compare "content/models/$name" "$f" || status=1
  done
  for f in "$out"/*.jpg; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    cmp -s "$f" "content/models/$name" || { echo "art-check: content/models/$name differs"; status=1; }
  done
  for f in "$textures"/*.png; do
    [ -e "$f" ] || continue
    python3 tools/art/pictures.py --compare "content/textures/$(basename "$f")" "$f" || status=1
  done
  for f in "$textures"/*.json; do
    [ -e "$f" ] || continue
    cmp -s "$f" "content/textures/$(basename "$f")" || { echo "art-check: content/textures/$(basename "$f") differs"; status=1; }
  done
  [ $status -eq 0 ] && echo "art-check: the models match their generator" || echo "art-check: run make art"
  exit $status
fi
