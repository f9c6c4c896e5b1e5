// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/// Watches standard input for the quit key "q" (and the process for termination signals) on
/// its own thread, so that a stop is seen at once even while the converting thread waits for
/// input. An encoder that serves requests reads its input elsewhere and passes the quit key on
/// with RequestQuit. When the converting thread does not end in time, it removes the unfinished
/// output and ends the process itself. It also drives a periodic tick for progress lines.
class CQuitWatcher {
public:
    CQuitWatcher() = default;
    ~CQuitWatcher();
    CQuitWatcher(const CQuitWatcher&) = delete;
    CQuitWatcher& operator=(const CQuitWatcher&) = delete;

    /// Whether Start watches standard input for the quit key (the default); set before Start.
    void SetWatchInput(bool watch) { m_watchInput = watch; }

    /// Starts watching. tick is called on the watcher's thread every tickMs milliseconds until
    /// a stop is requested or Stop is called; it may be empty.
    bool Start(std::function<void()> tick, int tickMs, std::string& error);

    /// Ends the watcher's thread; safe to call more than once.
    void Stop();

    /// True once "q" was read or a termination signal arrived.
    bool StopRequested() const { return m_stopRequested.load(std::memory_order_relaxed); }

    /// The quit key read by someone else; any thread, only between Start and Stop.
    void RequestQuit();

    /// True once a termination signal has reached a running watcher in this process.
    static bool SignalArrived() { return s_signalArrived.load(); }

    /// 0 after the quit key (a stop the user asked for), 1 after a termination signal.
    int StopExitCode() const { return m_stopExitCode.load(); }

    /// For AVIOInterruptCB: makes the FFmpeg libraries' blocking calls return on a stop.
    static int InterruptCallback(void* watcher);

    /// The unfinished output file that a forced end removes; empty for none.
    void SetUnfinishedFile(const std::string& path);

    /// Runs finish (moving the output into place) unless a stop was requested first; a stop
    /// that arrives afterwards no longer removes anything. Returns false when stopped.
    bool FinishUnlessStopped(const std::function<void()>& finish);

    /// Routes SIGINT, SIGTERM and SIGHUP to the running watcher and ignores SIGPIPE.
    static void InstallSignalHandlers();

    /// Time the converting thread gets to wind up after a stop before the process is ended.
    static constexpr int kForcedExitDelayMs = 80;

private:
    void Run();
    void RequestStop(int exitCode);
    void ForceExitIfUnfinished();
    static void OnSignal(int signalNumber);

    std::thread m_thread;
    std::function<void()> m_tick;
    int m_tickMs = 250;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_stopExitCode{0};
    std::mutex m_finishMutex;
    std::string m_unfinishedFile;
    bool m_finished = false;
    bool m_watchInput = true;

    static std::atomic<int> s_signalWakeFd;
    static std::atomic<bool> s_signalArrived;
};
