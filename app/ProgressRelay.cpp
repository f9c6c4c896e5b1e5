// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ProgressRelay.h"

#include <utility>

ProgressRelay::ProgressRelay(Post post, Show show)
    : m_post(std::move(post)), m_show(std::move(show)) {}

void ProgressRelay::Send(Value value) {
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The rows of a batch come one after the other: only the last stored one can be
        // this value's row.
        if (!m_pending.empty() && m_pending.back().row == value.row) {
            m_pending.back() = std::move(value);
        } else {
            m_pending.push_back(std::move(value));
        }
        if (!m_onItsWay) {
            m_onItsWay = true;
            ++m_posted;
            post = true;
        }
    }
    if (post) {
        m_post([this] { Deliver(); });
    }
}

void ProgressRelay::Deliver() {
    std::vector<Value> values;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        values.swap(m_pending);
        m_onItsWay = false;
    }
    for (const Value& value : values) {
        m_show(value);
    }
}

size_t ProgressRelay::Posted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted;
}
