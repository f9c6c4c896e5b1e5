#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# qelconv on many small files: 300 WAV files of one second converted to MP3 and to M4A with
# --jobs 1 and --jobs 2; prints the best wall time of a few rounds for each. Given a second
# application folder (one of a build that starts the encoder once per file), it is measured
# alongside and the ratio of the two is printed (this build / the other).
#   bench/qelconv-worker.sh [application folder] [other application folder] [rounds]
#   (defaults: build/bin, none, 3)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:-build/bin}")
other=${2:-}
rounds=${3:-3}
[ -x "$bin/qelconv" ] || { echo "no $bin/qelconv: build first (scripts/build.sh normal)" >&2; exit 1; }
if [ -n "$other" ]; then
    other=$(realpath "$other")
    [ -x "$other/qelconv" ] || { echo "no $other/qelconv" >&2; exit 1; }
fi
files=300

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
# One tone, copied: the files differ in name only, which is all a per-file cost depends on.
ffmpeg -nostdin -hide_banner -v error -f lavfi -i "sine=frequency=440:duration=1" -ac 2 \
    -ar 44100 -c:a pcm_s16le "$work/tone.wav"
for ((i = 0; i < files; ++i)); do
    cp "$work/tone.wav" "$(printf '%s/in/t%03d.wav' "$work" "$i")"
done

# Runs one conversion of the folder; prints the wall time in seconds.
run() {
    local folder=$1 target=$2 jobs=$3
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    (cd "$work" && "$folder/qelconv" --to "$target" --jobs "$jobs" --output out in >/dev/null)
    end=$(date +%s.%N)
    local made
    made=$(find "$work/out" -name "*.$target" | wc -l)
    [ "$made" -eq "$files" ] || { echo "$made outputs instead of $files" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

best() { sort -g | head -n 1; }

printf 'qelconv, %d files of 1 s, best of %d rounds (seconds):\n' "$files" "$rounds"
if [ -n "$other" ]; then
    printf '  %-4s %-7s %8s %8s %6s\n' target jobs this other ratio
else
    printf '  %-4s %-7s %8s\n' target jobs this
fi
for target in mp3 m4a; do
    for jobs in 1 2; do
        mine=()
        theirs=()
        for ((round = 1; round <= rounds; ++round)); do
            mine+=("$(run "$bin" "$target" "$jobs")")
            [ -z "$other" ] || theirs+=("$(run "$other" "$target" "$jobs")")
        done
        a=$(printf '%s\n' "${mine[@]}" | best)
        if [ -n "$other" ]; then
            b=$(printf '%s\n' "${theirs[@]}" | best)
            printf '  %-4s --jobs %s %8.2f %8.2f %6.2f\n' "$target" "$jobs" "$a" "$b" \
                "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
        else
            printf '  %-4s --jobs %s %8.2f\n' "$target" "$jobs" "$a"
        fi
    done
done
