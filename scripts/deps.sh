#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when any is missing.
# Sourced by scripts/play and scripts/test. Besides the build: the Wayland platform plugin and a
# headless compositor (sway, wtype, grim) for the Wayland run, the accessibility bus, its Python
# client and a screen reader (Orca; no speech server runs in the tests) for the screen-reader
# runs, lintian for the package test, and x11-utils (xmessage, xprop) for the second-start run.
quib_install_deps() {
    local pkgs=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev
                libgmock-dev googletest libbenchmark-dev qt6-translations-l10n xvfb xauth xdotool
                fonts-dejavu-core imagemagick libxcb1-dev dpkg-dev help2man
                desktop-file-utils appstream openbox libgraphviz-dev libgvc6
                clang libclang-rt-14-dev python3
                qt6-wayland sway wtype grim
                dbus at-spi2-core python3-pyatspi orca speech-dispatcher
                lintian
                x11-utils)
    quib_install_packages "${pkgs[@]}"
}

# Installs the Debian packages named that are missing (apt-get, through sudo when not root).
quib_install_packages() {
    local pkgs=("$@")
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # A fresh Debian set up with a root password has no sudo.
        if ! command -v sudo >/dev/null 2>&1; then
            echo "sudo is not installed: install the missing packages as root first:" >&2
            echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
