#pragma once

#include <atomic>
#include <functional>
#include <thread>

/// Turns SIGINT and SIGTERM into a stop of the run: the signals are blocked in every thread
/// (BlockSignals before any thread starts) and one thread waits for them, then asks the jobs to
/// stop, again and again until the run ends, so that a conversion about to start is caught too.
class SignalWatcher {
public:
    /// Blocks SIGINT and SIGTERM in the calling thread and the threads it starts later.
    static void BlockSignals();

    /// `stopAll` is called from the watching thread after a signal, every 50 ms until Finish.
    explicit SignalWatcher(std::function<void()> stopAll);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    /// Ends the watching thread.
    void Finish();
    /// The signal that arrived (SIGINT or SIGTERM), 0 for none.
    int Signal() const { return m_signal; }

private:
    void Watch();

    std::function<void()> m_stopAll;
    std::atomic<bool> m_finish{false};
    std::atomic<int> m_signal{0};
    std::thread m_thread;
};
