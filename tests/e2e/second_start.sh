#!/usr/bin/env bash
# A second start while the game runs: the player has turned to another program and starts the
# game again. No second game starts: the running game's start window comes to the front and
# gets the keyboard, the second start ends at once, and it neither counts nor writes anything
# (the settings file stays as the setup wrote it; the running game is ended from outside at the
# end, which writes nothing either).
# Usage: second_start.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

if e2e_outer "$@"; then
    # The play in the X server must have got to its end.
    [ -e "$work/played" ] || { echo "the run in the X server failed"; exit 1; }
    read -r starts seconds answers <<<"$(e2e_counters)"
    [ "$starts $seconds $answers" = "0 0 0" ] ||
        { echo "the settings file was written: $starts $seconds $answers"; exit 1; }
    [ "$(head -c 9 "$work/cfg/QuibGame.Ini")" != "GEKLAPPT!" ] || { echo "settings written"; exit 1; }
    echo "ok: one game, raised by the second start; settings untouched"
    exit 0
fi

title="Anti KXQ Adventure Game"
command -v xmessage >/dev/null || { echo "xmessage missing: skipped"; exit 77; }
# A window manager where there is one, as on a desktop: it stacks and activates the windows.
wm=
if [ -z "${QUIB_E2E_DISPLAY:-}" ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi
e2e_start
trap 'kill $pid $wm 2>/dev/null || true' EXIT
wait_for "$title"
first=$(xdotool search --onlyvisible --name "$title" | head -n 1)
sleep 4 # the choices appear with the third tick

# Another program on top, with the keyboard.
xmessage -geometry 1000x700+0+0 "ein anderes Programm" &
other=$!
trap 'kill $pid $other $wm 2>/dev/null || true' EXIT
wait_for "xmessage"
focus_window "xmessage"
[ "$(xdotool getwindowfocus)" != "$first" ] || { echo "the game kept the focus"; exit 1; }
shot second-1-before

start=$(date +%s%N)
"$game" 2>"$QUIB_WORK/second.err" &
second=$!
for _ in $(seq 1 100); do
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$second" 2>/dev/null; then
    kill "$second"; echo "the second start did not end"; exit 1
fi
wait "$second" || { echo "the second start failed: $(cat "$QUIB_WORK/second.err")"; exit 1; }
echo "the second start ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"
sleep 0.5
shot second-2-after

count=$(xdotool search --onlyvisible --name "$title" | wc -l)
[ "$count" = 1 ] || { echo "$count start windows"; exit 1; }
focused=$(xdotool getwindowfocus)
[ "$focused" = "$first" ] || { echo "focus on $focused, not on the game's window $first"; exit 1; }
if [ -n "$wm" ]; then
    active=$(xdotool getactivewindow)
    [ "$active" = "$first" ] || { echo "active window $active, not the game's $first"; exit 1; }
    # On top: the last of the window manager's stacking list.
    top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')
    [ "$((top))" = "$first" ] || { echo "window $top lies over the game's window $first"; exit 1; }
fi

# The running game still runs its start window; it is ended from outside, which writes nothing.
kill -0 "$pid" || { echo "the running game ended"; exit 1; }
kill "$other" "$pid" $wm 2>/dev/null || true
wait "$pid" 2>/dev/null || true
trap - EXIT
touch "$QUIB_WORK/played"
