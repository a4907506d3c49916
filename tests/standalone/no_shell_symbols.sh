#!/usr/bin/env bash
# The plug-in links the shared code but not the standalone shell: none of the shell's symbols
# (its window's type information above all) may be left for the host's loader to resolve.
#
# usage: no_shell_symbols.sh <plug-in shared library>
set -euo pipefail
library="$1"

undefined="$(nm -D -u --demangle "$library")"
shell="$(grep -E 'KWStandalone|KWAudioDevice|KWInputLevelMeter' <<< "$undefined" || true)"

if [ -n "$shell" ]; then
    echo "the plug-in needs symbols of the standalone shell:" >&2
    echo "$shell" >&2
    exit 1
fi

echo "the plug-in needs no symbol of the standalone shell"
