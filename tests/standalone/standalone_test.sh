#!/usr/bin/env bash
# Starts the standalone program on a virtual X display, waits for its window, closes it as a
# user would (the window's close button) and expects a clean exit.
#
# usage: standalone_test.sh <standalone program> <close_window helper>
# With MORVANE_SCREENSHOT=/path/file.png set, the window is photographed before it is closed.
set -euo pipefail
program="$1"
closer="$2"

if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

# A fresh home, so the program's settings file neither comes from nor lands in the user's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$closer" Morvane 60 "$program"
echo "the standalone program quit cleanly"
