// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>

/// Another process holding a file as a converter holds the output it converts into: it makes the
/// file when missing (empty, as a claim is) and keeps an flock on it until it is killed, which
/// leaves the file as a run that died leaves it.
class OtherConverter {
public:
    explicit OtherConverter(const std::string& path);
    ~OtherConverter();
    OtherConverter(const OtherConverter&) = delete;
    OtherConverter& operator=(const OtherConverter&) = delete;

    bool Holds() const { return m_holds; }
    void Kill();

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};
