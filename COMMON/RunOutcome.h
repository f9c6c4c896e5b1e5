// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

/// How the last conversion of an engine ended.
enum class RunOutcome {
    None,      // nothing was run
    Converted, // the encoder ran to its end and reported success
    Failed,    // it could not be started, or it ended with a failure, or the run was refused
    Stopped,   // Stop ended it; the source is to be converted again
};
