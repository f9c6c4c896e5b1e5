#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Compares acm.exe with the ffmpeg command-line tool on the same job: a 10-minute 44.1 kHz
# stereo WAV converted to each of the four targets at 128 kbit/s. Runs both alternately for
# several rounds and prints, per target, the median wall time of each, their ratio acm/ffmpeg,
# and the peak resident memory (GNU time %M) of each. Also measures acm.exe's start-up to its
# first progress line.
#   bench/encoder-vs-ffmpeg.sh [build folder] [rounds]   (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${2:-5}
acm="$PWD/$build/bin/acm.exe"
token=hhs-zhuw-xqcfyibrgrqtmv
[ -x "$acm" ] || { echo "no $acm: build first (scripts/build.sh normal)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -hide_banner -v error -f lavfi -i "sine=frequency=440:duration=600" \
    -f lavfi -i "anoisesrc=color=pink:duration=600:amplitude=0.2" \
    -filter_complex "[0][1]amerge=inputs=2" -ar 44100 -c:a pcm_s16le "$work/in.wav"

# name, acm codec, ffmpeg codec, extension
targets=("mp3 mp3 libmp3lame mp3" "wma wmav2 wmav2 wma" "aac libfaac aac aac" "m4a mpeg4aac aac m4a")

# Runs a command under GNU time; prints "seconds kilobytes".
measure() {
    local stats="$work/stats"
    /usr/bin/time -f "%e %M" -o "$stats" "$@" </dev/null >/dev/null 2>&1
    cat "$stats"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

printf "%-4s %10s %10s %8s %12s %12s\n" target acm_s ffmpeg_s ratio acm_peak_kB ffm_peak_kB
for entry in "${targets[@]}"; do
    read -r name codec ffcodec ext <<<"$entry"
    : >"$work/acm.times"; : >"$work/ffm.times"; : >"$work/acm.mem"; : >"$work/ffm.mem"
    for ((round = 0; round < rounds; round++)); do
        read -r t m < <(measure "$acm" $token -i "$work/in.wav" -ab 128.00k -ac 2 -ar 44100.00 \
            -vol 256 -ss 00:00:00 -t 601 -vn -acodec "$codec" -y "$work/acm.$ext")
        echo "$t" >>"$work/acm.times"; echo "$m" >>"$work/acm.mem"
        read -r t m < <(measure ffmpeg -nostdin -y -i "$work/in.wav" -ss 00:00:00 -t 601 -vn \
            -b:a 128k -ac 2 -ar 44100 -c:a "$ffcodec" "$work/ffm.$ext")
        echo "$t" >>"$work/ffm.times"; echo "$m" >>"$work/ffm.mem"
    done
    a=$(median <"$work/acm.times"); f=$(median <"$work/ffm.times")
    am=$(sort -n "$work/acm.mem" | tail -1); fm=$(sort -n "$work/ffm.mem" | tail -1)
    printf "%-4s %10.2f %10.2f %8.3f %12d %12d\n" "$name" "$a" "$f" \
        "$(awk -v a="$a" -v f="$f" 'BEGIN {print (f > 0) ? a / f : 0}')" "$am" "$fm"
done

# Start-up: from the start of the process to its first progress line on the pipe, for a local
# file; beside it the floor, the time acm.exe takes to load its libraries and exit at once.
python3 - "$acm" "$token" "$work/in.wav" "$work/startup.mp3" <<'PY'
import statistics, subprocess, sys, time
acm, token, source, output = sys.argv[1:]
first_line, floor = [], []
for _ in range(20):
    start = time.monotonic()
    child = subprocess.Popen([acm, token, "-i", source, "-acodec", "mp3", "-y", output],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    line = child.stdout.readline()
    if line.startswith(b"size="):
        first_line.append((time.monotonic() - start) * 1000.0)
    child.stdin.write(b"q" + b"\0" * 9)
    child.stdin.flush()
    child.wait()
    start = time.monotonic()
    subprocess.run([acm], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    floor.append((time.monotonic() - start) * 1000.0)
print("start-up to first progress line: %.1f ms (median of %d); loading the libraries alone: %.1f ms"
      % (statistics.median(first_line), len(first_line), statistics.median(floor)))
PY
