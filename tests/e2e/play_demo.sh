#!/usr/bin/env bash
# Starts the game on a copy of the demo in a fresh X server and plays it by keyboard: the start
# choice "new game", a name, the answer that ends the first level's game, then "Beenden" with
# Yes. Afterwards the high-score table holds the player and the settings file the counted run.
# Usage: play_demo.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
game=$1 setup=$2 demo=$3 shots=$4

if [ -z "${QUIB_E2E_INNER:-}" ]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || {
        echo "Xvfb or xdotool missing: skipped"; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/cfg" "$shots"
    cp -r "$demo" "$work/data"
    XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null
    QUIB_E2E_INNER=1 QUIB_WORK="$work" XDG_CONFIG_HOME="$work/cfg" \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    # What the run left behind.
    ini="$work/cfg/QuibGame.Ini"
    status=$(head -c 9 "$ini")
    counters=$(od -A n -t d4 -j 692 -N 12 "$ini" | xargs)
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

shot() { import -window root "$shots/e2e-$1.png" 2>/dev/null || true; }
wait_for() { # a window whose name matches $1
    for _ in $(seq 1 100); do
        xdotool search --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "window '$1' did not appear"; return 1
}

"$game" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wait_for "Anti KXQ Adventure Game"
sleep 4 # the choices appear with the third tick of the start window's timer
shot 1-start
xdotool key Tab Down space; sleep 0.3
xdotool key alt+o; sleep 1
xdotool type --delay 20 "Testspieler"; sleep 0.3
shot 2-personal-data
xdotool key alt+o
wait_for "DEMOVERSION"
sleep 0.8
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
for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    echo "the game did not end after the goodbye message"; exit 1
fi
wait $pid || true
trap - EXIT
