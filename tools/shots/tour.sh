#!/usr/bin/env bash
# Screenshots of the hunt, the animals' models, the family and territory, and the field guide,
# achievements and save slots, each from a fresh data folder whose progress is set first:
#   bash tools/shots/tour.sh OUT_DIR [GROUP ...]     groups: hunt models family guide (default all)
# The guide group is taken in English and German (LANGS="en de"); the world's weathers are in
# tools/shots/weather.sh. Each shot's name says what it shows; look at every one.
set -euo pipefail
out=${1:?an output folder}
shift
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(hunt models family guide)
root=$(cd "$(dirname "$0")/../.." && pwd)
game="$root/build/wildkin"
here="$root/tools/shots"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fresh LANGUAGE "('Key',value),..." : a new data folder (its path in $data) with that progress.
fresh() {
    data=$(mktemp -d -p "$work")
    echo "{\"language\": \"$1\", \"difficulty\": \"normal\"}" > "$data/settings.json"
    "$game" --headless --scene MainMenu --frames 2 --data-dir "$data" --log-level off
    sqlite3 "$data/slot1/progress.db" "insert into prefs(key,value) values('Tutorial',1),('Started',1),('PlayerName','Shadow'),$2
        on conflict(key) do update set value=excluded.value"
}

# shot NAME SCENE FRAMES [ARGUMENTS...] : a window run in $data, its last frame saved as NAME.png.
shot() {
    local name=$1 scene=$2 frames=$3
    shift 3
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene "$scene" --data-dir "$data" --frames "$frames" \
        --quality high --log-level off --screenshot "$out/$name.png" "$@" || true
    echo "$out/$name.png"
}

# The opening of a level of the chain: its cut scene skipped, its instructions read.
skip=(--click 10:UI/DialogPanel/Skip --click 25:UI/InstructionPanel/OK)

guide() {  # LANGUAGE
    local l=$1 g=GuideCanvas/FieldGuide/Window/Frame/Body/Guide
    # Level 5 reached, its achievement not yet unlocked: its banner shows as the level opens.
    fresh "$l" "('CurrentQuest',4),('Level',5)"
    shot "banner_$l" GamePlay 80 "${skip[@]}"
    fresh "$l" "('CurrentQuest',4),('Level',5),('FieldGuide_Leopard_Seen',1),('FieldGuide_Deer_Seen',1),
        ('FieldGuide_Deer_Hunted',3),('FieldGuide_Hare_Seen',1),('FieldGuide_Hare_Hunted',5),
        ('Achievement_FirstHunt',1),('Achievement_FirstQuest',1),('Achievement_Level5',1)"
    shot "guide_seen_deer_$l" MainMenu 45 --click 15:MainMenuRoot/MainPanel/FieldGuide --click 30:$g/Entry1
    shot "guide_silhouette_bear_$l" MainMenu 45 --click 15:MainMenuRoot/MainPanel/FieldGuide --click 30:$g/Entry6
    shot "guide_achievements_$l" MainMenu 40 --click 15:MainMenuRoot/MainPanel/Achievements
    shot "slots_$l" MainMenu 40 --click 15:MainMenuRoot/MainPanel/Slots
}

for g in "${groups[@]}"; do
    case $g in
        guide) for l in ${LANGS:-en de}; do guide "$l"; done ;;
        *) echo "unknown group $g" >&2; exit 2 ;;
    esac
done
