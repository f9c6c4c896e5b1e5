#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Runs one window test program on a private virtual display.
set -euo pipefail
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
