#!/usr/bin/env bash
# Configures and builds one variant of the project.
#   scripts/build.sh [normal|sanitize]   (default: normal)
# Build folders: build/ for the normal build, build-sanitize/ for ASan+UBSan.
# QEL_WERROR=ON in the environment makes every compiler warning an error (the test script does).
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
case "$variant" in
    normal) dir=build; extra=() ;;
    sanitize) dir=build-sanitize; extra=(-DQEL_SANITIZE=ON) ;;
    *) echo "usage: $0 [normal|sanitize]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR="${QEL_WERROR:-OFF}" \
    "${extra[@]}" >/dev/null
cmake --build "$dir" -- -j"$(nproc)"
