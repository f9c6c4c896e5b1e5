#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Installs what is missing, builds the normal and the sanitizer variant, runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/format.sh --check
./scripts/license-headers.sh --check
for variant in normal sanitize; do
    QEL_WERROR=ON ./scripts/build.sh "$variant"
done

status=0
echo "== tests: normal build"
(cd build && ctest --output-on-failure -j2) || status=1
echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
(cd build-sanitize &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
    ctest --output-on-failure -j2) || status=1
exit $status
