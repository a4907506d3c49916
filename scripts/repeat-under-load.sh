#!/usr/bin/env bash
# Runs tests many times on two cores shared with a busy loop, as on a loaded 2-core CI machine:
# a test whose verdict rests on where a thread happens to be scheduled fails here sooner or later.
#
#   scripts/repeat-under-load.sh [repeats] [ctest -R regex]
#
# By default the timing-sensitive groups (host threads, host state calls and notifications, step
# threading, the pattern lock, the message queue, listener lists, and the entries that drive
# windows on a virtual display: the standalone shell with the editor on screen, the program
# ended by signals, and the VST3 host's on-screen cases), 30 times each, from the build
# in build/ (or $MORVANE_BUILD_DIR); `scripts/repeat-under-load.sh 1 .` runs the whole suite once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
repeats="${1:-30}"
groups="${2:-^(HostThreads|HostStateCalls|HostNotification|StepThreading|PatternLock|MessageQueue|Flavours/ListenerListTest|ListenerList|Standalone.ShellAndDeviceSettings|Standalone.QuitBySignal|Host.OnScreen)}"

taskset -c 0,1 bash -c 'while :; do :; done' &
busy=$!
trap 'kill "$busy"' EXIT

cd "$build"
taskset -c 0,1 ctest -j4 --output-on-failure --timeout 600 --repeat until-fail:"$repeats" -R "$groups"
