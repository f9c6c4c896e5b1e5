#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Installs what is missing, builds the converter and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Only what is started: the program (with the encoder and the help book it depends on) and the
# command-line converter; the tests and benchmarks are built by scripts/test.sh.
./scripts/build.sh normal qel-audio-converter acm qelconv

# Without a session bus the desktop settings backend cannot reach its store and warns on every
# write; an in-memory store keeps the terminal readable. A chosen backend is left as it is.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} && -z ${GSETTINGS_BACKEND:-} ]]; then
    export GSETTINGS_BACKEND=memory
fi
exec ./build/bin/qel-audio-converter "$@"
