#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# qelconv against the other ways to convert a folder of files, in one run on one machine:
#   - ffmpeg + GNU parallel: one ffmpeg process per file, `parallel -j N`;
#   - SoundConverter's batch mode (`soundconverter -b`, GStreamer pipelines in one process,
#     its own `-j N` for the conversions side by side), run without a display.
# Same settings on every side as far as each allows: 128 kbit/s, 44100 Hz, stereo; MP3 CBR
# (LAME; SoundConverter always asks LAME for its slower quality 2, the others take LAME's
# default), M4A AAC-LC (FFmpeg's native AAC encoder on all three: SoundConverter uses it as
# avenc_aac when no fdkaacenc is installed).
# Cases: 300 WAV files of 1 s and 40 of 30 s (generated, 44.1 kHz stereo), to MP3 and M4A, with
# 1 and 2 jobs; each cell is the best of 3 runs, the sides taking turns within a round. Prints a
# table of seconds and the ratios qelconv / peer (below 1: qelconv is faster). Every run's
# outputs are counted and one of each side is probed (codec, profile, rate, channels, bit rate,
# length); qelconv's and ffmpeg's decoded outputs of one file are compared too.
#   bench/qelconv-vs-peers.sh [--quick] [--rounds N] [build folder]   (defaults: 3 rounds, build)
# --quick: 60 files of 1 s and 8 of 30 s, for a first look (ratios of small sets are noisier).
# Installs what the peers need with scripts/install-deps.sh --bench (as root, when missing) and
# builds qelconv when the build folder is the default one.
set -euo pipefail
cd "$(dirname "$0")/.."

small_count=300
long_count=40
rounds=3
build=build
while (($# > 0)); do
    case "$1" in
        --quick) small_count=60; long_count=8; shift ;;
        --rounds) rounds=$2; shift 2 ;;
        -h | --help) sed -n '4,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1; see --help" >&2; exit 2 ;;
        *) build=$1; shift ;;
    esac
done

./scripts/install-deps.sh --bench
if [ "$build" = build ]; then
    ./scripts/build.sh normal qelconv acm >/dev/null
fi
qelconv="$PWD/$build/bin/qelconv"
[ -x "$qelconv" ] || { echo "no $qelconv: build first (scripts/build.sh normal)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A stopped run cleans up too: bash leaves the EXIT trap out when a signal ends it.
trap 'exit 130' INT
trap 'exit 143' TERM
# SoundConverter keeps its settings in memory in batch mode; the rest of GLib must not reach
# for the user's session either.
export GSETTINGS_BACKEND=memory

# The sources: a tone of its own frequency with pink noise under it (so that the encoders have
# something to code), made two at a time.
make_sources() {
    local folder=$1 count=$2 seconds=$3
    mkdir -p "$folder"
    seq 1 "$count" | parallel -j 2 ffmpeg -nostdin -hide_banner -v error \
        -f lavfi -i "sine=frequency={}0:duration=$seconds" \
        -f lavfi -i "anoisesrc=color=pink:duration=$seconds:amplitude=0.1:seed={}" \
        -filter_complex "[0][1]amerge=inputs=2" -ar 44100 -c:a pcm_s16le "$folder/t{}.wav"
}
echo "making $small_count sources of 1 s and $long_count of 30 s..." >&2
make_sources "$work/small" "$small_count" 1
make_sources "$work/long" "$long_count" 30

# One conversion of a folder by one side; the outputs land below `out`.
convert() {
    local side=$1 folder=$2 target=$3 jobs=$4 out=$5
    case "$side" in
        qelconv)
            "$qelconv" --to "$target" --bitrate 128 --samplerate 44100 --channels 2 \
                --jobs "$jobs" --output "$out" "$folder" >/dev/null
            ;;
        ffmpeg)
            local codec=(-c:a libmp3lame -f mp3)
            [ "$target" = m4a ] && codec=(-c:a aac -profile:a aac_low -f ipod)
            mkdir -p "$out"
            find "$folder" -name '*.wav' -print0 |
                parallel -0 -j "$jobs" ffmpeg -nostdin -hide_banner -v error -y -i {} \
                    -b:a 128k -ar 44100 -ac 2 "${codec[@]}" "$out/{/.}.$target"
            ;;
        soundconverter)
            local mode=()
            [ "$target" = mp3 ] && mode=(-m cbr)
            env -u DISPLAY -u WAYLAND_DISPLAY soundconverter -b "$folder" -r -f "$target" \
                "${mode[@]}" -q 128 -j "$jobs" -o "$out" -e overwrite >/dev/null 2>&1
            ;;
    esac
}

# Fails the run unless `out` holds `count` outputs of `target` with the asked settings.
check_outputs() {
    local side=$1 out=$2 target=$3 count=$4 seconds=$5
    local found
    found=$(find "$out" -type f -name "*.$target" | wc -l)
    [ "$found" -eq "$count" ] ||
        { echo "$side wrote $found .$target files, not $count" >&2; exit 1; }
    local sample
    sample=$(find "$out" -type f -name "*.$target" | sort | head -1)
    local probe
    probe=$(ffprobe -v error -select_streams a:0 -show_entries \
        stream=codec_name,profile,sample_rate,channels,bit_rate:format=duration \
        -of default=noprint_wrappers=1 "$sample" | sort | tr '\n' ' ')
    local expected=mp3
    [ "$target" = m4a ] && expected=aac
    [[ " $probe" == *" codec_name=$expected "* && " $probe" == *" sample_rate=44100 "* &&
        " $probe" == *" channels=2 "* ]] ||
        { echo "$side's $sample is not $expected 44100 Hz stereo: $probe" >&2; exit 1; }
    [ "$target" = mp3 ] || [[ " $probe" == *" profile=LC "* ]] ||
        { echo "$side's $sample is not AAC-LC: $probe" >&2; exit 1; }
    awk -v p="$probe" -v s="$seconds" 'BEGIN {
        n = split(p, f, " ")
        for (i = 1; i <= n; ++i) { split(f[i], kv, "="); v[kv[1]] = kv[2] }
        # A second of AAC carries its priming and padding: a looser bound on the bit rate.
        ok = v["duration"] > s - 0.1 && v["duration"] < s + 0.1 &&
             (v["bit_rate"] == "N/A" || (v["bit_rate"] > 100000 && v["bit_rate"] < 160000))
        exit !ok }' || { echo "$side's $sample: not 128 kbit/s and $seconds s: $probe" >&2; exit 1; }
    echo "$side $target: $found files; $(basename "$sample"): $probe" >>"$work/probes"
}

# Prints the wall time of one conversion in seconds, after checking its outputs.
timed() {
    local side=$1 folder=$2 target=$3 jobs=$4 count=$5 seconds=$6
    local out="$work/out-$side"
    rm -rf "$out"
    local start end
    start=$(date +%s.%N)
    convert "$side" "$folder" "$target" "$jobs" "$out"
    end=$(date +%s.%N)
    check_outputs "$side" "$out" "$target" "$count" "$seconds"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

best() { sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

sides=(qelconv ffmpeg soundconverter)
: >"$work/probes"
rows=()
for set in "small $small_count 1" "long $long_count 30"; do
    read -r name count seconds <<<"$set"
    for target in mp3 m4a; do
        for jobs in 1 2; do
            echo "$count x $seconds s to $target, --jobs $jobs..." >&2
            declare -A times=()
            for ((round = 1; round <= rounds; ++round)); do
                for side in "${sides[@]}"; do
                    times[$side]+="$(timed "$side" "$work/$name" "$target" "$jobs" "$count" \
                        "$seconds") "
                done
            done
            q=$(tr ' ' '\n' <<<"${times[qelconv]}" | grep . | best)
            f=$(tr ' ' '\n' <<<"${times[ffmpeg]}" | grep . | best)
            s=$(tr ' ' '\n' <<<"${times[soundconverter]}" | grep . | best)
            rows+=("$(printf '%-10s %-4s %4s %9.2f %9.2f %9.2f %8s %8s' "${count}x${seconds}s" \
                "$target" "$jobs" "$q" "$f" "$s" "$(ratio "$q" "$f")" "$(ratio "$q" "$s")")")
            echo "  ${rows[-1]}" >&2
            unset times
        done
    done
done

# The same source through qelconv and ffmpeg: identical settings should decode alike.
declare -A same=()
for target in mp3 m4a; do
    rm -rf "$work/out-qelconv" "$work/out-ffmpeg"
    convert qelconv "$work/long" "$target" 2 "$work/out-qelconv"
    convert ffmpeg "$work/long" "$target" 2 "$work/out-ffmpeg"
    a=$(ffmpeg -nostdin -v error -i "$work/out-qelconv/t1.$target" -f s16le - | md5sum | cut -c1-32)
    b=$(ffmpeg -nostdin -v error -i "$work/out-ffmpeg/t1.$target" -f s16le - | md5sum | cut -c1-32)
    same[$target]=$([ "$a" = "$b" ] && echo identical || echo different)
done

echo
echo "Outputs counted after every run; one file of each side and target probed:"
sort -u "$work/probes" | awk '!seen[$1 $2]++' | sed 's/^/  /'
echo "Decoded t1 of the 30 s files, qelconv against ffmpeg: mp3 ${same[mp3]}, m4a ${same[m4a]}"
echo
echo "Wall time in seconds, best of $rounds; ratios qelconv / peer (below 1: qelconv faster)."
echo "ffmpeg = one ffmpeg per file under GNU parallel -j N; sc = SoundConverter -b -j N."
printf '%-10s %-4s %4s %9s %9s %9s %8s %8s\n' files to jobs qelconv ffmpeg sc q/ffmpeg q/sc
printf '%s\n' "${rows[@]}"
echo "($(nproc) cores seen; $(uptime | sed 's/.*load average/load average/'))"
