#!/usr/bin/env bash
# The game on a Wayland desktop: a tiling compositor (sway, headless) and the game on its own
# Wayland plugin, chosen by the game itself from XDG_SESSION_TYPE. A new game, two answers, F5
# and a save under a typed name, the high-score, statistics, rating, instructions and info
# windows, then "Beenden" with Yes. Keys come from wtype, screenshots from grim, and the
# compositor's tree (swaymsg -t get_tree) tells how each window is framed and placed: the
# fixed-size windows float at their size, the windows without title bar have no compositor
# border, and the secondary windows and message boxes float over the main window. Afterwards the
# save files hold the game. sway refuses to run as root: run as root, it runs as the user nobody,
# and the game connects to its socket by its absolute path.
# Usage: play_wayland.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
game=$(realpath "$1") setup=$(realpath "$2") demo=$(realpath "$3") shots=$(realpath -m "$4")

for tool in sway swaymsg wtype grim python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null && getent passwd nobody >/dev/null ||
        { echo "no setpriv or no user nobody to run sway: skipped"; exit 77; }
fi

fail() {
    echo "FAIL: $*"
    [ ! -f "$top/game.log" ] || { echo "--- the game's output:"; cat "$top/game.log"; }
    exit 1
}

top=$(mktemp -d)
chmod 755 "$top"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$top"
}
trap cleanup EXIT

# The compositor: its own runtime folder, no X server, no input devices, one 1024x768 output.
mkdir -m 700 "$top/sway-run" "$top/game-run"
cat >"$top/sway.conf" <<'EOF'
xwayland disable
output * resolution 1024x768
default_border normal 2
default_floating_border normal 2
EOF
chmod 644 "$top/sway.conf"
sway_env=(env -i PATH=/usr/bin:/bin HOME="$top" XDG_RUNTIME_DIR="$top/sway-run"
          WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
if [ "$(id -u)" = 0 ]; then
    chown nobody "$top/sway-run"
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        "${sway_env[@]}" sway -c "$top/sway.conf" >"$top/sway.log" 2>&1 &
else
    "${sway_env[@]}" sway -c "$top/sway.conf" >"$top/sway.log" 2>&1 &
fi
pids+=($!)
socket() { find "$top/sway-run" -maxdepth 1 -type s -name "$1" | head -n 1; }
for _ in $(seq 1 100); do
    [ -n "$(socket 'wayland-[0-9]*')" ] && [ -n "$(socket 'sway-ipc.*')" ] && break
    sleep 0.1
done
[ -n "$(socket 'wayland-[0-9]*')" ] || { cat "$top/sway.log"; fail "sway did not start"; }
WAYLAND_DISPLAY=$(socket 'wayland-[0-9]*')
export WAYLAND_DISPLAY
SWAYSOCK=$(socket 'sway-ipc.*')
export SWAYSOCK
unset DISPLAY

# The game's data, as the user who runs the game.
work="$top/work"
mkdir -p "$work/cfg" "$shots"
cp -r "$demo" "$work/data"
XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null

# One virtual keyboard held for the whole run: the compositor would drop the first key of every
# keyboard that wtype makes anew.
wtype -s 600000 &
pids+=($!)
sleep 0.5

key() { wtype "$@"; sleep 0.3; }
shot() { grim "$shots/wayland-$1.png" 2>/dev/null || true; }

# The compositor's view of one window, found by its title (a regular expression): floating or
# tiled, its border style, how many pixels the compositor adds around it, the window's own size,
# and where its frame is (x y width height).
tree() { swaymsg -t get_tree; }
window() {
    tree | python3 -c '
import json, re, sys
title = re.compile(sys.argv[1])
def walk(n, floating):
    for c in n.get("nodes", []):
        yield from walk(c, floating)
    for c in n.get("floating_nodes", []):
        yield from walk(c, True)
    if n.get("pid") and n.get("visible") is not None and title.search(n.get("name") or ""):
        yield n, floating
for n, floating in walk(json.load(sys.stdin), False):
    r, w = n["rect"], n["window_rect"]
    print("floating" if floating else "tiled", n["border"],
          r["width"] - w["width"] + r["height"] - w["height"] + n["deco_rect"]["height"],
          w["width"], w["height"], r["x"], r["y"], r["width"], r["height"])
    break
' "$1"
}
# Each look at the tree takes a while on a busy machine: the waits go by the clock.
wait_for() {
    local end=$((SECONDS + 15))
    while [ "$SECONDS" -lt "$end" ]; do
        [ -n "$(window "$1")" ] && return 0
        sleep 0.1
    done
    tree >"$top/tree.json"; fail "window '$1' did not appear"
}
wait_gone() {
    local end=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$end" ]; do
        [ -z "$(window "$1")" ] && return 0
        sleep 0.1
    done
    fail "window '$1' did not go"
}

# A window without title bar (and a fixed size given): floating, no compositor border, the
# window at its size.
expect_frameless() { # title size
    read -r kind border width w h _ <<<"$(window "$1")"
    [ "$kind" = floating ] || fail "'$1' is $kind, not floating"
    [ "$border" = none ] || [ "$border" = csd ] || fail "'$1' has a compositor border: $border"
    [ "$width" = 0 ] || fail "'$1' gets $width pixels of compositor border"
    [ -z "${2:-}" ] || [ "${w}x${h}" = "$2" ] || fail "'$1' is ${w}x${h}, not $2"
    echo "ok: '$1' floats without compositor border at ${w}x${h}"
}
# A window with title bar: floating, framed by the compositor, the window at its size when given.
expect_floating() { # title [size]
    read -r kind border _ w h _ <<<"$(window "$1")"
    [ "$kind" = floating ] || fail "'$1' is $kind, not floating"
    [ "$border" = normal ] || fail "'$1' has border '$border', not a title bar"
    [ -z "${2:-}" ] || [ "${w}x${h}" = "$2" ] || fail "'$1' is ${w}x${h}, not $2"
    echo "ok: '$1' floats with title bar at ${w}x${h}"
}
# A secondary window floats over the main window: its centre lies inside the main window.
expect_over_main() { # title
    read -r _ _ _ _ _ x y w h <<<"$(window "$1")"
    read -r _ _ _ _ _ mx my mw mh <<<"$(window "^DEMOVERSION")"
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    [ "$cx" -ge "$mx" ] && [ "$cx" -lt $((mx + mw)) ] && [ "$cy" -ge "$my" ] &&
        [ "$cy" -lt $((my + mh)) ] || fail "'$1' at $x,$y ${w}x${h} is not over the main window"
    echo "ok: '$1' floats over the main window"
}

# The game chooses Wayland itself from the session type.
(
    cd "$work"
    exec env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$top/game-run" \
        XDG_CONFIG_HOME="$work/cfg" "$game"
) >"$top/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")

# The start window: fixed size, title bar without buttons.
wait_for "Anti KXQ Adventure Game"
sleep 4 # the choices appear with the third tick of the start window's timer
shot 1-start
expect_floating "Anti KXQ Adventure Game" 507x318
key -k Tab
key -k Down
key -k space
key -M alt -k o -m alt
sleep 0.7

# The personal data window: no title bar, fixed size.
wait_for "^QuibGame$"
shot 2-personal-data
expect_frameless "^QuibGame$" 397x248
key "Speicherfan"
key -M alt -k o -m alt
wait_for "^DEMOVERSION"
sleep 1
shot 3-main
# The main window is sizable: sway tiles it. Floated (as a for_window rule would at its start),
# it takes its designed client area of 599 x 430 with the menu bar.
read -r kind _ _ mw mh _ <<<"$(window "^DEMOVERSION")"
[ "$kind" = tiled ] || fail "the sizable main window is $kind"
echo "ok: the main window is tiled at ${mw}x${mh}"
swaymsg '[title="^DEMOVERSION"] floating enable' >/dev/null
sleep 0.5
read -r kind _ _ mw mh _ <<<"$(window "^DEMOVERSION")"
[ "$kind" = floating ] && [ "$mw" = 599 ] && [ "$mh" -gt 430 ] && [ "$mh" -lt 480 ] ||
    fail "the floated main window is $kind at ${mw}x${mh}, not 599 x 430 with the menu bar"
echo "ok: floated, the main window has its designed size ${mw}x${mh}"
swaymsg '[title="^DEMOVERSION"] floating disable' >/dev/null
sleep 0.5

# Question 1 has the focus on its first answer: the second reads the small print (IQ + 2).
key -k Down
key -M alt -k a -m alt
sleep 0.5
# Question 11, one answer: the answer before the button, then the button.
key -M shift -k Tab -m shift
key -k space
key -M alt -k a -m alt
sleep 0.5

# F5: the save window over the main window, the name typed, Enter, "Schliessen".
key -k F5
wait_for "^QuibGame $"
sleep 0.5
key "Amt mit IQ zwei"
shot 4-save-window
expect_floating "^QuibGame $" 499x304
expect_over_main "^QuibGame $"
key -k Return
sleep 0.8
key -k Tab
key -k Return
wait_gone "^QuibGame $"
sleep 0.5

# The high-score and statistics windows from the menu, the rating (F9) and the instructions
# (F1), each closed with its OK button.
look_at() { # title picture size open-keys...
    local title=$1 picture=$2 size=$3
    shift 3
    key "$@"
    wait_for "$title"
    sleep 1
    shot "$picture"
    expect_floating "$title" "$size"
    expect_over_main "$title"
    key -M alt -k o -m alt
    wait_gone "$title"
    sleep 0.5
}
look_at "^HighScore$" 5-highscore 418x313 -M alt -k o -m alt -k h
look_at "^Statistik zum coolsten" 6-statistics 415x212 -M alt -k o -m alt -k s
look_at "^Aktuelle Bewertung$" 6-rating 401x178 -k F9
look_at "^Spielanleitung$" 6-instructions 539x394 -k F1

# The info window: no title bar, sizable, over the main window (last item of the help menu).
key -M alt -k h -m alt
key -k Up
key -k Return
wait_for "^QuibGame$"
sleep 0.5
shot 7-info
expect_frameless "^QuibGame$" 231x141
expect_over_main "^QuibGame$"
key -M alt -k o -m alt
wait_gone "^QuibGame$"
sleep 0.5

# "Beenden": the question over the main window, Yes, then the goodbye message's OK.
key -M alt -k d -m alt
key -k b
wait_for "^Adio$"
sleep 0.5
shot 8-quit-question
expect_over_main "^Adio$"
key -M alt -k j -m alt
wait_for "^QuibGame$"
sleep 0.5
shot 9-goodbye
expect_over_main "^QuibGame$"
key -k Return
for _ in $(seq 1 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after the goodbye message"
wait "$game_pid" || fail "the game ended with $?"

d="$work/data"
[ "$(stat -c %s "$d/QuibGame.Sav")" = 286 ] || fail "header file not 286 bytes"
[ "$(stat -c %s "$d/Items.Sav")" = 4200 ] || fail "item file not 4200 bytes"
[ "$(head -c 16 "$d/QuibGame.Sav")" = "Amt mit IQ zwei " ] || fail "wrong saved name"
[ "$(head -c 11 -- <(tail -c +101 "$d/QuibGame.Sav"))" = "Speicherfan" ] ||
    fail "wrong player in the saved game"
[ "$(od -A n -t d2 -j 280 -N 6 "$d/QuibGame.Sav" | xargs)" = "2 1 2" ] ||
    fail "wrong IQ, level or question saved"
[ "$(head -c 9 "$work/cfg/QuibGame.Ini")" = "GEKLAPPT!" ] || fail "settings not written back"
echo "ok: one saved game 'Amt mit IQ zwei' by Speicherfan at IQ 2, level 1, question 2"
