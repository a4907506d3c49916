#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the standalone program in Release, installs
# the VST3 plug-in into ~/.vst3 and starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
# Only the two deliverables: the tests and the benchmarks are scripts/test.sh's to build.
"$root/scripts/build.sh" Morvane_VST3 Morvane_Standalone

artefacts="$build/Morvane_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Morvane_64.vst3"
cp -R "$artefacts/VST3/Morvane_64.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Morvane_64.vst3"

# The program draws through X11 (XWayland on a Wayland desktop) and cannot start without it.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display is available (DISPLAY is unset or cannot be reached), so the standalone"
    echo "program was not started. Start it on a desktop with: $artefacts/Standalone/Morvane"
    exit 0
fi

exec "$artefacts/Standalone/Morvane"
