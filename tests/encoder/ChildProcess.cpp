/*
 * Runs a program as a child with posix_spawn, feeding its standard input through one pipe and
 * collecting its standard output and standard error through a second pipe into the m_output
 * buffer. Start creates the pipes and the child, and WriteInput and CloseInput feed it. ReadSome,
 * ReadUntil and Wait drain the shared output descriptor under a deadline, and Wait then reaps the
 * child and returns its exit code. The destructor kills and reaps any child still recorded in
 * m_pid. Run does the whole sequence for a program that needs no input.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Input is closed first so that a child reading stdin sees end of file. The waitpid loop retries
// on EINTR so that the killed child is reaped.
CChildProcess::~CChildProcess() {
    CloseInput();
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_outputFd >= 0) {
        close(m_outputFd);
    }
}

bool CChildProcess::Start(const std::vector<std::string>& argv) {
    int inputPipe[2];
    int outputPipe[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions still give the
    // child working stdin, stdout and stderr, because dup2 clears the flag on the new descriptor.
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        close(inputPipe[0]);
        close(inputPipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    // Standard error shares the output pipe, so m_output holds both streams interleaved in the
    // order the child wrote them.
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGPIPE goes back to its default action in the child, so a child that writes after the
    // reader is gone is ended by the signal even if this process ignores SIGPIPE.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so args[0] must be a path to the executable. The pointers
    // in args borrow from argv and are valid only while argv is unchanged.
    const int error = posix_spawn(&m_pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops the child's ends of both pipes. This lets read see end of file once the
    // child exits, and lets the child see end of file on stdin once CloseInput runs.
    close(inputPipe[0]);
    close(outputPipe[1]);
    m_input = inputPipe[1];
    m_outputFd = outputPipe[0];
    if (error != 0) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool CChildProcess::WriteInput(const std::string& bytes) {
    if (m_input < 0) {
        return false;
    }
    size_t done = 0;
    // Loops because a pipe write may take only part of the buffer. A zero result, or an error
    // other than EINTR, reports failure.
    while (done < bytes.size()) {
        const ssize_t n = write(m_input, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CChildProcess::Signal(int signalNumber) {
    return m_pid > 0 && kill(m_pid, signalNumber) == 0;
}

void CChildProcess::CloseInput() {
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
}

// Returns false only when there is no output descriptor, when poll fails, or when the output has
// ended. A timeout or an interrupted call returns true with nothing added, so callers keep looping
// until their deadline.
bool CChildProcess::ReadSome(int timeoutMs) {
    if (m_outputFd < 0) {
        return false;
    }
    pollfd fd{m_outputFd, POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    if (ready < 0) {
        return errno == EINTR;
    }
    if (ready == 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t n = read(m_outputFd, buffer, sizeof(buffer));
    if (n > 0) {
        m_output.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) {
        return true;
    }
    // Reaching here means read returned 0, because every writer has closed, or failed outright.
    // The descriptor is closed, so later calls return false at once.
    close(m_outputFd);
    m_outputFd = -1;
    return false;
}

bool CChildProcess::ReadUntil(const std::function<bool(const std::string&)>& until,
                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The predicate sees the whole accumulated output, so text already buffered counts. When the
    // deadline passes or the output ends, one last check decides the result.
    while (!until(m_output)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
            return until(m_output);
        }
    }
    return true;
}

int CChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        // Polls in slices of at most 50 ms. A false result with the descriptor still open comes
        // from a failed poll and only ends that slice. The loop stops when the output has closed
        // or the time is up.
        if (!ReadSome(static_cast<int>(std::min<long long>(left.count(), 50)))) {
            if (m_outputFd < 0) {
                break; // output ended: the child is exiting
            }
        }
    }
    if (m_pid <= 0) {
        return -1;
    }
    // The output pipe closed (or time is up); give the exit a moment before forcing it.
    int status = 0;
    // Checks every 2 ms against the same deadline. If the drain used up all the time, a child that
    // has not yet exited is killed and reaped here, and -1 is returned.
    for (;;) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            m_pid = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            return -1;
        }
        usleep(2000);
    }
    m_pid = -1;
    // Only a normal exit yields a code from 0 to 255. Death by a signal returns -1, as a timeout
    // does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CChildProcess::Run(const std::vector<std::string>& argv, std::string& output,
                       std::chrono::milliseconds timeout) {
    // On a failed start, output carries a message instead of child output.
    CChildProcess child;
    if (!child.Start(argv)) {
        output = "cannot start " + argv[0];
        return -1;
    }
    child.CloseInput();
    const int code = child.Wait(timeout);
    output = child.Output();
    return code;
}
