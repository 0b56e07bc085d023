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

# The bot plays (--autoplay, an attract mode in the window); a recording's fixed frame time
# makes a frame the same moment as in a headless run, so a frame can be found headless first:
#   wildkin --headless --scene GamePlay --data-dir D --autoplay --frames N --trace StatusC@Player.health
bot() {  # NAME FRAMES QUEST
    fresh en "('CurrentQuest',$3),('Level',$(($3 + 1)))"
    shot "$1" GamePlay "$2" --autoplay
}

hunt() {
    # The first quest's valley: the bot stalks a grazing deer (frames 290-590), then charges.
    bot hunt_stalk 560 0
    # The Sandbox's herd flees together from the running leopard (its clan and pet run along).
    data=$(mktemp -d -p "$work")
    for f in 60 90; do shot "hunt_herd_flees_$f" Sandbox "$f" --input "$here/herd.txt"; done
    # The bear's quest: by frame 1000 the bear has struck the player down to about half.
    bot hunt_bear_fight 1000 11
}

models() {
    # The leopard from the follow camera: walking out and trotting (the bot's first quest),
    # running (Shift held) and swimming in the Sandbox's lake, eating its kill there.
    bot leopard_walk 400 0
    bot leopard_swim 1300 0
    data=$(mktemp -d -p "$work")
    shot leopard_run Sandbox 100 --input "$here/run.txt"
    shot leopard_swim_sandbox Sandbox 300 --input "$here/run.txt"
    shot leopard_eat Sandbox 530 --input "$here/hunt_and_eat.txt"
    # Each species close up, in a copy of the content with a scene of its own.
    cp -r "$root/content" "$work/content"
    for s in Leopard:4 Cub:2.5 Deer:4.5 Hare:2.5 Boar:3.5 Zebra:5 Wolf:4 Fox:3 Bear:5.5 Tiger:5 Cougar:4; do
        python3 "$root/tools/make_model_gallery.py" --out "$work/content/scenes/tests/CloseUp.json" \
            --species "${s%%:*}" --distance "${s##*:}" --yaw -70
        shot "closeup_${s%%:*}" tests/CloseUp 40 --content "$work/content"
    done
    # The kid on the care screen, a bone on its way to its mouth.
    fresh en "('CurrentQuest',5),('Level',10),('MaxExp',1000)"
    shot care_cub tests/CareFixture 160 --input "$here/care_drag.txt"
    # The west forest, at the start of its quest.
    fresh en "('CurrentQuest',6),('Level',7)"
    shot forest GamePlay 90 "${skip[@]}"
}

family() {
    # The den at dusk: the care quests' levels open beside it. At the first the cub is newborn
    # and the mate not found yet; at the second the mate has joined and the cub is young; the
    # legendary bear's level (after the second) has the cub grown, following the player.
    fresh en "('CurrentQuest',5),('Level',6),('WorldHour',19.2),('Achievement_Level5',1)"
    shot den_dusk_cub_newborn GamePlay 90 "${skip[@]}"
    fresh en "('CurrentQuest',15),('Level',16),('WorldHour',19.2),('MateName','Ember'),('Achievement_Level5',1)"
    shot den_dusk_mate_cub_young GamePlay 90 "${skip[@]}"
    fresh en "('CurrentQuest',16),('Level',17),('WorldHour',10),('MateName','Ember'),('Achievement_Level5',1)"
    shot cub_grown GamePlay 90 "${skip[@]}"
    # The rival leopards on patrol in their ground, and their challenge as the player runs in.
    for f in 700 820; do
        fresh en "('CurrentQuest',13),('Level',14),('MateName','Ember'),('Achievement_Level5',1)"
        shot "rivals_patrol_$f" GamePlay "$f" --input "$here/rivals.txt"
    done
    # The full map, zoomed out (Q), with the territories: the den's and the two rival groups'.
    printf '1.5 key M down\n1.6 key M up\n1.8 key Q down\n3.5 key Q up\n' > "$work/map.txt"
    fresh en "('CurrentQuest',15),('Level',16),('MateName','Ember'),('Achievement_Level5',1)"
    shot map_territories GamePlay 240 "${skip[@]}" --input "$work/map.txt"
}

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
        hunt | models | family) "$g" ;;
        guide) for l in ${LANGS:-en de}; do guide "$l"; done ;;
        *) echo "unknown group $g" >&2; exit 2 ;;
    esac
done
