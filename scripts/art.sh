#!/usr/bin/env bash
# Builds the models (content/models/*.glb) with Blender, headless, from tools/art.
#   scripts/art.sh            regenerate content/models
#   scripts/art.sh --check    regenerate into a temporary folder and compare by structure
#   scripts/art.sh [--check] Leopard Deer ...   only these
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
species=("$@")
[ ${#species[@]} -gt 0 ] || species=($(python3 -c 'import ast,sys; t=ast.parse(open("tools/art/animals.py").read()); print(" ".join(k.value for n in t.body if isinstance(n, ast.Assign) and getattr(n.targets[0], "id", "") == "MODELS" for k in n.value.elts))'))
log=$(mktemp)
for s in "${species[@]}"; do
  if ! blender --background --factory-startup --python tools/art/animals.py -- "$out" "$s" >"$log" 2>&1; then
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
  [ $status -eq 0 ] && echo "art-check: the models match their generator" || echo "art-check: run make art"
  exit $status
fi
