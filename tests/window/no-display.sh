#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Starts the program without a display, and with a display that does not exist: it must end
# at once with a non-zero code and one plain line on stderr that says what is missing.
set -uo pipefail
program=$1
status=0

check() {
    local what=$1 expected=$2 code=$3 output=$4
    local lines
    lines=$(printf '%s\n' "$output" | grep -c .)
    if [ "$code" -eq 0 ]; then
        echo "FAIL ($what): exit code 0"; status=1
    fi
    if [ "$lines" -ne 1 ]; then
        echo "FAIL ($what): $lines lines on stderr:"; printf '%s\n' "$output"; status=1
    fi
    if [ "$output" != "$expected" ]; then
        echo "FAIL ($what): stderr was: $output"; echo "expected: $expected"; status=1
    fi
}

output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" 2>&1 >/dev/null)
check "no display" \
    "Qel Audio Converter needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." \
    $? "$output"

output=$(env -u WAYLAND_DISPLAY DISPLAY=:4987 timeout 20 "$program" 2>&1 >/dev/null)
check "unreachable display" \
    'Qel Audio Converter cannot open the graphical display ":4987".' $? "$output"

[ $status -eq 0 ] && echo "2 passed, 0 failed"
exit $status
