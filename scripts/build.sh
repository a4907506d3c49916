#!/usr/bin/env bash
# Configures and builds Morvane in Release into build/ (or $MORVANE_BUILD_DIR).
#
#   scripts/build.sh [-D<cmake option>...] [target...]
#
# Arguments starting with "-" go to the configure; the rest name the targets to build (all of
# them when none is named).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

options=()
targets=()
for argument in "$@"; do
    case "$argument" in
        -*) options+=("$argument") ;;
        *) targets+=(--target "$argument") ;;
    esac
done

jobs="${MORVANE_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
