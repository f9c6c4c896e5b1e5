#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Qel Audio Converter.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake ninja-build pkg-config clang-format ccache
    # the command line of qelconv
    libcli11-dev
    # window toolkit (GTK 3), with its media and html parts
    libwxgtk3.2-dev libwxgtk-media3.2-dev libx11-dev libgtk-3-dev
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
    # qelconv's tests and benchmark
    parallel
    # the Debian package: dpkg-shlibdeps finds its library dependencies and dpkg-buildflags gives
    # the hardening flags; the PNG icons drawn from the SVG; the package's checks
    dpkg-dev librsvg2-bin lintian appstream bash-completion
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: installed ${missing[*]}"
