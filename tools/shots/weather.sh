#!/usr/bin/env bash
# Screenshots of the world in its seasons and weathers, in English and German:
#   bash tools/shots/weather.sh OUT_DIR            (WEATHER="snow rain" for some of them)
# The weather follows the run's seed and the slot's clock ("WorldDay", "WorldHour": the saved day
# counts only beside a saved hour; the shots start at 11:00): with three days a season,
# day 1 is summer, day 4 autumn, day 7 winter. Seed 1 rains on day 1, seed 2 snows on day 7,
# seed 4 is foggy on day 1 (the log's "Weather:" line says what a seed and a day bring).
set -euo pipefail
out=${1:?an output folder}
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
shot() {  # NAME SEED DAY LANGUAGE
    data=$(mktemp -d)
    echo "{\"language\": \"$4\"}" > "$data/settings.json"
    "$root/build/wildkin" --headless --scene MainMenu --frames 2 --data-dir "$data" --log-level off
    sqlite3 "$data/slot1/progress.db" "insert into prefs(key,value) values('Tutorial',1),('CurrentQuest',3),('Level',4),('WorldDay',$3),('WorldHour',11)
        on conflict(key) do update set value=excluded.value"
    xvfb-run -a -s "-screen 0 1280x720x24" "$root/build/wildkin" --scene GamePlay --data-dir "$data" --seed "$2" \
        --frames 150 --quality high --click 10:UI/DialogPanel/Skip --click 25:UI/InstructionPanel/OK \
        --screenshot "$out/$1_$4.png" --log-level off || true
    rm -rf "$data"
    echo "$out/$1_$4.png"
}
for lang in en de; do
    for what in ${WEATHER:-rain snow fog autumn}; do
        case $what in
            rain) shot rain 1 1 "$lang" ;;
            snow) shot snow 2 7 "$lang" ;;
            fog) shot fog 4 1 "$lang" ;;
            autumn) shot autumn 2 4 "$lang" ;;
        esac
    done
done
