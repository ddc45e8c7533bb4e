#!/usr/bin/env bash
# The Debian package as a player gets it: extracted into a temporary root (any prefix must do),
# its file list, its desktop entry and AppStream metadata validated, and the desktop entry's
# command started in a fresh X server with Openbox and an empty home folder. The start window
# must appear, and the player's data folder and settings file must exist afterwards.
# Usage: package_test.sh PACKAGE.deb [SCREENSHOT_DIR]
set -euo pipefail
deb=$(realpath "$1")
shots=${2:-}
app=example.quibgame.QuibGame

if [ -z "${QUIB_PACKAGE_INNER:-}" ]; then
    for tool in dpkg-deb desktop-file-validate appstreamcli xvfb-run xdotool openbox; do
        command -v "$tool" >/dev/null || { echo "package test: $tool missing"; exit 1; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    root="$work/root"
    dpkg-deb -x "$deb" "$root"

    # Every file the package must hold, and nothing outside the places it may put files.
    expected=(usr/bin/quibgame usr/bin/quibgame-setup usr/bin/quibgame-level
              "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml"
              usr/share/man/man6/quibgame.6.gz usr/share/man/man1/quibgame-setup.1.gz
              usr/share/man/man1/quibgame-level.1.gz
              usr/share/quibgame/demo/Level000.qib usr/share/quibgame/demo/Level001.qib
              usr/share/quibgame/demo/Level002.qib usr/share/quibgame/demo/Level003.qib
              usr/share/quibgame/demo/HighScr2.qib usr/share/quibgame/demo/QuibPics/IQPic_00.gif)
    for size in 16 32 48 64 128 256; do
        expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
    done
    for f in "${expected[@]}"; do
        [ -s "$root/$f" ] || { echo "package lacks $f"; exit 1; }
    done
    for f in usr/bin/quibgame usr/bin/quibgame-setup usr/bin/quibgame-level; do
        [ -x "$root/$f" ] || { echo "$f is not executable"; exit 1; }
    done
    unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -Ev \
        '^usr/bin/quibgame(-setup|-level)?$|^usr/share/(applications|metainfo)/'"$app"'\.|^usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/|^usr/share/man/man[16]/quibgame[a-z-]*\.[16]\.gz$|^usr/share/quibgame/demo/' \
        || true)
    [ -z "$unexpected" ] || { echo "unexpected files in the package:"; echo "$unexpected"; exit 1; }
    # Only the level files, the pictures and the rating texts: no high scores, no saved games.
    extra=$(cd "$root/usr/share/quibgame/demo" && find . -type f | grep -Ev '^\./(Level[0-9]{3}\.qib|HighScr2\.qib|QuibPics/.*)$' || true)
    [ -z "$extra" ] || { echo "the demo holds files a player makes: $extra"; exit 1; }
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ "$depends" == *libqt6widgets6* ]] || { echo "dependencies not worked out: '$depends'"; exit 1; }

    desktop-file-validate "$root/usr/share/applications/$app.desktop"
    appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app.metainfo.xml"

    exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app.desktop")
    [ -n "$exec_line" ] || { echo "desktop entry without Exec"; exit 1; }
    home="$work/home"
    mkdir -p "$home"
    QUIB_PACKAGE_INNER=1 QUIB_ROOT="$root" QUIB_EXEC="$exec_line" QUIB_SHOTS="$shots" \
        env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u QT_QPA_PLATFORM HOME="$home" \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"

    settings="$home/.config/QuibGame.Ini"
    data="$home/.local/share/QuibGame"
    [ "$(stat -c %s "$settings" 2>/dev/null)" = 704 ] || { echo "no settings file $settings"; exit 1; }
    [ -s "$data/Level000.qib" ] && [ -d "$data/QuibPics" ] || { echo "no data folder $data"; exit 1; }
    folder=$(dd if="$settings" bs=1 skip=436 count=256 2>/dev/null | sed 's/ *$//')
    [ "$folder" = "$data" ] || { echo "the settings name '$folder', not $data"; exit 1; }
    cmp -s "$data/Level001.qib" "$root/usr/share/quibgame/demo/Level001.qib" ||
        { echo "the data folder is no copy of the demo"; exit 1; }
    echo "ok: package files, desktop entry and metadata valid, first start prepared $data"
    exit 0
fi

# Inside the X server: a window manager, then the menu entry's command with the package's
# programs first on the PATH, as an installation under another prefix would have them.
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
read -r -a cmd <<<"$QUIB_EXEC"
PATH="$QUIB_ROOT/usr/bin:$PATH" "${cmd[@]}" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid $wm 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    xdotool search --name "Anti KXQ Adventure Game" >/dev/null 2>&1 && break
    kill -0 $pid 2>/dev/null || { echo "the game ended before its start window appeared"; exit 1; }
    sleep 0.1
done
xdotool search --name "Anti KXQ Adventure Game" >/dev/null 2>&1 ||
    { echo "the start window did not appear"; exit 1; }
if [ -n "$QUIB_SHOTS" ]; then
    mkdir -p "$QUIB_SHOTS"
    sleep 4 # the choices appear with the third tick
    import -window root "$QUIB_SHOTS/package-first-start.png" 2>/dev/null || true
fi
