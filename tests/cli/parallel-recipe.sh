#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# The README's recipe for a library shared between machines, tried on this machine: GNU parallel
# runs qelconv on each file of a folder tree (two at a time), and the result equals one qelconv
# run over the whole folder. A second run with the job log converts nothing again. Sources that
# share a name, run with --existing rename as the README says, all keep their outputs.
#   parallel-recipe.sh APPLICATION-FOLDER
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/music/rock" "$work/music/jazz/old"
i=0
for file in rock/one.mp3 rock/two.mp3 jazz/three.mp3 jazz/old/four.mp3; do
    i=$((i + 1))
    ffmpeg -v error -f lavfi -i "sine=frequency=$((200 * i)):duration=2" "$work/music/$file"
done

"$bin/qelconv" --to mp3 --jobs 1 --output "$work/whole" "$work/music" > /dev/null

cd "$work/music"
find . -name '*.mp3' | parallel -j2 --joblog "$work/jobs.log" --resume-failed \
    "\"$bin/qelconv\" --to mp3 --jobs 1 --output \"$work/shared\"/{//} {}" > /dev/null

# The same files, byte for byte.
(cd "$work/whole" && find . -type f | sort) > "$work/whole.list"
(cd "$work/shared" && find . -type f | sort) > "$work/shared.list"
diff "$work/whole.list" "$work/shared.list"
[ "$(wc -l < "$work/whole.list")" -eq 4 ]
while read -r file; do
    cmp "$work/whole/$file" "$work/shared/$file"
done < "$work/whole.list"

# Every job succeeded, so running the line again starts none.
before=$(stat -c %i "$work/shared/rock/one.mp3") # a new conversion makes a new file
find . -name '*.mp3' | parallel -j2 --joblog "$work/jobs.log" --resume-failed \
    "\"$bin/qelconv\" --to mp3 --jobs 1 --output \"$work/shared\"/{//} {}" > /dev/null
[ "$(stat -c %i "$work/shared/rock/one.mp3")" = "$before" ]
[ "$(grep -c qelconv "$work/jobs.log")" -eq 4 ]

# Four sources with two names, every two in one folder: each job claims its name in the output
# folder, and rename gives the later one "(2)". Every job succeeds.
mkdir -p "$work/named/rock" "$work/named/jazz"
ffmpeg -v error -f lavfi -i "sine=frequency=300:duration=2" "$work/named/rock/song.mp3"
ffmpeg -v error -f lavfi -i "sine=frequency=400:duration=2" "$work/named/rock/song.flac"
ffmpeg -v error -f lavfi -i "sine=frequency=500:duration=2" "$work/named/jazz/tune.mp3"
ffmpeg -v error -f lavfi -i "sine=frequency=600:duration=2" "$work/named/jazz/tune.flac"
cd "$work/named"
find . -name '*.mp3' -o -name '*.flac' | parallel -j2 --joblog "$work/named.log" --resume-failed \
    "\"$bin/qelconv\" --to mp3 --jobs 1 --existing rename --output \"$work/renamed\"/{//} {}" \
    > /dev/null
(cd "$work/renamed" && find . -type f | sort) > "$work/renamed.list"
printf '%s\n' "./jazz/tune (2).mp3" ./jazz/tune.mp3 "./rock/song (2).mp3" ./rock/song.mp3 |
    diff - "$work/renamed.list"
# Four different tones: no output is another's copy.
[ "$(cd "$work/renamed" && find . -type f -exec md5sum {} + | cut -d' ' -f1 | sort -u | wc -l)" -eq 4 ]
# Column 7 of the job log is each job's exit code.
[ "$(awk 'NR > 1 && $7 == 0' "$work/named.log" | wc -l)" -eq 4 ]
echo "parallel recipe: 4 files, the same as one qelconv run; 4 sources with 2 names, 4 outputs"
