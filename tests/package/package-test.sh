#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Installs the build into a temporary prefix and checks the layout, builds the Debian package,
# checks its control data and runs lintian on it, extracts it into a temporary root and runs the
# extracted programs there: their --version and --help, the manual pages and the completion
# against qelconv's own options, a conversion as a user who cannot write the application folder,
# and runs as root that must write nothing below the installed prefix. Touches nothing outside its
# temporary folder.
#   tests/package/package-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(readlink -f "$1")
source=$(readlink -f "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-package-test.XXXXXX")
window_pid=
cleanup() {
    if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check_file() { [ -f "$1" ] || fail "missing file $1"; }
check_exec() { if [ ! -f "$1" ] || [ ! -x "$1" ]; then fail "missing or not executable: $1"; fi; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { fail "no project version in $build/CMakeCache.txt"; exit 1; }
maintainer=$(sed -n 's/^Upstream-Contact: //p' "$source/packaging/debian/copyright")
metainfo_id=org.example.qel_audio.converter

# The expected contents of the application folder and of bin/: both programs, always.
programs=(qel-audio-converter acm.exe qelconv)
launchers=(qel-audio-converter qelconv)
manuals=(qel-audio-converter qelconv)
icon_sizes=(16 22 24 32 48 64 128 256)
# Media types the desktop entry must offer the program for, besides the older ones.
mime_types=(audio/flac audio/x-opus+ogg audio/x-aiff audio/x-wav video/x-matroska video/webm)

# The width and height of a PNG file, read from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

# Checks an installed tree below prefix $1.
check_layout() {
    local prefix=$1 app=$1/lib/qel-audio-converter data=$1/share/qel-audio-converter
    local doc=$1/share/doc/qel-audio-converter
    for p in "${programs[@]}"; do check_exec "$app/$p"; done
    for l in "${launchers[@]}"; do check_exec "$prefix/bin/$l"; done
    for h in "$source"/res/help/*; do check_file "$data/help/$(basename "$h")"; done
    # The file system hierarchy: executables on bin/, the application folder below lib/, every
    # data file below share/, nothing else.
    local extra
    extra=$(cd "$prefix" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
    [ "$extra" = "bin lib share " ] || fail "unexpected folders below the prefix: $extra"
    extra=$(cd "$prefix/lib" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | tr '\n' ' ')
    [ "$extra" = "qel-audio-converter " ] || fail "unexpected contents of lib/: $extra"
    # The application folder holds the programs alone: no help, no test programs or benchmarks.
    extra=$(cd "$app" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
    [ "$extra" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
        fail "unexpected application folder contents: ${extra//$'\n'/ }"
    extra=$(cd "$prefix/bin" && find . -mindepth 1 -printf '%f\n' | sort)
    [ "$extra" = "$(printf '%s\n' "${launchers[@]}" | sort)" ] ||
        fail "unexpected bin contents: ${extra//$'\n'/ }"

    check_file "$doc/copyright"
    check_file "$doc/changelog.Debian.gz"
    if [ -f "$doc/changelog.Debian.gz" ]; then
        gzip -dc "$doc/changelog.Debian.gz" | head -1 |
            grep -qF "qel-audio-converter ($version-" ||
            fail "the changelog's last entry is not version $version"
    fi
    for m in "${manuals[@]}"; do
        local page=$prefix/share/man/man1/$m.1.gz
        check_file "$page"
        [ -f "$page" ] || continue
        gzip -t "$page" || fail "$page is not gzip data"
        local warnings
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
            >/dev/null)
        [ -z "$warnings" ] || fail "manual page $m: $warnings"
    done
    check_file "$prefix/share/bash-completion/completions/qelconv"

    local desktop=$prefix/share/applications/qel-audio-converter.desktop
    check_file "$desktop"
    check_file "$prefix/share/icons/hicolor/scalable/apps/qel-audio-converter.svg"
    check_file "$prefix/share/locale/de/LC_MESSAGES/qel-audio-converter.mo"
    for s in "${icon_sizes[@]}"; do
        local png=$prefix/share/icons/hicolor/${s}x$s/apps/qel-audio-converter.png
        check_file "$png"
        [ ! -f "$png" ] || [ "$(png_size "$png")" = "${s}x$s" ] ||
            fail "$png is $(png_size "$png"), not ${s}x$s"
    done
    if [ -f "$desktop" ]; then
        desktop-file-validate "$desktop" || fail "desktop entry does not validate"
        local exec icon mime
        exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
        icon=$(sed -n 's/^Icon=//p' "$desktop")
        mime=$(sed -n 's/^MimeType=//p' "$desktop")
        case "$exec" in
            /*) [ "$(dirname "$exec")" = /usr/bin ] || fail "Exec=$exec is not on bin/" ;;
            *) ;;
        esac
        [ -x "$prefix/bin/$(basename "$exec")" ] || fail "Exec=$exec names no launcher on bin/"
        [ "$icon" = qel-audio-converter ] || fail "Icon=$icon does not name the installed icon"
        for t in "${mime_types[@]}"; do
            [[ ";$mime" == *";$t;"* ]] || fail "the desktop entry's MimeType lacks $t"
        done
    fi
    local metainfo=$prefix/share/metainfo/$metainfo_id.metainfo.xml
    check_file "$metainfo"
    if [ -f "$metainfo" ]; then
        appstreamcli validate --no-net --pedantic "$metainfo" ||
            fail "the AppStream metadata does not validate"
        grep -q "<release version=\"$version\"" "$metainfo" ||
            fail "the AppStream metadata names no release $version"
        grep -q "<launchable type=\"desktop-id\">qel-audio-converter.desktop<" "$metainfo" ||
            fail "the AppStream metadata does not launch the desktop entry"
    fi
}

echo "== cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
check_layout "$work/prefix"
# A launcher starts the program of the application folder, also through a symlink to it.
for l in "${launchers[@]}"; do
    # shellcheck disable=SC2016 # the launcher's own text
    target=$(sed -n 's|^exec "$here/\([^"]*\)".*|\1|p' "$work/prefix/bin/$l")
    [ "$(readlink -f "$work/prefix/bin/$target")" = "$work/prefix/lib/qel-audio-converter/$l" ] ||
        fail "launcher $l does not start lib/qel-audio-converter/$l"
done

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log") || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    exit 1
}
debs=("$work"/cpack/qel-audio-converter_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "no single .deb built"
    exit 1
fi
deb=${debs[0]}
dpkg-deb -I "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = qel-audio-converter ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "wrong section"
deb_version=$(dpkg-deb -f "$deb" Version)
[[ "$deb_version" == "$version"-* ]] || fail "package version $deb_version is not $version-N"
if [ -z "$maintainer" ] || [ "$(dpkg-deb -f "$deb" Maintainer)" != "$maintainer" ]; then
    fail "Maintainer $(dpkg-deb -f "$deb" Maintainer) is not the upstream contact $maintainer"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libavformat libavcodec libavutil libswresample libwxbase3.2 libwxgtk3.2 \
    libgstreamer1.0 libgstreamer-plugins-base1.0 \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-x \
    libglib2.0-bin xdg-utils; do
    grep -q "\(^\|[ ,]\)$dep" <<<"$depends" || fail "Depends lacks $dep"
done

echo "== lintian"
# Any error or warning fails; the informational tags are shown, not counted. (Run as root it
# warns about that on stderr, which is not a tag.)
lintian --display-info --fail-on error,warning "$deb" 2>"$work/lintian.err" | tee "$work/lintian.log" ||
    fail "lintian found errors or warnings"
if grep -Eq '^[EW]: ' "$work/lintian.log"; then fail "lintian found errors or warnings"; fi
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true

echo "== dpkg-deb -x into a temporary root"
dpkg-deb -x "$deb" "$work/root"
check_layout "$work/root/usr"
if dpkg-deb -c "$deb" | grep -Eq '_tests$|-tests$|benchmark|fake_encoder|gallery|engine-demo'; then
    fail "the package holds test programs or benchmarks"
fi
usr=$work/root/usr
app=$usr/lib/qel-audio-converter
mkdir -p "$work/home" "$work/out"

echo "== --version and --help"
# Both answer on the terminal, without a display and without opening a window.
for p in "${launchers[@]}"; do
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$usr/bin/$p" --version 2>&1) ||
        fail "$p --version failed: $answer"
    [ "$answer" = "$p $version (Qel Audio Converter)" ] || fail "$p --version says: $answer"
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$usr/bin/$p" --help 2>&1) ||
        fail "$p --help failed: $answer"
    grep -q "^Usage: $p " <<<"$answer" || fail "$p --help says: $answer"
done

echo "== manual pages and completion against qelconv's own options"
options=$("$usr/bin/qelconv" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
completion=$usr/share/bash-completion/completions/qelconv
# Completes the words $@ (the last one is being typed) with the installed completion.
complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion
        source "$1"; shift
        COMP_WORDS=(qelconv "$@"); COMP_CWORD=$#
        COMP_LINE="qelconv $*"; COMP_POINT=${#COMP_LINE}
        _qelconv qelconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' complete "$completion" "$@" | sort -V | tr '\n' ' '
}
# The values qelconv allows for an option, as its refusal of a wrong one lists them.
allowed_values() {
    { "$usr/bin/qelconv" "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*; allowed: //p' | tr -d ',' | tr ' ' '\n' |
        sort -V | tr '\n' ' '
}
page_text=$(LC_ALL=C MANWIDTH=200 man -l "$usr/share/man/man1/qelconv.1.gz")
offered=$(complete_words --)
[ -n "$options" ] || fail "qelconv --help lists no options"
for o in $options; do
    grep -q -- "$o\b" <<<"$page_text" || fail "the manual page of qelconv lacks $o"
    [[ " $offered" == *" $o "* ]] || fail "the completion does not offer $o"
done
for target in mp3 wma aac m4a; do
    expected=$(allowed_values --to "$target" --bitrate 0 x)
    [ -n "$expected" ] || fail "qelconv lists no bit rates for $target"
    got=$(complete_words --to "$target" --bitrate '')
    [ "$got" = "$expected" ] || fail "bit rates completed for $target: $got; qelconv: $expected"
done
got=$(complete_words --to '')
[ "$got" = "$(allowed_values --to x x)" ] || fail "targets completed: $got"
got=$(complete_words --samplerate '')
[ "$got" = "$(allowed_values --samplerate 1 x)" ] || fail "sample rates completed: $got"
got=$(complete_words --channels '')
[ "$got" = "$(allowed_values --channels 3 x)" ] || fail "channels completed: $got"

echo "== converting with the extracted programs"
ffmpeg -nostdin -loglevel error -f lavfi -i sine=duration=2 "$work/in.wav"
check_duration() {
    local file=$1 d
    [ -s "$file" ] || { fail "no output $file"; return; }
    d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
    awk -v d="$d" 'BEGIN { exit !(d > 1.8 && d < 2.3) }' ||
        fail "$file lasts $d s, not about 2 s"
}
(cd "$work/out" && HOME=$work/home "$app/acm.exe" hhs-zhuw-xqcfyibrgrqtmv -i "$work/in.wav" \
    -ab 128.00k -ac 2 -ar 44100.00 -vn -acodec mp3 -y "$work/out/acm.mp3") ||
    fail "acm.exe failed"
check_duration "$work/out/acm.mp3"

# The launcher on bin/ starts the window program, which without a display says so and ends.
message=$(cd "$work/out" || exit 0
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$usr/bin/qel-audio-converter" 2>&1 ||
        true)
grep -q "needs a graphical display" <<<"$message" ||
    fail "the launcher did not start the program: $message"

# The state of every file and folder below the installed root, to tell whether a run wrote there
# (a folder's times change even when a file is made and removed again).
snapshot() { find "$work/root" -printf '%p %y %m %s %T@ %C@\n' | sort; }

# The command-line converter through its launcher on bin/, as a user who cannot write into the
# application folder: its settings and trace go below that user's HOME.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    # Root writes anywhere: convert as the unprivileged user "nobody" instead.
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$work"
    chmod 644 "$work/in.wav"
    mkdir -p "$work/out/qelconv"
    chown 65534:65534 "$work/home" "$work/out/qelconv"
else
    chmod -R a-w "$app"
    mkdir -p "$work/out/qelconv"
fi
before=$(snapshot)
(cd "$work/out/qelconv" && "${as_user[@]}" env HOME="$work/home" XDG_CONFIG_HOME='' \
    XDG_STATE_HOME='' "$usr/bin/qelconv" --to mp3 --output "$work/out/qelconv" \
    "$work/in.wav") || fail "qelconv failed"
check_duration "$work/out/qelconv/in.mp3"
# Each run writes a trace of its own, "qelconv-<time>-<pid>.dbg".
traces=("$work/home/.local/state/qel-audio-converter"/qelconv-*.dbg)
check_file "${traces[0]}"
[ -d "$work/home/.config/qel-audio-converter" ] ||
    fail "no settings folder below HOME/.config"

# Root, who could write the installed folders, writes nothing there either: the command-line
# converter, and the window program until it has opened its trace.
if [ "$(id -u)" -eq 0 ]; then
    echo "== runs as root leave the installed tree alone"
    mkdir -p "$work/roothome" "$work/out/root"
    (cd "$work/out/root" && env HOME="$work/roothome" XDG_CONFIG_HOME='' XDG_STATE_HOME='' \
        "$usr/bin/qelconv" --to m4a --output "$work/out/root" "$work/in.wav") ||
        fail "qelconv as root failed"
    check_duration "$work/out/root/in.m4a"
    traces=("$work/roothome/.local/state/qel-audio-converter"/qelconv-*.dbg)
    check_file "${traces[0]}"

    trace=$work/roothome/.local/state/qel-audio-converter/qel.dbg
    rm -f "$trace"
    (cd "$work/out/root" && HOME="$work/roothome" XDG_CONFIG_HOME='' XDG_STATE_HOME='' \
        "$source/tests/run-under-xvfb.sh" "$usr/bin/qel-audio-converter" >"$work/window.log" 2>&1) &
    runner=$!
    # The window program is the process running the extracted executable; it is ended by its pid.
    # It has started once it has opened its trace, wherever that is.
    for _ in $(seq 1 600); do
        if [ -z "$window_pid" ]; then
            for proc in /proc/[0-9]*; do
                if [ "$proc/exe" -ef "$app/qel-audio-converter" ]; then
                    window_pid=${proc#/proc/}
                fi
            done
        fi
        [ -n "$window_pid" ] && { [ -f "$trace" ] || [ -f "$app/qel.dbg" ]; } && break
        kill -0 "$runner" 2>/dev/null || break
        sleep 0.1
    done
    [ ! -f "$app/qel.dbg" ] || fail "the window program as root put its trace in $app"
    if [ -n "$window_pid" ] && [ -f "$trace" ]; then
        # Long enough for the window to be up after its trace was opened.
        sleep 1
        kill "$window_pid" 2>/dev/null || true
    else
        fail "the window program did not start as root: $(cat "$work/window.log")"
        [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
    fi
    wait "$runner" 2>/dev/null || true
    window_pid=
fi
after=$(snapshot)
[ "$before" = "$after" ] ||
    fail "runs wrote below the installed root: $(diff <(echo "$before") <(echo "$after") | head -20)"

if [ "$failures" -ne 0 ]; then
    echo "package test: $failures failure(s)" >&2
    exit 1
fi
echo "package test: passed"
