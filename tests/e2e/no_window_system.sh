#!/usr/bin/env bash
# The game where no window system can start: instead of Qt's abort (exit 134) it ends with exit
# code 1, a German message on stderr that says what was tried, and the same as a desktop
# notification on the session bus (watched with dbus-monitor where dbus-run-session exists).
# A stray plugin copy that cannot be loaded does not stop it. Where the choice was Qt's own and the
# Wayland compositor is missing, the game falls back to X11.
# Usage: no_window_system.sh QUIBGAME
set -uo pipefail
game=$1
fail() { echo "FAIL: $*"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
unset QT_QPA_PLATFORM XDG_SESSION_TYPE DISPLAY
# The game's own runtime files (the one-game lock) go with the run.
mkdir -m 700 "$out/run"
export XDG_RUNTIME_DIR="$out/run"

# Neither a display nor a compositor; then a named choice that cannot start.
cases=(
    "WAYLAND_DISPLAY=$out/no-compositor|Weder über Wayland noch über X11|wayland: kein Wayland-Compositor"
    "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$out/no-compositor|QT_QPA_PLATFORM=wayland gewählte Anzeige lässt sich nicht nutzen|wayland: kein Wayland-Compositor"
    "QT_QPA_PLATFORM=xcb|QT_QPA_PLATFORM=xcb gewählte Anzeige lässt sich nicht nutzen|xcb: DISPLAY ist nicht gesetzt"
)
for c in "${cases[@]}"; do
    IFS='|' read -r vars first detail <<<"$c"
    env $vars "$game" >"$out/stdout" 2>"$out/stderr"
    rc=$?
    [ "$rc" = 1 ] || fail "$vars: exit code $rc, not 1"
    grep -q "QuibGame kann kein Fenster öffnen" "$out/stderr" || fail "$vars: no message"
    grep -q "$first" "$out/stderr" || fail "$vars: message without '$first'"
    grep -q "$detail" "$out/stderr" || fail "$vars: message without '$detail'"
    grep -q "no window system can be reached" "$out/stderr" || fail "$vars: no English line"
    echo "ok: $vars -> exit 1, '$first', '$detail'"
done

if command -v dbus-run-session >/dev/null && command -v dbus-monitor >/dev/null; then
    WAYLAND_DISPLAY="$out/no-compositor" dbus-run-session -- bash -c '
        dbus-monitor --session "interface=org.freedesktop.Notifications" >"$1/monitor" 2>/dev/null &
        m=$!
        for _ in $(seq 1 50); do [ -s "$1/monitor" ] && break; sleep 0.1; done
        "$2" 2>/dev/null
        sleep 0.5
        kill $m' _ "$out" "$game" 2>/dev/null
    grep -q "member=Notify" "$out/monitor" || fail "no desktop notification sent"
    grep -q "QuibGame kann kein Fenster öffnen" "$out/monitor" || fail "notification without the message"
    echo "ok: the desktop notification says the same"
else
    echo "no dbus-run-session: the notification is not checked"
fi

# The game in a fresh X server with the environment given: still running after 3 s, without the
# message.
expect_running() {
    local what=$1
    shift
    rm -f "$out/result"
    env "$@" XDG_CONFIG_HOME="$out" \
        xvfb-run -a bash -c '"$1" >"$2/stdout" 2>"$2/stderr" & p=$!; sleep 3
            if kill -0 $p 2>/dev/null; then kill $p; wait $p; echo running >"$2/result"; fi' \
        _ "$game" "$out"
    [ "$(cat "$out/result" 2>/dev/null)" = running ] || { cat "$out/stderr"; fail "$what"; }
    grep -q "kann kein Fenster" "$out/stderr" && fail "$what: message although it could start"
    echo "ok: $what"
}

if command -v xvfb-run >/dev/null; then
    # A stray copy of the plugin that cannot be loaded before Qt's own (another Qt's plugin
    # folder): Qt passes over it, and so does the check.
    mkdir "$out/plugins"
    echo "not a library" >"$out/plugins/libqxcb.so"
    expect_running "a stray plugin copy that cannot be loaded does not stop the game" \
        QT_QPA_PLATFORM=xcb QT_QPA_PLATFORM_PLUGIN_PATH="$out/plugins"
    # A Wayland session whose compositor is gone, with an X server at hand.
    expect_running "with the compositor gone the game runs on X11" \
        XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$out/no-compositor"
fi
