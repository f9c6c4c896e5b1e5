// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "TraceOutlet.h"

#include <mutex>
#include <string>

/// A trace outlet that passes every text on to the trace and keeps, for the conversion under
/// way, the one line that says best why it failed: the engine's refusal ("Not converted: ..."),
/// else the encoder's last line that tells of an error, else the engine's "Conversion failed"
/// line. The failure box shows it, so that the user learns the reason without the trace.
class FailureReasonOutlet : public TraceOutlet {
public:
    explicit FailureReasonOutlet(TraceOutlet& next) : m_next(next) {}
    int TraceWrite(const char* text) override;

    /// A conversion begins: the reasons of the one before are forgotten, and the next text
    /// traced (the encoder's command line, which may name a file called "error") is not taken
    /// for a reason.
    void BeginConversion();
    /// The reason for the failure of the conversion since BeginConversion, one line without its
    /// end; empty when nothing traced told one.
    std::string Reason() const;

private:
    TraceOutlet& m_next;
    mutable std::mutex m_mutex;
    bool m_skipCommandLine = false;
    std::string m_refusal;
    std::string m_error;
    std::string m_failure;
};
