#!/usr/bin/env bash
# Builds the threading stress tests with ThreadSanitizer into build-tsan/ (or
# $MORVANE_TSAN_BUILD_DIR) and runs them; any report fails the run (exit 66).
# Runs: how many times to run the program (default 1; before resolving work on threads, 5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_TSAN_BUILD_DIR:-$root/build-tsan}"
runs="${1:-1}"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TSAN=ON -DMORVANE_BUILD_BENCH=OFF
cmake --build "$build" --target morvane_stress_tests --parallel "${MORVANE_JOBS:-$(nproc)}"

# Recent kernels randomise the address space more widely than ThreadSanitizer's memory layout
# allows; setarch -R runs the program without that randomisation.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# No display, as in ctest (tests/CMakeLists.txt says why): with DISPLAY unset the toolkit would
# connect to whatever X server answers at ":0".
for ((run = 1; run <= runs; ++run)); do
    echo "ThreadSanitizer stress run $run of $runs"
    (cd "$build/tests" && HOME="$home" DISPLAY=":none" setarch -R ./morvane_stress_tests --gtest_brief=1)
done
