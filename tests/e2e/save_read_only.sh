#!/usr/bin/env bash
# A player saves into a data folder that they may only read: the save window's file-error box
# appears (its reason in German: no write permission), the game goes on, the save files stay as
# they were and the settings are written back at the end. Root ignores permissions, so as root
# the game runs as the user nobody; where that is impossible the run is skipped.
# Usage: save_read_only.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

if [ -z "${QUIB_E2E_INNER:-}" ]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || {
        echo "Xvfb or xdotool missing: skipped"; exit 77; }
    fail() { echo "$*"; exit 1; }
    work=$(mktemp -d)
    trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
    mkdir -p "$work/cfg" "$work/shots" "$shots"
    cp -r "$demo" "$work/data"
    XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null
    # Empty save files: a save appends to them, which needs the right to write them.
    : >"$work/data/QuibGame.Sav"
    : >"$work/data/Items.Sav"
    chmod -R a-w "$work/data"
    chmod 755 "$work"
    as_player=()
    if [ "$(id -u)" = 0 ]; then
        id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null || {
            echo "no user nobody or no setpriv: skipped"; exit 77; }
        chown -R nobody "$work/cfg" "$work/shots"
        as_player=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
        "${as_player[@]}" true 2>/dev/null || { echo "cannot run as nobody: skipped"; exit 77; }
    fi
    "${as_player[@]}" env QUIB_E2E_INNER=1 QUIB_WORK="$work" XDG_CONFIG_HOME="$work/cfg" \
        HOME="$work/cfg" xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$game" "$setup" "$demo" \
        "$work/shots"
    cp "$work"/shots/*.png "$shots"/ 2>/dev/null || true
    [ -f "$work/shots/e2e-ro-2-file-error.png" ] || fail "no screenshot of the file-error box"
    [ "$(stat -c %s "$work/data/QuibGame.Sav")" = 0 ] || fail "the header file changed"
    [ "$(stat -c %s "$work/data/Items.Sav")" = 0 ] || fail "the item file changed"
    [ -z "$(find "$work/data" -maxdepth 1 -name '.*.??????' -o -maxdepth 1 -name '*.tmp')" ] ||
        fail "a temporary file was left in the data folder"
    [ "$(head -c 9 "$work/cfg/QuibGame.Ini")" = "GEKLAPPT!" ] || fail "settings not written back"
    echo "ok: the save was refused with the file-error box, the save files are unchanged"
    exit 0
fi

e2e_start
e2e_new_game "Nurleser"

# F5: the save window, a name, Enter: the file-error box.
xdotool key F5
wait_for "^QuibGame $"
sleep 0.5
xdotool type --delay 20 "Schreibgeschuetzt"; sleep 0.3
shot ro-1-save-window
xdotool key Return
wait_for "QuibGame - Dateifehler"
sleep 0.5
shot ro-2-file-error
xdotool key Return; sleep 0.5
wait_gone "QuibGame - Dateifehler"
# The game goes on: "Schliessen", then "Beenden" with Yes.
focus_window "^QuibGame $"
xdotool key Tab; sleep 0.3
xdotool key Return; sleep 0.8
wait_gone "^QuibGame $"
focus_window "DEMOVERSION"
xdotool key alt+d; sleep 0.3
xdotool key b; sleep 0.8
xdotool key alt+j; sleep 0.8
xdotool key Return
e2e_wait_end
