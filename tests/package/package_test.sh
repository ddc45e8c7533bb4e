#!/usr/bin/env bash
# The Debian packages as Debian and a player get them: lintian finds no error, no warning and no
# hardening gap in either; each holds exactly its files and the dependencies its programs need;
# both extracted into one temporary root (any prefix must do), the desktop entry and AppStream
# metadata validated, and the desktop entry's command started in a fresh X server with Openbox
# and an empty home folder. The start window must appear, and the player's data folder and
# settings file must exist afterwards.
# Usage: package_test.sh QUIBGAME.deb QUIBGAME-TOOLS.deb [SCREENSHOT_DIR]
set -euo pipefail
game_deb=$(realpath "$1")
tools_deb=$(realpath "$2")
shots=${3:-}
app=example.quibgame.QuibGame

fail() { echo "package test: $*"; exit 1; }

if [ -z "${QUIB_PACKAGE_INNER:-}" ]; then
    for tool in dpkg-deb lintian readelf desktop-file-validate appstreamcli xvfb-run xdotool openbox; do
        command -v "$tool" >/dev/null || fail "$tool missing"
    done
    [ "$(dpkg-deb -f "$game_deb" Package)" = quibgame ] || fail "$game_deb is not quibgame"
    [ "$(dpkg-deb -f "$tools_deb" Package)" = quibgame-tools ] || fail "$tools_deb is not quibgame-tools"

    # Every tag down to the pedantic ones is shown; errors, warnings and any hardening tag fail.
    lint=$(lintian --pedantic --info --display-experimental --fail-on none "$game_deb" "$tools_deb" 2>&1)
    [ -z "$lint" ] || echo "$lint"
    if grep -Eq '^[EW]: |hardening-' <<<"$lint"; then
        fail "lintian objects to the packages (above)"
    fi

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Each package's own file list, relative to /.
    list() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed -n 's|^\./||; /[^/]$/p' | sort; }
    expected_game=(usr/games/quibgame usr/games/quibgame-setup
                   "usr/share/applications/$app.desktop" "usr/share/metainfo/$app.metainfo.xml"
                   usr/share/man/man6/quibgame.6.gz usr/share/man/man6/quibgame-setup.6.gz
                   usr/share/doc/quibgame/copyright usr/share/doc/quibgame/changelog.gz
                   usr/share/quibgame/demo/Level000.qib usr/share/quibgame/demo/Level001.qib
                   usr/share/quibgame/demo/Level002.qib usr/share/quibgame/demo/Level003.qib
                   usr/share/quibgame/demo/HighScr2.qib usr/share/quibgame/demo/QuibPics/IQPic_00.gif
                   "usr/share/icons/hicolor/scalable/apps/$app.svg")
    for size in 16 32 48 64 128 256; do
        expected_game+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
    done
    expected_tools=(usr/bin/quibgame-level usr/share/man/man1/quibgame-level.1.gz
                    usr/share/doc/quibgame-tools/copyright usr/share/doc/quibgame-tools/changelog.gz
                    usr/share/doc/quibgame-tools/FORMAT.md)
    game_files=$(list "$game_deb")
    tools_files=$(list "$tools_deb")
    for f in "${expected_game[@]}"; do
        grep -qxF "$f" <<<"$game_files" || fail "quibgame lacks $f"
    done
    # The game package: the expected files, the demo's level files and pictures, nothing else
    # (no high scores or saved games in the demo, no content tool).
    unexpected=$(grep -vxF -f <(printf '%s\n' "${expected_game[@]}") <<<"$game_files" |
        grep -Ev '^usr/share/quibgame/demo/(Level[0-9]{3}\.qib|QuibPics/[^/]+)$' || true)
    [ -z "$unexpected" ] || fail "unexpected files in quibgame: $unexpected"
    # The tools package: the expected files and the web player, nothing else.
    web=usr/share/quibgame/web
    for f in index.html quibgame.js quibgame.wasm; do
        grep -qxF "$web/$f" <<<"$tools_files" || fail "quibgame-tools lacks $web/$f"
    done
    [ "$(grep -v "^$web/" <<<"$tools_files")" = "$(printf '%s\n' "${expected_tools[@]}" | sort)" ] ||
        fail "quibgame-tools holds $(echo $tools_files), not $(echo "${expected_tools[@]}") and the web player"

    # Dependencies: worked out per package; the Graphviz libraries only for the content tool.
    game_depends=$(dpkg-deb -f "$game_deb" Depends)
    tools_depends=$(dpkg-deb -f "$tools_deb" Depends)
    [[ "$game_depends" == *libqt6widgets6* ]] || fail "quibgame's dependencies not worked out: '$game_depends'"
    [[ "$game_depends" != *libgvc* && "$game_depends" != *libcgraph* ]] ||
        fail "quibgame depends on Graphviz: '$game_depends'"
    [[ "$tools_depends" == *libgvc6* ]] || fail "quibgame-tools' dependencies not worked out: '$tools_depends'"
    [[ "$tools_depends" != *qt6* ]] || fail "quibgame-tools depends on Qt: '$tools_depends'"
    [ "$(dpkg-deb -f "$game_deb" Recommends)" = qt6-wayland ] || fail "quibgame does not recommend qt6-wayland"
    [ "$(dpkg-deb -f "$game_deb" Suggests)" = quibgame-tools ] || fail "quibgame does not suggest quibgame-tools"

    root="$work/root"
    dpkg-deb -x "$game_deb" "$root"
    dpkg-deb -x "$tools_deb" "$root"
    for f in usr/games/quibgame usr/games/quibgame-setup usr/bin/quibgame-level; do
        [ -x "$root/$f" ] || fail "$f is not executable"
        # The hardening Debian builds with: PIE, full RELRO with immediate binding, stack
        # protector, fortified libc calls.
        header=$(readelf -hldW "$root/$f")
        symbols=$(readelf --dyn-syms -W "$root/$f")
        grep -q 'Type: *DYN' <<<"$header" || fail "$f is no position-independent executable"
        grep -q 'GNU_RELRO' <<<"$header" || fail "$f has no RELRO"
        grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$header" || fail "$f does not bind at once"
        grep -q '__stack_chk_fail' <<<"$symbols" || fail "$f has no stack protector"
        grep -Eq '__[a-z0-9_]+_chk\b' <<<"$symbols" || fail "$f calls no fortified function"
    done
    # publish finds the installed web player beside the program and makes a site of the demo.
    "$root/usr/bin/quibgame-level" publish "$root/usr/share/quibgame/demo" -o "$work/site" >/dev/null ||
        fail "quibgame-level publish of the installed demo failed"
    cmp -s "$root/$web/quibgame.wasm" "$work/site/quibgame.wasm" &&
        cmp -s "$root/usr/share/quibgame/demo/Level001.qib" "$work/site/data/Level001.qib" &&
        grep -q '"Level001.qib"' "$work/site/data/manifest.json" ||
        fail "the published site lacks the player or the demo"
    "$root/usr/bin/quibgame-level" --version | grep -qx "quibgame-level $(dpkg-deb -f "$tools_deb" Version)" ||
        fail "quibgame-level --version does not say the package's version"

    # The manual pages say what a player and a content maker look for, and what they point to is
    # installed.
    page() { gzip -dc "$root/usr/share/man/$1" | grep -E '^\.SH' | sed 's/^\.SH *//; s/"//g'; }
    for section in NAME SYNOPSIS DESCRIPTION FILES "IF THE GAME DOES NOT START" "SEE ALSO"; do
        grep -qxF "$section" <<<"$(page man6/quibgame.6.gz)" || fail "quibgame(6) has no $section"
    done
    for section in SYNOPSIS "LEVEL SOURCE FORMAT" "SEE ALSO"; do
        grep -qxF "$section" <<<"$(page man1/quibgame-level.1.gz)" || fail "quibgame-level(1) has no $section"
    done
    for text in "nix function!" "nix Level!" "quibgame\\-setup \\-\\-play"; do
        gzip -dc "$root/usr/share/man/man6/quibgame.6.gz" | grep -qF "$text" || fail "quibgame(6) does not explain $text"
    done
    for path in $(gzip -dc "$root/usr/share/man/man1/quibgame-level.1.gz" | grep -o '/usr/share/[^ ]*[^ .]' | sed 's/\\-/-/g' | sort -u); do
        [ -e "$root$path" ] || fail "quibgame-level(1) points to $path, which is not installed"
    done

    desktop-file-validate "$root/usr/share/applications/$app.desktop"
    appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app.metainfo.xml"

    exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app.desktop")
    [ -n "$exec_line" ] || fail "desktop entry without Exec"
    home="$work/home"
    mkdir -p "$home"
    QUIB_PACKAGE_INNER=1 QUIB_ROOT="$root" QUIB_EXEC="$exec_line" QUIB_SHOTS="$shots" \
        env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u QT_QPA_PLATFORM HOME="$home" \
        xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"

    settings="$home/.config/QuibGame.Ini"
    data="$home/.local/share/QuibGame"
    [ "$(stat -c %s "$settings" 2>/dev/null)" = 704 ] || fail "no settings file $settings"
    [ -s "$data/Level000.qib" ] && [ -d "$data/QuibPics" ] || fail "no data folder $data"
    folder=$(dd if="$settings" bs=1 skip=436 count=256 2>/dev/null | sed 's/ *$//')
    [ "$folder" = "$data" ] || fail "the settings name '$folder', not $data"
    cmp -s "$data/Level001.qib" "$root/usr/share/quibgame/demo/Level001.qib" ||
        fail "the data folder is no copy of the demo"
    echo "ok: lintian clean, file lists and dependencies right, hardened, desktop entry and metadata valid, first start prepared $data"
    exit 0
fi

# Inside the X server: a window manager, then the menu entry's command with the package's
# programs on the PATH, as an installation under another prefix would have them (Debian's PATH
# holds /usr/games).
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
read -r -a cmd <<<"$QUIB_EXEC"
PATH="$QUIB_ROOT/usr/games:$QUIB_ROOT/usr/bin:$PATH" "${cmd[@]}" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid $wm 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    xdotool search --name "Anti KXQ Adventure Game" >/dev/null 2>&1 && break
    kill -0 $pid 2>/dev/null || fail "the game ended before its start window appeared"
    sleep 0.1
done
xdotool search --name "Anti KXQ Adventure Game" >/dev/null 2>&1 || fail "the start window did not appear"
if [ -n "$QUIB_SHOTS" ]; then
    mkdir -p "$QUIB_SHOTS"
    sleep 4 # the choices appear with the third tick
    import -window root "$QUIB_SHOTS/package-first-start.png" 2>/dev/null || true
fi
