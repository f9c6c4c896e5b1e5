#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Saves a picture of the controls gallery as drawn on a private virtual display.
#   controls/gallery/screenshot.sh [OUTPUT.png]   (default: build/gallery.png)
# Build first with ./scripts/build.sh normal.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/gallery.png}
exec ./tests/run-under-xvfb.sh ./build/bin/qel-controls-gallery --screenshot "$out"
