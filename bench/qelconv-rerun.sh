#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# What a rerun of qelconv over an unchanged library costs: 2,000 tiny WAVs (0.1 s, in 20
# folders) are converted to MP3 once, then converted again with nothing changed. Prints the
# second run's wall time beside the time of the walk alone (find over the same tree), and how
# many encoder processes the second run started (through a counting stand-in for acm.exe).
#   bench/qelconv-rerun.sh [build folder] [files] [jobs]   (defaults: build, 2000, 2)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
files=${2:-2000}
jobs=${3:-2}
bin="$PWD/$build/bin"
[ -x "$bin/qelconv" ] && [ -x "$bin/acm.exe" ] || {
    echo "no $bin/qelconv or acm.exe: build first (scripts/build.sh normal qelconv acm)" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of qelconv beside a stand-in encoder that counts its starts and runs the real one.
mkdir "$work/bin"
cp "$bin/qelconv" "$work/bin/"
cat >"$work/bin/acm.exe" <<SCRIPT
#!/bin/sh
echo x >> "$work/starts"
exec "$bin/acm.exe" "\$@"
SCRIPT
chmod +x "$work/bin/acm.exe"

ffmpeg -nostdin -hide_banner -v error -f lavfi -i "sine=frequency=440:duration=0.1" \
    -ar 44100 -c:a pcm_s16le "$work/tone.wav"
for ((i = 0; i < files; ++i)); do
    folder="$work/lib/album$((i % 20))"
    mkdir -p "$folder"
    cp "$work/tone.wav" "$folder/track$i.wav"
done

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$start $end" | awk '{printf "%.3f", $2 - $1}'
}

cd "$work"
first=$(seconds bin/qelconv --jobs "$jobs" --output out lib)
converted=$(find out -name '*.mp3' | wc -l)
rm -f starts
second=$(seconds bin/qelconv --jobs "$jobs" --output out lib)
starts=$( [ -f starts ] && wc -l <starts || echo 0)
walk=$(seconds sh -c 'find lib -type f | wc -l')

printf "%d files (%d converted by the first run, %s s, --jobs %d)\n" "$files" "$converted" \
    "$first" "$jobs"
printf "%-28s %8s s\n" "unchanged second run" "$second" "walk alone (find | wc -l)" "$walk"
printf "%-28s %8d\n" "encoders started by it" "$starts"
awk -v a="$second" -v b="$walk" 'BEGIN { if (b > 0) printf "%-28s %8.1f\n", "ratio run/walk", a / b }'
