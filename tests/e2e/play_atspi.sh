#!/usr/bin/env bash
# A blind player's game through the accessibility bus (AT-SPI), with no xdotool: a D-Bus session
# with at-spi2-core's bus launcher and registry, Xvfb with Openbox, and a python3-pyatspi script
# that plays a new game, saves and loads, looks at the ratings, the high scores and the
# statistics, and quits, recording what a screen reader is told (atspi_play.py). The transcript
# goes next to the screenshots. Skipped (exit 77) where the tools are missing.
# Usage: play_atspi.sh QUIBGAME QUIBGAME_SETUP DEMO_DATA SCREENSHOT_DIR
set -euo pipefail
game=$1 setup=$2 demo=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
python=/usr/bin/python3

if [ -z "${QUIB_ATSPI_INNER:-}" ]; then
    for tool in xvfb-run dbus-run-session openbox "$launcher" "$registry" "$python"; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    "$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing: skipped"; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/cfg" "$shots"
    # The game's own runtime files (the one-game lock) go with the run.
    mkdir -m 700 "$work/run"
    cp -r "$demo" "$work/data"
    XDG_CONFIG_HOME="$work/cfg" "$setup" "$work/data" >/dev/null
    QUIB_ATSPI_INNER=1 XDG_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" \
        xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$@"
    exit $?
fi

# Inside the X server and the D-Bus session: the accessibility bus, its registry, a window
# manager, then the play.
. "$here/a11y_desktop.sh"
trap 'kill $pids 2>/dev/null || true' EXIT
sleep 1
"$python" "$here/atspi_play.py" "$game" "$shots/e2e-atspi-transcript.txt"
