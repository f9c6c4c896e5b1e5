#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Configures and builds one variant of the project.
#   scripts/build.sh [normal|sanitize] [target...]   (default: normal, every target)
# Build folders: build/ for the normal build, build-sanitize/ for ASan+UBSan.
# QEL_WERROR=ON in the environment makes every compiler warning an error (the test script does).
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
case "$variant" in
    normal) dir=build; extra=() ;;
    sanitize) dir=build-sanitize; extra=(-DQEL_SANITIZE=ON) ;;
    *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac

# A compiler cache, when present, lets several checkouts and both variants share unchanged objects.
# The test programs and the window library use precompiled headers: the cache takes them only
# when it may ignore the header's own macros and time stamps (the header is made in the same
# build, just before its users).
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR="${QEL_WERROR:-OFF}" \
    "${launcher[@]}" "${extra[@]}" >/dev/null
if ((${#targets[@]} > 0)); then
    cmake --build "$dir" --target "${targets[@]}" -- -j"$(nproc)"
else
    cmake --build "$dir" -- -j"$(nproc)"
fi
