// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CPreviewPlayer.h"

#include "CGstPlayback.h"

namespace {

// How often a waiting seek looks whether the one under way has ended.
constexpr int kSeekTimerMs = 10;

} // namespace

CPreviewPlayer::CPreviewPlayer() {
    m_seekTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_graph == nullptr || !m_graph->ContinueSeek()) {
            m_seekTimer.Stop();
        }
    });
}

CPreviewPlayer::~CPreviewPlayer() {
    m_seekTimer.Stop();
}

int CPreviewPlayer::Open(const std::string& path, wxWindow* host) {
    m_path = path;
    Close();
    // A file that cannot be played still leaves an open player, one that fails its reads.
    auto graph = std::make_unique<CGstPlayback>();
    graph->Open(path, host);
    std::lock_guard<std::mutex> lock(m_graphMutex);
    m_graph = std::move(graph);
    return 1;
}

int CPreviewPlayer::Seek(double seconds) {
    if (m_graph == nullptr || !m_graph->Seek(seconds)) {
        return 0;
    }
    if (m_graph->Seeking() && !m_seekTimer.IsRunning()) {
        m_seekTimer.Start(kSeekTimerMs);
    }
    return 1;
}

bool CPreviewPlayer::Seeking() const {
    std::lock_guard<std::mutex> lock(m_graphMutex);
    return m_graph != nullptr && m_graph->Seeking();
}

bool CPreviewPlayer::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_graphMutex);
    return m_graph != nullptr;
}

int CPreviewPlayer::Play() {
    if (m_graph != nullptr) {
        m_graph->Run();
    }
    return 1;
}

int CPreviewPlayer::GetPosition(double* seconds) const {
    std::lock_guard<std::mutex> lock(m_graphMutex);
    return m_graph != nullptr && m_graph->GetPosition(seconds) ? 1 : 0;
}

int CPreviewPlayer::Close() {
    std::unique_ptr<CGstPlayback> graph;
    {
        std::lock_guard<std::mutex> lock(m_graphMutex);
        graph = std::move(m_graph);
    }
    m_seekTimer.Stop();
    // Released outside the lock: stopping the pipeline may take a moment.
    graph.reset();
    return 1;
}
