#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Runs a command on a private virtual display and a private session bus, with the toolkits'
# accessibility bridge on, so that it can read the accessibility tree of programs it starts.
set -euo pipefail
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export XDG_CONFIG_HOME=$runtime/config XDG_STATE_HOME=$runtime/state XDG_DATA_HOME=$runtime/data
unset NO_AT_BRIDGE
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
