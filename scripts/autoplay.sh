#!/bin/sh
# The long bot runs: for each seed, a fresh data folder, the bot from the main menu through the
# quest chain and the first daily mission, headless at 30 frames a second. One line per seed:
# the bot's own summary, the wall time, and the saved progress that shows what it did.
#   scripts/autoplay.sh BUILD_DIR "1 2 3 4 5" [MAX_SECONDS]
set -u
build=${1:-build}
seeds=${2:-"1 2 3 4 5"}
max=${3:-14400}
failed=0
for seed in $seeds; do
    dir=$(mktemp -d "${TMPDIR:-/tmp}/wildkin-autoplay.XXXXXX")
    start=$(date +%s.%N)
    "$build/wildkin" --headless --autoplay --seed "$seed" --fps 30 --seconds "$max" --data-dir "$dir" \
        --log-level debug --dump-store "$dir/store.json" >"$dir/out.txt" 2>"$dir/err.txt"
    status=$?
    end=$(date +%s.%N)
    wall=$(awk "BEGIN { printf \"%.1f\", $end - $start }")
    summary=$(grep '^autoplay:' "$dir/out.txt")
    store=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); k=d.get("keys",d); print("CurrentQuest=%s coins=%s DM_Progress=%s Level=%s" % (k.get("CurrentQuest"), d.get("coins"), k.get("DM_Progress"), k.get("Level")))' "$dir/store.json" 2>/dev/null)
    # The chain shows the player most of the field guide's species and earns several achievements.
    guide=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); k=d.get("keys",d)
seen=sum(1 for n,v in k.items() if n.startswith("FieldGuide_") and n.endswith("_Seen") and v == 1)
got=sum(1 for n,v in k.items() if n.startswith("Achievement_") and v == 1)
print("species seen %d, achievements %d%s" % (seen, got, "" if seen >= 6 and got >= 5 else " (too few: at least 6 and 5)"))' "$dir/store.json" 2>/dev/null)
    echo "seed $seed: status $status, wall ${wall} s; $summary; $store; $guide; log $dir/wildkin.log"
    [ "$status" -eq 0 ] || failed=1
    case "$guide" in "" | *"too few"*) failed=1 ;; esac
done
exit $failed
