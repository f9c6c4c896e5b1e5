// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "RequestReader.h"

#include "QuitWatcher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

CRequestReader::~CRequestReader() {
    Stop();
}

bool CRequestReader::Start(int fd, std::string& error) {
    int fds[2];
    // The pipe only ends Run's poll; the byte that Stop writes is never read.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create the reader's pipe: ") + std::strerror(errno);
        return false;
    }
    m_fd = fd;
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    m_thread = std::thread(&CRequestReader::Run, this);
    return true;
}

void CRequestReader::Stop() {
    if (m_thread.joinable()) {
        // Run ends on any readable byte, whatever its value.
        const char wake = 's';
        while (write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_wakeWrite >= 0) {
        close(m_wakeWrite);
        close(m_wakeRead);
        m_wakeWrite = m_wakeRead = -1;
    }
}

bool CRequestReader::Next(Request& request) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Requests queued before the input ended are still handed out; false only once the queue is
    // empty and Run has ended.
    m_ready.wait(lock, [this]() { return !m_queue.empty() || m_ended; });
    if (m_queue.empty()) {
        return false;
    }
    request = std::move(m_queue.front());
    m_queue.pop_front();
    // A request now counts as running, so a Quit before Attach is kept in m_pendingQuit; a quit
    // marked on the queued request carries over here.
    m_running = true;
    m_pendingQuit = request.quit;
    return true;
}

void CRequestReader::Attach(CQuitWatcher* watcher) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watcher = watcher;
    // Passes on a quit that came between Next and Attach.
    if (m_pendingQuit) {
        watcher->RequestQuit();
    }
}

void CRequestReader::Detach() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_running and m_pendingQuit stay, so a Quit after Detach is kept and a later Attach passes
    // it on.
    m_watcher = nullptr;
}

void CRequestReader::Finished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watcher = nullptr;
    m_running = false;
    m_pendingQuit = false;
}

void CRequestReader::Quit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A quit goes to the attached watcher, else is kept for the running request, else marks the
    // next queued request; with nothing queued it is dropped.
    if (m_watcher != nullptr) {
        m_watcher->RequestQuit();
    } else if (m_running) {
        m_pendingQuit = true;
    } else if (!m_queue.empty()) {
        m_queue.front().quit = true;
    }
}

void CRequestReader::Push(Request request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    // Notified after the lock is released, so the woken Next can take the mutex at once.
    m_ready.notify_all();
}

bool CRequestReader::SplitArguments(const std::string& body, std::vector<std::string>& args) {
    args.clear();
    // The body must end with NUL, so find never fails below; "-i\0a.wav\0" gives "-i" and "a.wav",
    // and "\0" gives one empty argument.
    if (body.empty() || body.back() != '\0') {
        return false;
    }
    size_t begin = 0;
    while (begin < body.size()) {
        const size_t end = body.find('\0', begin);
        args.push_back(body.substr(begin, end - begin));
        begin = end + 1;
    }
    return true;
}

std::string CRequestReader::AnswerLine(const std::string& id, int exitCode) {
    return std::string(kAnswerWord) + " " + id + " " + std::to_string(exitCode) + "\n";
}

void CRequestReader::HeaderDone() {
    std::istringstream words(m_header);
    std::string word;
    std::string id;
    std::string length;
    std::string rest;
    // Exactly three words are expected; a fourth fills rest and makes the header invalid.
    words >> word >> id >> length >> rest;
    Request request;
    // The answer names the request it can tell; "-" when it cannot tell one.
    request.id = word == kRequestWord && !id.empty() ? id : "-";
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(length.c_str(), &end, 10);
    // strtoull takes a leading minus and wraps it, hence the explicit check; *end != '\0' rejects
    // lengths such as "12x".
    if (word != kRequestWord || id.empty() || length.empty() || *end != '\0' || !rest.empty() ||
        length[0] == '-') {
        request.error = "cannot read the request \"" + m_header + "\"";
    } else if (bytes == 0 || bytes > kMaxRequestBytes) {
        request.error = "a request of " + length + " bytes";
    } else {
        m_id = id;
        m_bodyLength = static_cast<size_t>(bytes);
        m_body.clear();
        m_state = State::Body;
        // No answer yet; the request is pushed once its whole body has arrived.
        return;
    }
    m_state = State::Between;
    Push(std::move(request));
}

void CRequestReader::Feed(const char* data, size_t size) {
    size_t i = 0;
    while (i < size) {
        switch (m_state) {
        case State::Between: {
            const char c = data[i++];
            // Between requests "q" is the quit key, NUL and white space are skipped, and any other
            // character starts a header line.
            if (c == 'q') {
                Quit();
            } else if (c != '\0' && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                m_header.assign(1, c);
                m_state = State::Header;
            }
            break;
        }
        case State::Header: {
            const char c = data[i++];
            if (c == '\n') {
                // Lines ended with "\r\n" are accepted.
                if (!m_header.empty() && m_header.back() == '\r') {
                    m_header.pop_back();
                }
                HeaderDone();
            } else if (m_header.size() >= kMaxHeaderBytes) {
                Request request;
                request.id = "-";
                request.error =
                    "a request line longer than " + std::to_string(kMaxHeaderBytes) + " bytes";
                Push(std::move(request));
                m_state = c == '\n' ? State::Between : State::SkipLine;
            } else {
                m_header += c;
            }
            break;
        }
        case State::SkipLine:
            if (data[i++] == '\n') {
                m_state = State::Between;
            }
            break;
        case State::Body: {
            // Takes only what the body still lacks: with 10 bytes declared, 4 held and 20 left in
            // data, take is 6, and the other 14 go through the next state.
            const size_t take = std::min(size - i, m_bodyLength - m_body.size());
            m_body.append(data + i, take);
            i += take;
            if (m_body.size() == m_bodyLength) {
                Request request;
                request.id = m_id;
                // The failed request keeps its id, so its answer names it.
                if (!SplitArguments(m_body, request.args)) {
                    request.error = "the arguments of the request are not NUL-ended";
                }
                m_body.clear();
                m_state = State::Between;
                Push(std::move(request));
            }
            break;
        }
        }
    }
}

void CRequestReader::Run() {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_wakeRead, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int count = poll(fds, 2, -1);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The wake pipe is checked first, so Stop ends the thread even while input is waiting.
        if (fds[0].revents != 0) {
            break;
        }
        if (fds[1].revents == 0) {
            continue;
        }
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            break; // the end of the input, or no input at all
        }
        // Feed runs on this thread and locks only inside Push and Quit.
        Feed(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that Next's wait sees it; queued requests stay.
        m_ended = true;
    }
    m_ready.notify_all();
}
