#include "CPreviewPlayer.h"

#include "CGstPlayback.h"

CPreviewPlayer::CPreviewPlayer() = default;

CPreviewPlayer::~CPreviewPlayer() = default;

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
    return m_graph != nullptr && m_graph->Seek(seconds) ? 1 : 0;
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
    // Released outside the lock: stopping the pipeline may take a moment.
    graph.reset();
    return 1;
}
