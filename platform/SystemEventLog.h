// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

/// Writes one event to the system log under the source name "test": error events
/// (type 1) as errors, everything else as information. Returns 1 when it was written.
int WriteSystemEvent(int type, int id, const char* text);
