#!/usr/bin/env bash
# Builds the state-restore fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs it
# for a bounded time over a copy of the committed seed corpus.
#
#   tools/fuzz-state.sh [seconds] [extra libFuzzer options...]
#
# Seconds default to 60. New inputs that libFuzzer finds stay in build-fuzz/corpus; a crash
# leaves its input as build-fuzz/crash-* and makes the script fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# Only this script builds with clang; libFuzzer comes with clang's runtime libraries.
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMORVANE_FUZZ=ON -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target morvane_fuzz_state --parallel "${MORVANE_JOBS:-$(nproc)}"

mkdir -p "$build/corpus"
cd "$build"
"$build/tests/fuzz/morvane_fuzz_state" "$build/corpus" "$root/tests/fuzz/corpus" \
    -dict="$root/tests/fuzz/state.dict" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$@"
