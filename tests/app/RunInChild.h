// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <functional>

/// Runs `body` in a child process and returns its exit status (1 when it returned false, 0 when
/// true; 125 when the child could not be made as asked). With `unprivileged`, a child of the
/// super-user first becomes the user "nobody", so that permissions hold for it as for anyone.
int RunInChild(const std::function<bool()>& body, bool unprivileged);
