#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Installs every Debian package needed to build, run and test Qel Audio Converter.
# Idempotent: when everything is present it only checks and returns.
#   scripts/install-deps.sh [--bench]
# --bench adds what only the comparison with other converters needs (bench/qelconv-vs-peers.sh).
set -euo pipefail

bench=0
case "${1:-}" in
    "") ;;
    --bench) bench=1 ;;
    *) echo "usage: $0 [--bench]" >&2; exit 2 ;;
esac

PACKAGES=(
    # build
    build-essential cmake ninja-build pkg-config clang-format ccache
    # the command line of qelconv
    libcli11-dev
    # window toolkit (GTK 3), with its html part (the help book)
    libwxgtk3.2-dev libx11-dev libgtk-3-dev
    # encoder and probe
    libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswresample-dev
    # preview playback
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-x
    # the end of a batch: the power-off request (gdbus), opening the output folder (xdg-open)
    libglib2.0-bin xdg-utils
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xfonts-base ffmpeg time desktop-file-utils
    # the accessibility test: a session bus, the accessibility bus and registry, AT-SPI from Python
    dbus-daemon at-spi2-core libatk-bridge2.0-0 python3-gi gir1.2-atspi-2.0
    # ATK, to name the self-painted controls for screen readers
    libatk1.0-dev
    # qelconv's tests and benchmark
    parallel
    # the Debian package: dpkg-shlibdeps finds its library dependencies and dpkg-buildflags gives
    # the hardening flags; the PNG icons drawn from the SVG; the package's checks
    dpkg-dev librsvg2-bin lintian appstream bash-completion
    # translations: the message catalogues (xgettext, msgfmt), the toolkit's own, and the
    # German locale the language tests run under
    gettext wx3.2-i18n locales
    # the single-window tests look for the program's windows on the display
    x11-utils
)

# The comparison's other converters: ffmpeg runs under GNU parallel (both above); SoundConverter
# converts in GStreamer pipelines, with LAME (good) for MP3 and the libav AAC encoder for M4A.
BENCH_PACKAGES=(soundconverter gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
    gstreamer1.0-libav dconf-gsettings-backend)
if [ "$bench" -eq 1 ]; then
    PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

# The language tests run the window under German; the locale must exist on the machine.
german_locale_missing() {
    ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ] && ! german_locale_missing; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]:-none}$(german_locale_missing && echo ", the locale de_DE.UTF-8"); run this script as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    echo "install-deps: installed ${missing[*]}"
fi
if german_locale_missing; then
    sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
    echo "install-deps: generated the locale de_DE.UTF-8"
fi
