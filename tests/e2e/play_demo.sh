#!/usr/bin/env bash
# Starts the game on a copy of the demo in a fresh X server and plays it by keyboard: the start
# choice "new game", a name, the answer that ends the first level's game, then "Beenden" with
# Yes. Afterwards the high-score table holds the player and the settings file the counted run.
# Usage: play_demo.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

if e2e_outer "$@"; then
    # What the run left behind.
    ini="$work/cfg/QuibGame.Ini"
    status=$(head -c 9 "$ini")
    counters=$(e2e_counters)
    [ "$status" = "GEKLAPPT!" ] || { echo "settings not written back: '$status'"; exit 1; }
    [ "$counters" != "${counters#1 }" ] || { echo "Starts not counted: $counters"; exit 1; }
    answers=${counters##* }
    [ "$answers" = 1 ] || { echo "expected 1 answer, counters: $counters"; exit 1; }
    hs="$work/data/HighScr1.qib"
    [ -f "$hs" ] && [ "$(stat -c %s "$hs")" = 62 ] || { echo "no high-score entry"; exit 1; }
    [ "$(head -c 11 "$hs")" = "Testspieler" ] || { echo "wrong high-score name"; exit 1; }
    echo "ok: settings $counters (starts seconds answers), high-score entry for Testspieler"
    exit 0
fi

e2e_start
e2e_new_game "Testspieler" 1-start 2-personal-data
shot 3-main
# The first answer has the focus: two steps down to the third, select it, answer.
xdotool key Down Down space; sleep 0.3
xdotool key alt+a; sleep 1
shot 4-game-over-page
xdotool key alt+d; sleep 0.3
xdotool key b; sleep 0.8
shot 5-quit-question
xdotool key alt+j; sleep 0.8
shot 6-goodbye
xdotool key Return
e2e_wait_end
