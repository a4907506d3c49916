#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the VST3 plug-in into ~/.vst3 and
# starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

artefacts="$build/Morvane_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Morvane_64.vst3"
cp -R "$artefacts/VST3/Morvane_64.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Morvane_64.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the standalone program was not started."
    echo "Start it on a desktop with: $artefacts/Standalone/Morvane"
    exit 0
fi

exec "$artefacts/Standalone/Morvane"
