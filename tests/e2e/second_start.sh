#!/usr/bin/env bash
# A second start while the game runs: the player has turned to another program and starts the
# game again. No second game starts, and the second start neither counts nor writes anything
# (the settings file stays as the setup wrote it; the running game is ended from outside at the
# end, which writes nothing either). Played twice, as desktops differ:
# - with a session bus (dbus-run-session): the running game's start window comes to the front
#   and gets the keyboard, and the second start ends at once;
# - without one: the lock alone keeps the second game out, and the second start says in a
#   message box that the game runs already, and ends with its OK.
# Both times a game on another settings file is a game of its own.
# Usage: second_start.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail

# Each way in its own runtime folder, where the game keeps its lock, so that no bus of the
# machine ($XDG_RUNTIME_DIR/bus) is found without being asked for.
if [ -z "${QUIB_SECOND_START_BUS:-}" ]; then
    status=77
    run() { # BUS COMMAND...: the run's status, folded into the whole: a failure wins, then a pass
        local bus=$1 rc=0 runtime
        shift
        runtime=$(mktemp -d)
        QUIB_SECOND_START_BUS=$bus XDG_RUNTIME_DIR=$runtime "$@" || rc=$?
        rm -rf "$runtime"
        echo "-- $bus session bus: exit $rc"
        if [ "$rc" != 0 ] && [ "$rc" != 77 ]; then status=$rc
        elif [ "$rc" = 0 ] && [ "$status" = 77 ]; then status=0; fi
    }
    if command -v dbus-run-session >/dev/null; then
        run with dbus-run-session -- "$0" "$@"
    else
        echo "dbus-run-session missing: the run with a session bus is skipped"
    fi
    run without env -u DBUS_SESSION_BUS_ADDRESS "$0" "$@"
    exit "$status"
fi

. "$(dirname "$0")/e2e_lib.sh"

if e2e_outer "$@"; then
    # The play in the X server must have got to its end.
    [ -e "$work/played" ] || { echo "the run in the X server failed"; exit 1; }
    read -r starts seconds answers <<<"$(e2e_counters)"
    [ "$starts $seconds $answers" = "0 0 0" ] ||
        { echo "the settings file was written: $starts $seconds $answers"; exit 1; }
    [ "$(head -c 9 "$work/cfg/QuibGame.Ini")" != "GEKLAPPT!" ] || { echo "settings written"; exit 1; }
    echo "ok ($QUIB_SECOND_START_BUS session bus): one game per settings file, the second start ended; settings untouched"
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
shot "second-$QUIB_SECOND_START_BUS-bus-1-before"

start=$(date +%s%N)
"$game" 2>"$QUIB_WORK/second.err" &
second=$!
if [ "$QUIB_SECOND_START_BUS" = without ]; then
    # The second start's own message box, titled with the program's name.
    box=
    for _ in $(seq 1 100); do
        box=$(xdotool search --all --onlyvisible --pid "$second" --name '^QuibGame$' 2>/dev/null | head -n 1) || true
        [ -n "$box" ] && break
        kill -0 "$second" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "no message box of the second start: $(cat "$QUIB_WORK/second.err")"; exit 1; }
    sleep 0.5
    shot "second-without-bus-2-message"
    focus_window '^QuibGame$'
    xdotool key Return
fi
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
shot "second-$QUIB_SECOND_START_BUS-bus-3-after"

count=$(xdotool search --onlyvisible --name "$title" | wc -l)
[ "$count" = 1 ] || { echo "$count start windows"; exit 1; }
if [ "$QUIB_SECOND_START_BUS" = with ]; then
    focused=$(xdotool getwindowfocus)
    [ "$focused" = "$first" ] || { echo "focus on $focused, not on the game's window $first"; exit 1; }
    if [ -n "$wm" ]; then
        active=$(xdotool getactivewindow)
        [ "$active" = "$first" ] || { echo "active window $active, not the game's $first"; exit 1; }
        # On top: the last of the window manager's stacking list.
        top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')
        [ "$((top))" = "$first" ] || { echo "window $top lies over the game's window $first"; exit 1; }
    fi
fi

# A game on another settings file (the same data folder) is a game of its own; it is ended from
# outside before it writes anything.
mkdir -p "$QUIB_WORK/cfg2"
XDG_CONFIG_HOME="$QUIB_WORK/cfg2" "$setup" "$QUIB_WORK/data" >/dev/null
XDG_CONFIG_HOME="$QUIB_WORK/cfg2" "$game" 2>"$QUIB_WORK/other.err" &
another=$!
trap 'kill $pid $other $another $wm 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --name "$title" | wc -l)" = 2 ] && break
    kill -0 "$another" 2>/dev/null || break
    sleep 0.1
done
count=$(xdotool search --onlyvisible --name "$title" | wc -l)
[ "$count" = 2 ] || { echo "a game on another settings file did not start: $(cat "$QUIB_WORK/other.err")"; exit 1; }
if [ "$QUIB_SECOND_START_BUS" = with ] && command -v dbus-send >/dev/null; then
    # Each game owns a name of its own on the bus, which its second starts reach.
    names=0
    for _ in $(seq 1 50); do
        names=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                    org.freedesktop.DBus.ListNames | grep -c '"example\.quibgame\.QuibGame\.Game_') || true
        [ "$names" = 2 ] && break
        sleep 0.1
    done
    [ "$names" = 2 ] || { echo "$names bus names for two games on two settings files"; exit 1; }
fi
kill "$another"
wait "$another" 2>/dev/null || true

# The running game still runs its start window; it is ended from outside, which writes nothing.
kill -0 "$pid" || { echo "the running game ended"; exit 1; }
kill "$other" "$pid" $wm 2>/dev/null || true
wait "$pid" 2>/dev/null || true
trap - EXIT
touch "$QUIB_WORK/played"
