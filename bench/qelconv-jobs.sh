#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# qelconv with several jobs against one: 8 files of 40 s converted to AAC with --jobs 2 and with
# --jobs 1, alternately for a few rounds; prints the median wall time of each and their ratio
# (jobs 2 / jobs 1; on two cores about 0.5 to 0.6 is expected).
#   bench/qelconv-jobs.sh [build folder] [rounds]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${2:-3}
qelconv="$PWD/$build/bin/qelconv"
[ -x "$qelconv" ] || { echo "no $qelconv: build first (scripts/build.sh normal)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
# The eight sources, made two at a time.
seq 1 8 | parallel -j 2 ffmpeg -nostdin -hide_banner -v error -f lavfi \
    -i "sine=frequency={}00:duration=40" -ac 2 -ar 44100 -c:a pcm_s16le "$work/in/tone{}.wav"

# Runs one conversion of the folder; prints the wall time in seconds.
run() {
    local jobs=$1
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    "$qelconv" --to aac --jobs "$jobs" --output "$work/out" "$work"/in/*.wav >/dev/null
    end=$(date +%s.%N)
    [ "$(find "$work/out" -name '*.aac' | wc -l)" -eq 8 ] || { echo "not 8 outputs" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

one=()
two=()
for ((round = 1; round <= rounds; ++round)); do
    one+=("$(run 1)")
    two+=("$(run 2)")
done
t1=$(printf '%s\n' "${one[@]}" | median)
t2=$(printf '%s\n' "${two[@]}" | median)
printf 'qelconv, 8 files of 40 s to AAC, median of %d rounds:\n' "$rounds"
printf '  --jobs 1: %.2f s\n  --jobs 2: %.2f s\n  ratio jobs 2 / jobs 1: %.2f\n' \
    "$t1" "$t2" "$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b / a }')"
