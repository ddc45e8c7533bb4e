#!/usr/bin/env bash
# The web player's end-to-end tests in headless Chromium (tests/web/e2e.mjs, phone.mjs, a11y.mjs,
# sites.mjs, offline.mjs, saves.mjs, storage.mjs).
#   tests/web/run.sh SITE SHOTS [QUIBGAME_LEVEL DATA_FOLDER [QUIBGAME_SETUP]]
# SITE: the site scripts/web made (build/web/site); SHOTS: where the screenshots go. The level
# tool and the data folder of the native reference run default to build/release's, the setup tool
# (saves moved between the page and the desktop) to the one of the level tool's build.
# Exits 77 (skipped) when something it needs is not there: the site, Chromium, node or
# puppeteer-core (scripts/web --e2e installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
usage="usage: tests/web/run.sh SITE SHOTS [QUIBGAME_LEVEL DATA_FOLDER [QUIBGAME_SETUP]]"
site=${1:?$usage}
shots=${2:?$usage}
level=${3:-$root/build/release/tools/level/quibgame-level}
data=${4:-$root/build/release/demo/data}
setup=${5:-$(dirname "$level")/../quibgame-setup}
modules=${QUIB_WEB_E2E:-$root/build/web/e2e}
chromium=${CHROMIUM:-/usr/bin/chromium}

# QUIB_WEB_E2E_REQUIRED=1 (scripts/test) turns a skip into a failure: there, a missing piece is a
# fault of the set-up, not of the machine.
skip() {
    if [ -n "${QUIB_WEB_E2E_REQUIRED:-}" ]; then echo "web e2e cannot run: $*" >&2; exit 1; fi
    echo "web e2e skipped: $*" >&2; exit 77
}
[ -f "$site/index.html" ] && [ -f "$site/data/manifest.json" ] || skip "no site in $site (run scripts/web)"
[ -x "$chromium" ] || skip "no Chromium at $chromium (scripts/web --e2e installs it)"
command -v node >/dev/null || skip "no node"
[ -d "$modules/node_modules/puppeteer-core" ] || skip "no puppeteer-core in $modules (scripts/web --e2e)"
[ -x "$level" ] && [ -d "$data" ] || skip "no native level tool or demo data ($level, $data)"
[ -x "$setup" ] || skip "no native setup tool ($setup)"

# The tests run beside their node_modules (ES modules do not look in NODE_PATH): the game as a
# player plays it, what a screen reader is told (a11y.mjs, with a browser profile of its own),
# then the start on published sites and visits without network.
cp "$root/tests/web/e2e.mjs" "$root/tests/web/phone.mjs" "$root/tests/web/a11y.mjs" "$root/tests/web/sites.mjs" "$root/tests/web/testlib.mjs" \
    "$root/tests/web/sites_lib.mjs" "$root/tests/web/offline.mjs" "$root/tests/web/saves.mjs" \
    "$root/tests/web/storage.mjs" "$modules/"
mkdir -p "$shots"
abs() { (cd "$1" && pwd); }
status=0
env CHROMIUM="$chromium" node "$modules/e2e.mjs" "$(abs "$site")" "$(abs "$shots")" "$level" "$(abs "$data")" || status=1
# The same game by taps on an emulated phone and tablet, every window fitted to the screen.
env CHROMIUM="$chromium" node "$modules/phone.mjs" "$(abs "$site")" "$(abs "$shots")" "$level" "$(abs "$data")" || status=1
env CHROMIUM="$chromium" node "$modules/a11y.mjs" "$(abs "$site")" || status=1
# The start on published sites: repeat visits, changed and missing files, 3,000 files.
env CHROMIUM="$chromium" node "$modules/sites.mjs" "$(abs "$site")" "$level" "$(abs "$data")" || status=1
# Without network after a first visit, the web app manifest, a site whose list cannot be fetched.
env CHROMIUM="$chromium" node "$modules/offline.mjs" "$(abs "$site")" "$level" "$(abs "$data")" || status=1
# Saves exported from the page, through the desktop's setup tool, imported into another browser.
env CHROMIUM="$chromium" node "$modules/saves.mjs" "$(abs "$site")" "$setup" "$(abs "$data")" || status=1
# The browser's storage at fault: refused, missing, cleared during a game.
env CHROMIUM="$chromium" node "$modules/storage.mjs" "$(abs "$site")" "$level" "$(abs "$data")" || status=1
exit "$status"
