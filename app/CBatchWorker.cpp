// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CBatchWorker.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

// Blocks until a worker that was never waited for has returned from its body.
CBatchWorker::~CBatchWorker() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CBatchWorker::Start(std::function<void()> body) {
    // Reset before the thread exists, so Running and Wait see an unfinished worker as soon as
    // Start returns.
    m_done = false;
    m_thread = std::thread([this, body = std::move(body)] {
        body();
        {
            // Set under the mutex so Wait cannot test the flag, miss this notify and then sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
    });
}

void CBatchWorker::Wait(const std::function<void()>& eachTurn) {
    if (!m_thread.joinable()) {
        return;
    }
    // A worker that already ended is joined at once, without a busy cursor.
    if (!m_done) {
        wxBusyCursor busy;
        wxWindowDisabler noInput;
        while (!m_done) {
            if (eachTurn) {
                eachTurn();
            }
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps at most 2 ms a turn so events keep flowing; the notify ends the wait early.
            m_ended.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_done.load(); });
        }
    }
    m_thread.join();
}
