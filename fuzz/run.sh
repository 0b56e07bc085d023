#!/usr/bin/env bash
# Runs every fuzz harness (or those named) from its seed corpus under the sanitizers.
#   FUZZ_RUNS=N       inputs per harness (default 1000000)
#   FUZZ_SECONDS=S    or at most this long per harness (default: no limit)
#   FUZZ_JOBS=J       harnesses at once (default 1)
# The corpus each harness grows is kept in BUILD/fuzz-corpus/NAME for the next run; a crash
# leaves its input in BUILD/fuzz-crashes/ and fails the run.
#
# usage: fuzz/run.sh BUILD [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(content script store terrain png image addoc model)
runs=${FUZZ_RUNS:-1000000}
seconds=${FUZZ_SECONDS:-0}
jobs=${FUZZ_JOBS:-1}
seeds=$build/fuzz-seeds
work=$build/fuzz-corpus
crashes=$build/fuzz-crashes
logs=$build/fuzz-logs
mkdir -p "$seeds" "$work" "$crashes" "$logs"

# Seeds: the content folder, the scripts beside this file, and small generated files.
rm -rf "$seeds" && mkdir -p "$seeds"/{content,script,store,terrain,png,image,addoc,model}
n=0
for f in $(find content tests -path '*content*' -name '*.json' | sort); do cp "$f" "$seeds/content/$n-$(basename "$f")"; n=$((n + 1)); done
cp fuzz/seeds/script/* "$seeds/script/"
find content -name '*.pgm' -size -256k -exec cp {} "$seeds/terrain/" \;
python3 fuzz/make_seeds.py "$seeds/terrain" "$seeds/png"
cp "$seeds"/png/* "$seeds/image/"
find content/ads -name '*.png' -size -64k -exec cp {} "$seeds/image/" \;
find content/ads -name '*.xml' -exec cp {} "$seeds/addoc/" \;
cp content/models/Hare.glb content/models/Deer.glb "$seeds/model/"
WILDKIN_FUZZ_STORE_SEEDS="$seeds/store" "$build/fuzz/fuzz_store"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
    local name=$1 extra=()
    case $name in
        content) extra=(-dict=fuzz/dict/json.dict -max_len=16384) ;;
        script) extra=(-dict=fuzz/dict/script.dict -max_len=4096) ;;
        store) extra=(-max_len=65536) ;;
        terrain) extra=(-max_len=40000) ;;
        png) extra=(-max_len=16384) ;;
        image) extra=(-max_len=65536) ;;
        addoc) extra=(-dict=fuzz/dict/xml.dict -max_len=16384) ;;
        model) extra=(-max_len=65536) ;;
    esac
    mkdir -p "$work/$name"
    local log=$logs/$name.log start
    start=$(date +%s.%N)
    if "$build/fuzz/fuzz_$name" -runs="$runs" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/$name-" "${extra[@]}" \
        "$work/$name" "$seeds/$name" >"$log" 2>&1; then
        local done secs
        done=$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
        secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
        awk -v n="$name" -v d="$done" -v s="$secs" \
            'BEGIN { printf "fuzz %s: %d inputs in %.1f s (%.0f a second), no crash\n", n, d, s, d / s }'
    else
        echo "fuzz $name: FAILED (log $log, input in $crashes/)"
        grep -m1 -A16 -E '^==[0-9]+==ERROR|runtime error|deadly signal|uncaught|terminate' "$log" || tail -30 "$log"
        return 1
    fi
}
export -f run_one
export build runs seconds work crashes logs seeds
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
