#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when any is missing.
# Sourced by scripts/play and scripts/test.
quib_install_deps() {
    local pkgs=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev
                libgmock-dev googletest libbenchmark-dev qt6-translations-l10n xvfb xauth xdotool
                fonts-dejavu-core imagemagick)
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
