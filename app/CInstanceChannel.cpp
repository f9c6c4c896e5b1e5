// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CInstanceChannel.h"

#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr const char* kTopic = "files";
// How long a later start waits for a window that holds the lock but is not yet listening.
constexpr auto kAnswerWait = std::chrono::seconds(5);
constexpr auto kAnswerPoll = std::chrono::milliseconds(50);
// How often files the window could not take yet are offered again.
constexpr int kRetryMs = 250;

// A short, stable name for a settings file: FNV-1a of its path.
std::string KeyOf(const std::string& settingsFile) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : settingsFile) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Whether a process holds the lock on the lock file. The lock ends with its holder, whatever
// the file says: a file left by a program that crashed, or one whose process number now belongs
// to another program, is held by nobody.
bool LockIsHeld(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return held;
}

std::string Stem(const std::string& settingsFile, const std::string& folder) {
    return folder + "/qel-audio-converter-" + KeyOf(settingsFile);
}

/// The first start's end of one later start's connection.
class FilesConnection : public wxConnection {
public:
    explicit FilesConnection(CInstanceChannel& channel) : m_channel(channel) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override {
        m_channel.Receive(CInstanceChannel::Unpack(static_cast<const char*>(data), size));
        return true;
    }

private:
    CInstanceChannel& m_channel;
};

class FilesServer : public wxServer {
public:
    explicit FilesServer(CInstanceChannel& channel) : m_channel(channel) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        return topic == kTopic ? new FilesConnection(m_channel) : nullptr;
    }

private:
    CInstanceChannel& m_channel;
};

} // namespace

CInstanceChannel::CInstanceChannel(const std::string& settingsFile, const std::string& folder)
    : m_lockPath(folder.empty() ? "" : LockPath(settingsFile, folder)),
      m_socketPath(folder.empty() ? "" : SocketPath(settingsFile, folder)) {
    // The timer tells itself: the channel is no window to own it.
    m_retry.SetOwner(&m_retry);
    m_retry.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Deliver(); });
}

CInstanceChannel::~CInstanceChannel() {
    m_retry.Stop();
    if (m_server) {
        // The socket goes before the lock, so that a start that takes the lock never finds the
        // socket of a window that has ended.
        m_server.reset();
        std::remove(m_socketPath.c_str());
    }
    m_checker.reset();
}

std::string CInstanceChannel::RuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!folder || *folder != '/' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "";
    }
    return folder;
}

std::string CInstanceChannel::LockPath(const std::string& settingsFile, const std::string& folder) {
    return Stem(settingsFile, folder) + ".lock";
}

std::string CInstanceChannel::SocketPath(const std::string& settingsFile,
                                         const std::string& folder) {
    return Stem(settingsFile, folder) + ".sock";
}

std::string CInstanceChannel::Pack(const wxArrayString& files) {
    std::string data;
    for (const wxString& file : files) {
        data += file.utf8_string();
        data += '\0';
    }
    return data;
}

wxArrayString CInstanceChannel::Unpack(const char* data, size_t size) {
    wxArrayString files;
    size_t start = 0;
    for (size_t i = 0; data && i < size; ++i) {
        if (data[i] == '\0') {
            if (i > start) {
                files.Add(wxString::FromUTF8(data + start, i - start));
            }
            start = i + 1;
        }
    }
    return files;
}

CInstanceChannel::Role CInstanceChannel::Start(const wxArrayString& files) {
    if (m_lockPath.empty()) {
        return Role::Alone;
    }
    // The checker's own notes (a stale lock it removed) are no news for the user.
    wxLogNull quiet;
    // The checker takes a name and the folder that holds it (else the home folder).
    const size_t slash = m_lockPath.rfind('/');
    const wxString name = wxString::FromUTF8(m_lockPath.substr(slash + 1));
    const wxString folder = wxString::FromUTF8(m_lockPath.substr(0, slash));
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    bool created = m_checker->Create(name, folder);
    if ((!created || m_checker->IsAnotherRunning()) && !LockIsHeld(m_lockPath)) {
        // A lock file nobody holds (unreadable, or naming a process that is not ours): the
        // window that made it has ended without removing it.
        m_checker.reset();
        unlink(m_lockPath.c_str());
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        created = m_checker->Create(name, folder);
    }
    if (!created) {
        m_checker.reset();
        return Role::Alone;
    }
    if (!m_checker->IsAnotherRunning()) {
        // Creating the server removes a socket a crashed window left behind.
        auto server = std::make_unique<FilesServer>(*this);
        if (!server->Create(wxString::FromUTF8(m_socketPath))) {
            return Role::Alone;
        }
        m_server = std::move(server);
        return Role::First;
    }
    m_checker.reset();
    // The window holding the lock may be between taking it and listening.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    while (!SendTo(m_socketPath, files)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return Role::Alone;
        }
        std::this_thread::sleep_for(kAnswerPoll);
    }
    return Role::HandedOver;
}

bool CInstanceChannel::SendTo(const std::string& socketPath, const wxArrayString& files) {
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(
        client.MakeConnection("localhost", wxString::FromUTF8(socketPath), kTopic));
    if (!connection) {
        return false;
    }
    const std::string data = Pack(files);
    // Execute sends nothing for an empty block: one NUL stands for "no files".
    const bool sent = data.empty() ? connection->Execute("\0", 1, wxIPC_PRIVATE)
                                   : connection->Execute(data.data(), data.size(), wxIPC_PRIVATE);
    connection->Disconnect();
    return sent;
}

void CInstanceChannel::Receive(const wxArrayString& files) {
    m_pending.push_back(files);
    // Delivered from the event loop, not from inside the socket's handler.
    m_retry.StartOnce(1);
}

void CInstanceChannel::Deliver() {
    while (!m_pending.empty()) {
        if (!m_handler || !m_handler(m_pending.front())) {
            m_retry.StartOnce(kRetryMs);
            return;
        }
        m_pending.erase(m_pending.begin());
    }
}
