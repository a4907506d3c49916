#!/usr/bin/env bash
# The shared code (model and editor) reaches the standalone shell only through the main
# window's base class in gui/: none of its files includes a header of the shell.
#
# usage: no_shell_includes.sh <source root>
set -euo pipefail
root="$1"

found=""
for header in "$root"/standalone/*.h; do
    name="$(basename "$header")"
    found+="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]([^\">]*/)?${name//./\\.}[\">]" \
                   "$root/gui" "$root/processor" || true)"
done

if [ -n "$found" ]; then
    echo "the shared code includes headers of the standalone shell:" >&2
    echo "$found" >&2
    exit 1
fi

echo "the shared code includes no header of the standalone shell"
