#!/usr/bin/env bash
# Puts the licence and copyright header at the top of every source file that lacks it:
#   // SPDX-License-Identifier: GPL-2.0-or-later
#   // Copyright 2026 Qel Audio Converter developers
# in the file's own comment form ("//" for C and C++, "#" for shell, Python and CMake, after a
# "#!" line). Files that name an SPDX licence in their first lines are left as they are, so the
# script can run again at any time, for instance after a merge.
#   scripts/license-headers.sh           adds the missing headers to the files git knows
#   scripts/license-headers.sh --check   lists the files without one; exit code 1 when any
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
[ "${1:-}" = --check ] && check=true

licence="SPDX-License-Identifier: GPL-2.0-or-later"
copyright="Copyright 2026 Qel Audio Converter developers"

# The comment marker for a file, or nothing for a file that takes no header.
marker() {
    case "$1" in
        *.cpp | *.h | *.c | *.hpp | *.h.in) echo "//" ;;
        *.sh | *.sh.in | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt) echo "#" ;;
        packaging/bash-completion/*) echo "#" ;;
        *) ;;
    esac
}

missing=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    mark=$(marker "$file")
    [ -n "$mark" ] || continue
    head -n 5 "$file" | grep -q "SPDX-License-Identifier:" && continue
    if $check; then
        echo "$file"
        missing=1
        continue
    fi
    header="$mark $licence"$'\n'"$mark $copyright"
    tmp=$(mktemp)
    if head -n 1 "$file" | grep -q '^#!'; then
        { head -n 1 "$file"; printf '%s\n' "$header"; tail -n +2 "$file"; } >"$tmp"
    else
        { printf '%s\n' "$header"; cat "$file"; } >"$tmp"
    fi
    # Keeps the file's mode (an executable script stays executable).
    cat "$tmp" >"$file"
    rm -f "$tmp"
done < <(git ls-files -z)
exit "$missing"
