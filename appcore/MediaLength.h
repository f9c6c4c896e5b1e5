// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

struct ConvertRequest;

// The length of a source as the list and the clip dialog show it.

/// The source's true length in seconds. The probe stores every length one second longer than it
/// measured it (and a source measured by the encoder's information mode in whole seconds only);
/// the demuxers' own measure, which the probe keeps, gives the fraction when it agrees.
double TrueLength(const ConvertRequest& request);

/// Whole seconds of a length, rounded up only when there is a fraction (a part of a millisecond
/// is the time base's rounding, no fraction): 10.000 gives 10, 10.2 gives 11.
int WholeSecondsUp(double seconds);
