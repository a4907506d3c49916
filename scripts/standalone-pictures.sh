#!/usr/bin/env bash
# Photographs the standalone program on a virtual X display, as a user sees it on a first start
# on a machine without a sound card: the main window with the muted-input bar, the settings
# page, the settings page on a (fake) sound card with the input switched to mono and scrolled
# to the controller list, the page after a change to a device type without devices, and the
# main window after "UNMUTE INPUT". The pictures go into build/pictures/ (or
# $MORVANE_BUILD_DIR/pictures/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

# ImageMagick's import takes the photographs.
"$root/scripts/install-deps.sh" imagemagick
"$root/scripts/build.sh" >/dev/null

out="$build/pictures"
mkdir -p "$out"

# A fresh home: a first start, with neither the user's settings nor their presets.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$build/tests/standalone/morvane_close_window" "" 60 \
    "$build/tests/standalone/morvane_standalone_pictures" "$out"
