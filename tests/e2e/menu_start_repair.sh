#!/usr/bin/env bash
# The start from the desktop menu (quibgame-setup --play) after the player deleted the data
# folder that it had prepared: the folder is prepared again from the demo and the game starts,
# with the play counters kept. Then the settings name a folder of the player's own that is gone:
# a German message box names the folder and the ways out, and no game starts. The bare game keeps
# its own "nix Level!" message for that folder.
# Usage: menu_start_repair.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

if e2e_outer "$@"; then
    # The play in the X server must have got to its end.
    [ -e "$work/played" ] || { echo "the run in the X server failed"; exit 1; }
    echo "ok: the deleted data folder was prepared again, another missing folder was named"
    exit 0
fi

fail() { echo "$*"; exit 1; }
title="Anti KXQ Adventure Game"
# A player's own home: the menu start prepares ~/.local/share/QuibGame.
export HOME="$QUIB_WORK/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
ini="$QUIB_WORK/cfg/QuibGame.Ini"
rm -f "$ini"
own="$HOME/.local/share/QuibGame"

menu_start() { # the menu entry's command; the game replaces it
    "$setup" --play 2>"$QUIB_WORK/setup.err" &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
}
end_game() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    trap - EXIT
}

menu_start
wait_for "$title"
end_game
[ -s "$own/Level000.qib" ] || fail "first start: no data folder prepared"
# Counters as after some play, and the data folder deleted.
printf '\x07\x00\x00\x00' | dd of="$ini" bs=1 seek=692 conv=notrunc status=none
settings=$(md5sum <"$ini")
rm -rf "$own"

menu_start
wait_for "$title" || { shot menu-0-repair-failed; fail "no start window: $(cat "$QUIB_WORK/setup.err")"; }
shot menu-1-repaired-start
xdotool search --onlyvisible --name "nix Level" >/dev/null 2>&1 && fail "nix Level! shown"
end_game
[ -s "$own/Level000.qib" ] || fail "the data folder was not prepared again"
[ "$(md5sum <"$ini")" = "$settings" ] || fail "the settings file changed"

# Settings naming another folder, which is then gone.
mkdir -p "$QUIB_WORK/Meine Spiele"
cp -r "$demo/." "$QUIB_WORK/Meine Spiele/"
"$setup" "$QUIB_WORK/Meine Spiele" --force >/dev/null
rm -rf "$QUIB_WORK/Meine Spiele"
settings=$(md5sum <"$ini")
"$setup" --play 2>"$QUIB_WORK/setup.err" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wait_for "^QuibGame$"
sleep 0.5
shot menu-2-missing-folder-message
grep -q "Meine Spiele" "$QUIB_WORK/setup.err" || fail "the folder is not named"
xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && fail "a game started"
focus_window "^QuibGame$"
xdotool key Return
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the message did not end the menu start"
rc=0; wait "$pid" || rc=$?
trap - EXIT
[ "$rc" = 1 ] || fail "menu start ended with $rc"
[ "$(md5sum <"$ini")" = "$settings" ] || fail "the settings file changed"
[ ! -e "$QUIB_WORK/Meine Spiele" ] || fail "the missing folder was created"

# The bare game keeps its own message for it.
e2e_start
wait_for "nix Level!"
shot menu-3-bare-game-nix-level
focus_window "nix Level!"
xdotool key Return
e2e_wait_end
echo "menu start repaired the deleted folder; another missing folder was named"
touch "$QUIB_WORK/played"
