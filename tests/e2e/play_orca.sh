#!/usr/bin/env bash
# A blind player's game with a real screen reader (Orca): a D-Bus session with the accessibility
# bus and its registry, Xvfb with Openbox, the screen reader writing what it speaks into its
# debug file (no speech server and no audio needed: it logs each utterance before it would hand
# it on), and orca_play.py pressing real keys and checking the file after each step. The
# transcript of what was spoken goes next to the screenshots. Skipped (exit 77) where the tools
# are missing.
# Usage: play_orca.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
game=$1 setup=$2 demo=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
python=/usr/bin/python3

# Where the tests install their packages themselves (scripts/test), a missing tool is a failure.
missing() {
    if [ -n "${QUIB_ORCA_E2E_REQUIRED:-}" ]; then echo "$1 missing"; exit 1; fi
    echo "$1 missing: skipped"; exit 77
}

if [ -z "${QUIB_ORCA_INNER:-}" ]; then
    for tool in xvfb-run dbus-run-session openbox xdotool import "$launcher" "$registry" \
                "$python" /usr/bin/orca; do
        command -v "$tool" >/dev/null || missing "$tool"
    done
    "$python" -c 'import pyatspi' 2>/dev/null || missing python3-pyatspi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/cfg" "$work/orca" "$shots"
    mkdir -m 700 "$work/run"
    cp -r "$demo" "$work/data"
    XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null
    status=0
    QUIB_ORCA_INNER=1 QUIB_WORK="$work" XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" \
        xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$@" || status=$?
    # The reader's whole log, for a look at a failure.
    cat "$work/orca.out" "$work/orca.log" > "$shots/e2e-orca-debug.log" 2>/dev/null || true
    exit $status
fi

# Inside the X server and the D-Bus session: the accessibility bus, its registry, a window
# manager, the screen reader, then the play.
. "$here/a11y_desktop.sh"
# Its own settings folder: a first start with the defaults (speech on, key echo on), and
# nothing of the user's.
"$python" "$here/orca_run.py" "$QUIB_WORK/orca.log" "$QUIB_WORK/orca" >"$QUIB_WORK/orca.out" 2>&1 &
pids="$pids $!"
trap 'kill $pids 2>/dev/null || true' EXIT
# Ready once it has greeted.
for _ in $(seq 1 100); do
    grep -q "SPEECH OUTPUT" "$QUIB_WORK/orca.log" 2>/dev/null && break
    sleep 0.1
done
grep -q "SPEECH OUTPUT" "$QUIB_WORK/orca.log" || { echo "the screen reader did not start"; exit 1; }
"$python" "$here/orca_play.py" "$game" "$QUIB_WORK/orca.log" "$shots/e2e-orca-transcript.txt"
