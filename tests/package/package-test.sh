#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout, builds the Debian package,
# checks its control data, extracts it into a temporary root and converts a generated tone with
# the extracted programs. Touches nothing outside its temporary folder.
#   tests/package/package-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(readlink -f "$1")
source=$(readlink -f "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-package-test.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check_file() { [ -f "$1" ] || fail "missing file $1"; }
check_exec() { if [ ! -f "$1" ] || [ ! -x "$1" ]; then fail "missing or not executable: $1"; fi; }

# The expected contents of the application folder.
programs=(qel-audio-converter acm.exe)
launchers=(qel-audio-converter)
if [ -f "$build/packaging/launchers/qelconv" ]; then
    programs+=(qelconv)
    launchers+=(qelconv)
fi

# Checks an installed tree below prefix $1.
check_layout() {
    local prefix=$1 app=$1/lib/qel-audio-converter
    for p in "${programs[@]}"; do check_exec "$app/$p"; done
    for l in "${launchers[@]}"; do check_exec "$prefix/bin/$l"; done
    for h in "$source"/res/help/*; do check_file "$app/help/$(basename "$h")"; done
    # Nothing else: no test programs or benchmarks.
    local extra
    extra=$(cd "$app" && find . -mindepth 1 -maxdepth 1 ! -name help -printf '%f\n' | sort)
    [ "$extra" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
        fail "unexpected application folder contents: ${extra//$'\n'/ }"
    extra=$(cd "$prefix/bin" && find . -mindepth 1 -printf '%f\n' | sort)
    [ "$extra" = "$(printf '%s\n' "${launchers[@]}" | sort)" ] ||
        fail "unexpected bin contents: ${extra//$'\n'/ }"
    local desktop=$prefix/share/applications/qel-audio-converter.desktop
    check_file "$desktop"
    check_file "$prefix/share/icons/hicolor/scalable/apps/qel-audio-converter.svg"
    check_file "$prefix/share/locale/de/LC_MESSAGES/qel-audio-converter.mo"
    if [ -f "$desktop" ]; then
        desktop-file-validate "$desktop" || fail "desktop entry does not validate"
        local exec icon
        exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
        icon=$(sed -n 's/^Icon=//p' "$desktop")
        case "$exec" in
            /*) [ "$(dirname "$exec")" = /usr/bin ] || fail "Exec=$exec is not on bin/" ;;
            *) ;;
        esac
        [ -x "$prefix/bin/$(basename "$exec")" ] || fail "Exec=$exec names no launcher on bin/"
        [ "$icon" = qel-audio-converter ] || fail "Icon=$icon does not name the installed icon"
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
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libavformat libavcodec libavutil libswresample libwxbase3.2 libwxgtk3.2 \
    libgstreamer1.0 libgstreamer-plugins-base1.0 \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-x \
    libglib2.0-bin xdg-utils; do
    grep -q "\(^\|[ ,]\)$dep" <<<"$depends" || fail "Depends lacks $dep"
done

echo "== dpkg-deb -x into a temporary root"
dpkg-deb -x "$deb" "$work/root"
check_layout "$work/root/usr"
if dpkg-deb -c "$deb" | grep -Eq '_tests$|-tests$|benchmark|fake_encoder|gallery|engine-demo'; then
    fail "the package holds test programs or benchmarks"
fi

echo "== converting with the extracted programs"
mkdir -p "$work/home" "$work/out"
ffmpeg -nostdin -loglevel error -f lavfi -i sine=duration=2 "$work/in.wav"
check_duration() {
    local file=$1 d
    [ -s "$file" ] || { fail "no output $file"; return; }
    d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
    awk -v d="$d" 'BEGIN { exit !(d > 1.8 && d < 2.3) }' ||
        fail "$file lasts $d s, not about 2 s"
}
app=$work/root/usr/lib/qel-audio-converter
(cd "$work/out" && HOME=$work/home "$app/acm.exe" hhs-zhuw-xqcfyibrgrqtmv -i "$work/in.wav" \
    -ab 128.00k -ac 2 -ar 44100.00 -vn -acodec mp3 -y "$work/out/acm.mp3") ||
    fail "acm.exe failed"
check_duration "$work/out/acm.mp3"

# The launcher on bin/ starts the window program, which without a display says so and ends.
message=$(cd "$work/out" || exit 0
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$work/root/usr/bin/qel-audio-converter" 2>&1 ||
        true)
grep -q "needs a graphical display" <<<"$message" ||
    fail "the launcher did not start the program: $message"

# The command-line converter, when the build has it, through its launcher on bin/, as a user who
# cannot write into the application folder: its settings and trace go below that user's HOME.
if [[ " ${launchers[*]} " == *" qelconv "* ]]; then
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
    (cd "$work/out/qelconv" && "${as_user[@]}" env HOME="$work/home" XDG_CONFIG_HOME='' \
        XDG_STATE_HOME='' "$work/root/usr/bin/qelconv" --to mp3 --output "$work/out/qelconv" \
        "$work/in.wav") || fail "qelconv failed"
    check_duration "$work/out/qelconv/in.mp3"
    # Each run writes a trace of its own, "qelconv-<time>-<pid>.dbg".
    traces=("$work/home/.local/state/qel-audio-converter"/qelconv-*.dbg)
    check_file "${traces[0]}"
    [ -d "$work/home/.config/qel-audio-converter" ] ||
        fail "no settings folder below HOME/.config"
    for f in "$app"/qel.dbg "$app"/option.ini "$app"/qelconv-*.dbg; do
        [ ! -e "$f" ] || fail "qelconv wrote $(basename "$f") into the application folder"
    done
fi

if [ "$failures" -ne 0 ]; then
    echo "package test: $failures failure(s)" >&2
    exit 1
fi
echo "package test: passed"
