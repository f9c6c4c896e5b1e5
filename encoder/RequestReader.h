// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CQuitWatcher;

/// The input of an encoder that serves conversion requests one after another. Its own thread
/// reads standard input all the time, so that the quit key reaches a running conversion at once.
///
/// A request is the line "run <id> <length>" followed by <length> bytes: the arguments of a
/// conversion command line after the program name, each ended by a NUL byte. Outside a request
/// every "q" is the quit key: it stops the conversion running then (or the next one waiting),
/// and is lost when none is; NUL bytes and blanks there are ignored, so that the engine's quit
/// key ("q" and nine NUL bytes) reads the same as in a one-shot conversion.
class CRequestReader {
public:
    static constexpr const char* kRequestWord = "run";
    /// The answer ending each request on standard output: "acm-done <id> <exit code>".
    static constexpr const char* kAnswerWord = "acm-done";
    static constexpr size_t kMaxRequestBytes = 1 << 20;
    static constexpr size_t kMaxHeaderBytes = 256;

    struct Request {
        std::string id;
        std::vector<std::string> args;
        std::string error; // why the request cannot be read; then args is empty
        bool quit = false; // the quit key came before its conversion began
    };

    CRequestReader() = default;
    ~CRequestReader();
    CRequestReader(const CRequestReader&) = delete;
    CRequestReader& operator=(const CRequestReader&) = delete;

    /// Starts reading fd on the reader's thread.
    bool Start(int fd, std::string& error);

    /// Waits for the next request; false at the end of the input once every request was taken.
    /// The request taken is the running one until Finished is called.
    bool Next(Request& request);

    /// The running request's conversion watches for the quit key through `watcher` from now on
    /// (a quit key that came before reaches it at once); until Detach.
    void Attach(CQuitWatcher* watcher);
    void Detach();

    /// The running request is answered: a quit key from now on is for a later one.
    void Finished();

    /// Ends the reader's thread; safe to call more than once.
    void Stop();

    /// Cuts the body of a request into its arguments; false when it is not a list of
    /// NUL-ended arguments.
    static bool SplitArguments(const std::string& body, std::vector<std::string>& args);

    /// The answer line for a request, with its line feed.
    static std::string AnswerLine(const std::string& id, int exitCode);

private:
    void Run();
    void Feed(const char* data, size_t size);
    void HeaderDone();
    void Push(Request request);
    void Quit();

    enum class State { Between, Header, Body, SkipLine };

    int m_fd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;

    // The parser, used by the reader's thread alone.
    State m_state = State::Between;
    std::string m_header;
    std::string m_body;
    std::string m_id;
    size_t m_bodyLength = 0;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Request> m_queue;
    bool m_ended = false;
    bool m_running = false;     // a request was taken and is not yet answered
    bool m_pendingQuit = false; // the quit key for the running request before Attach
    CQuitWatcher* m_watcher = nullptr;
};
