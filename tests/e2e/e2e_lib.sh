# Shared by the end-to-end runs (sourced). Each run script is called twice: first outside any X
# server, where e2e_outer copies the demo into a fresh work folder, writes the settings file and
# calls the script again inside a fresh X server; then inside it, where the script plays.
# Usage in a run script:
#   . e2e_lib.sh
#   if e2e_outer "$@"; then <checks on disk in $work>; exit 0; fi
#   <the play, with e2e_start, key presses, shot, wait_for, e2e_wait_end>
# QUIB_E2E_DISPLAY=:N plays on that display (an X server with a window manager, to watch the
# windows framed) instead of a fresh one.

# Arguments of every run script: QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR.
game=$1 setup=$2 demo=$3 shots=$4

e2e_outer() {
    [ -z "${QUIB_E2E_INNER:-}" ] || return 1
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || {
        echo "Xvfb or xdotool missing: skipped"; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/cfg" "$shots"
    cp -r "$demo" "$work/data"
    XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null
    # The play's own failure fails the run; the checks on disk alone could pass without it.
    local played=0
    if [ -n "${QUIB_E2E_DISPLAY:-}" ]; then
        QUIB_E2E_INNER=1 QUIB_WORK="$work" XDG_CONFIG_HOME="$work/cfg" DISPLAY="$QUIB_E2E_DISPLAY" \
            "$0" "$@" || played=$?
    else
        QUIB_E2E_INNER=1 QUIB_WORK="$work" XDG_CONFIG_HOME="$work/cfg" \
            xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@" || played=$?
    fi
    if [ "$played" -ne 0 ]; then
        echo "the play in the X server failed (exit $played)"
        exit "$played"
    fi
    return 0
}

# The counters of the settings file: "starts seconds answers".
e2e_counters() {
    od -A n -t d4 -j 692 -N 12 "$work/cfg/QuibGame.Ini" | xargs
}

shot() { import -window root "$shots/e2e-$1.png" 2>/dev/null || true; }

wait_for() { # a window whose name matches $1
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "window '$1' did not appear"; return 1
}

wait_gone() { # no visible window whose name matches $1
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "window '$1' did not go"; return 1
}

# Gives the keyboard to the visible window whose name matches $1, as a click on it would; without
# a window manager nobody else does when a window of the game is hidden.
focus_window() {
    local id
    id=$(xdotool search --onlyvisible --name "$1" | head -n 1)
    [ -n "$id" ] || { echo "no window '$1' to focus"; return 1; }
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    sleep 0.3
}

# From the start window to the main window, by keyboard: the choice "new game", then NAME in the
# personal data. SHOT_START and SHOT_DATA, when given, name screenshots of the choices and of the
# filled-in personal data.
e2e_new_game() {
    local name=$1 shot_start=${2:-} shot_data=${3:-}
    wait_for "Anti KXQ Adventure Game"
    sleep 4 # the choices appear with the third tick of the start window's timer
    [ -z "$shot_start" ] || shot "$shot_start"
    xdotool key Tab Down space; sleep 0.3
    xdotool key alt+o; sleep 1
    xdotool type --delay 20 "$name"; sleep 0.3
    [ -z "$shot_data" ] || shot "$shot_data"
    xdotool key alt+o
    wait_for "DEMOVERSION"
    sleep 0.8
}

e2e_start() {
    "$game" &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
}

e2e_wait_end() {
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the game did not end after the goodbye message"; exit 1
    fi
    wait "$pid" || true
    trap - EXIT
}
