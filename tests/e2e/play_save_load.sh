#!/usr/bin/env bash
# A second run on a copy of the demo, as a player who saves makes it: a new game, two answers,
# F5 and a save under a typed name, F2 and Yes, F4 and a load of that game, play on to game over,
# the high-score window with a click on the new entry, the rating window (F9), the statistics
# window, the instructions (F1), then "Beenden" with Yes. Screenshots of every window of the
# run. Afterwards the save files hold one game under its name, the high-score table the player
# with the IQ of the loaded game, and the settings file the counted answers.
# Usage: play_save_load.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

if e2e_outer "$@"; then
    fail() { echo "$*"; exit 1; }
    d="$work/data"
    [ "$(stat -c %s "$d/QuibGame.Sav")" = 286 ] || fail "header file not 286 bytes"
    [ "$(stat -c %s "$d/Items.Sav")" = 4200 ] || fail "item file not 4200 bytes"
    [ "$(head -c 16 "$d/QuibGame.Sav")" = "Amt mit IQ zwei " ] || fail "wrong saved name"
    [ "$(head -c 11 -- <(tail -c +101 "$d/QuibGame.Sav"))" = "Speicherfan" ] ||
        fail "wrong player in the saved game"
    # IQ 2, level 1, question 2.
    [ "$(od -A n -t d2 -j 280 -N 6 "$d/QuibGame.Sav" | xargs)" = "2 1 2" ] ||
        fail "wrong IQ, level or question saved"
    # The inventory: IQ 2 from the small print, then the letter.
    [ "$(head -c 2 "$d/Items.Sav")" = "IQ" ] || fail "first item not saved"
    [ "$(head -c 9 -- <(tail -c +43 "$d/Items.Sav"))" = "Amtsbrief" ] || fail "letter not saved"
    [ "$(od -A n -t d2 -j 40 -N 2 "$d/Items.Sav" | xargs)" = 2 ] || fail "item count not saved"
    hs="$d/HighScr1.qib"
    [ "$(stat -c %s "$hs")" = 62 ] || fail "not one high-score entry"
    [ "$(head -c 11 "$hs")" = "Speicherfan" ] || fail "wrong high-score name"
    # IQ 2 came back with the load: the new game before it had IQ 0.
    [ "$(od -A n -t d2 -j 60 -N 2 "$hs" | xargs)" = 2 ] || fail "high-score entry not at IQ 2"
    [ "$(head -c 9 "$work/cfg/QuibGame.Ini")" = "GEKLAPPT!" ] || fail "settings not written back"
    read -r starts seconds answers <<<"$(e2e_counters)"
    [ "$starts" = 1 ] || fail "Starts $starts"
    [ "$seconds" -ge 10 ] || fail "Seconds $seconds"
    [ "$answers" = 6 ] || fail "expected 6 answers, counted $answers"
    echo "ok: one saved game 'Amt mit IQ zwei' (286 + 4200 bytes), high-score entry Speicherfan" \
         "with IQ 2, settings $starts $seconds $answers"
    exit 0
fi

# From the answer button: the last answer that is shown, then $1 steps up (with the arrow keys,
# which select), then answer.
answer_from_last() {
    xdotool key shift+Tab; sleep 0.2
    if [ "$1" = 0 ]; then xdotool key space; else
        for _ in $(seq 1 "$1"); do xdotool key Up; sleep 0.1; done
    fi
    sleep 0.2
    xdotool key alt+a; sleep 0.8
}

e2e_start
e2e_new_game "Speicherfan"
# Question 1 has the focus on its first answer: the second reads the small print (IQ + 2).
xdotool key Down; sleep 0.2
xdotool key alt+a; sleep 0.8
# Question 11, one answer: on to the office with the letter.
answer_from_last 0
shot 7-before-saving

# F5: the save window, the name typed into its box, Enter.
xdotool key F5
wait_for "^QuibGame $"
sleep 0.5
xdotool type --delay 20 "Amt mit IQ zwei"; sleep 0.3
shot 8-save-window
xdotool key Return; sleep 0.8
shot 9-saved
# Tab from the box to "Schliessen".
xdotool key Tab; sleep 0.3
xdotool key Return; sleep 0.8
wait_gone "^QuibGame $"

# F2 and Yes: a new game.
focus_window "DEMOVERSION"
xdotool key F2; sleep 0.8
xdotool key alt+j; sleep 0.8
shot 10-new-game

# F4: the load window; the saved game selected with the arrow key, loaded, closed.
xdotool key F4
wait_for "^QuibGame $"
sleep 0.5
xdotool key Down; sleep 0.3
shot 11-load-window
xdotool key alt+l; sleep 0.8
# After the load "Schliessen" has the focus.
xdotool key Return; sleep 0.8
wait_gone "^QuibGame $"
focus_window "DEMOVERSION"
shot 12-loaded
# The focus is back on the answer button. Two Tabs on to the view switch, the arrow key to the
# inventory, and back to the picture and the answer button.
xdotool key Tab Tab; sleep 0.2
xdotool key Down; sleep 0.5
shot 13-loaded-items
xdotool key Up; sleep 0.3
xdotool key shift+Tab shift+Tab; sleep 0.2

# On to game over: a waiting ticket, back to the corridor, knock at room 0815 (needs the
# ticket), give up.
answer_from_last 3
answer_from_last 0
answer_from_last 1
answer_from_last 0
shot 14-game-over

# A secondary window: opened by the keys in $2, looked at (with the keys in $4 first), shot as
# $3, closed with its OK button; then the keyboard goes back to the main window.
look_at() {
    local name=$1 open=$2 picture=$3 keys=${4:-}
    for k in $open; do xdotool key "$k"; sleep 0.3; done
    wait_for "$name"
    sleep 1.2 # the statistics window's timer ticks once more
    [ -z "$keys" ] || { xdotool key $keys; sleep 0.5; }
    shot "$picture"
    xdotool key alt+o; sleep 0.5
    wait_gone "$name"
    focus_window "DEMOVERSION"
}

# The high-score window: the first line is the header, the second the new entry.
look_at "^HighScore$" "alt+o h" 15-highscore "Down Down"
# F9: the rating of the current IQ.
look_at "Aktuelle Bewertung" F9 16-rating
# The statistics, counting on.
look_at "Statistik zum coolsten" "alt+o s" 17-statistics
# F1: the instructions.
look_at "Spielanleitung" F1 18-instructions

xdotool key alt+d; sleep 0.3
xdotool key b; sleep 0.8
xdotool key alt+j; sleep 0.8
xdotool key Return
e2e_wait_end
