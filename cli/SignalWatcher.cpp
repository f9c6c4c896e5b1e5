#include "SignalWatcher.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void SignalWatcher::BlockSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> stopAll) : m_stopAll(std::move(stopAll)) {
    m_thread = std::thread([this] { Watch(); });
}

SignalWatcher::~SignalWatcher() {
    Finish();
}

void SignalWatcher::Finish() {
    m_finish = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SignalWatcher::Watch() {
    const sigset_t set = StopSignals();
    const timespec wait{0, 50 * 1000 * 1000};
    while (!m_finish) {
        if (m_signal == 0) {
            const int signal = sigtimedwait(&set, nullptr, &wait);
            if (signal == SIGINT || signal == SIGTERM) {
                m_signal = signal;
            }
        } else {
            nanosleep(&wait, nullptr);
        }
        if (m_signal != 0) {
            m_stopAll();
        }
    }
}
