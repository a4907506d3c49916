#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# MORVANE_JOBS caps the compile jobs and MORVANE_TEST_JOBS the tests run at once (both all
# cores by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --timeout 600 -j "${MORVANE_TEST_JOBS:-$(nproc)}"
