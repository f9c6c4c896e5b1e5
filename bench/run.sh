#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Builds the normal variant and prints every benchmark's figures.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh normal >/dev/null
echo "== first probe stage (window thread, per added file)"
./build/bin/probe_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== a batch of 30 short files through the batch driver, against the encoder alone"
./build/bin/batch_overhead_benchmark 30 5
echo "== main window: adding 30 files; the UI thread's longest gap during a batch"
./tests/run-under-xvfb.sh ./build/bin/window_benchmark 30 4 30
for script in bench/*.sh; do
    [ "$script" = bench/run.sh ] && continue
    echo "== $script"
    "$script"
done
