#!/usr/bin/env bash
# Screenshots of the world level at the start of a quest, a few frames into play:
#   bash tools/shots/world_places.sh OUT_DIR [QUEST ...]
# Without quests: the valley (0), the den (3), the race to the ford (4), the west forest (6),
# across the river (7), the spring lake below the cliffs (9) and the east lake (13).
# Each quest opens at the level after its index; a cut scene before it is skipped.
set -euo pipefail
out=${1:?an output folder}
shift
quests=("$@")
[ ${#quests[@]} -gt 0 ] || quests=(0 3 4 6 7 9 13)
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
for q in "${quests[@]}"; do
    data=$(mktemp -d)
    "$root/build/wildkin" --headless --scene MainMenu --frames 2 --data-dir "$data" --log-level off
    sqlite3 "$data/slot1/progress.db" "insert into prefs(key,value) values('Tutorial',1),('CurrentQuest',$q),('Level',$((q + 1)))
        on conflict(key) do update set value=excluded.value"
    xvfb-run -a -s "-screen 0 1280x720x24" "$root/build/wildkin" --scene GamePlay --data-dir "$data" --frames 90 \
        --click 10:UI/DialogPanel/Skip --click 25:UI/InstructionPanel/OK --screenshot "$out/quest$q.png" --log-level off || true
    rm -rf "$data"
    echo "$out/quest$q.png"
done
