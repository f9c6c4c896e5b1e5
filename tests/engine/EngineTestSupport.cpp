// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "EngineTestSupport.h"

#include "AppFolder.h"
#include "CEncoderCntl.h"
#include "ChildProcess.h"
#include "MediaProbe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/wait.h>

TempDir::TempDir() {
    // mkdtemp replaces the six X's with a unique suffix and creates the folder with mode 0700,
    // inside the system's temporary folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "qel-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // On failure m_path stays empty. On success the trailing '/' lets File() append a bare name.
    m_path = made ? std::string(made) + "/" : std::string();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be removed.
    std::filesystem::remove_all(m_path, ignored);
}

int CapturingOutlets::TraceWrite(const char* text) {
    if (!text) {
        return 0;
    }
    // The engine may write from its own threads while a test reads, so each member that touches
    // m_trace or m_events takes m_mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trace += text;
    return 0;
}

int CapturingOutlets::ReportEventLog(int type, int id, const char* text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null text is stored as an empty string, so Events and Contains never meet a null.
    m_events.push_back({type, id, text ? text : ""});
    return 1;
}

std::string CapturingOutlets::Trace() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trace;
}

std::vector<CapturedEvent> CapturingOutlets::Events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

bool CapturingOutlets::Contains(const std::string& text) const {
    // Works on the copy Events() returns, so the lock is not held while comparing. The match is
    // whole-text equality, not a substring search.
    for (const CapturedEvent& event : Events()) {
        if (event.text == text) {
            return true;
        }
    }
    return false;
}

void CapturingOutlets::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trace.clear();
    m_events.clear();
}

std::thread StopAfterFirstProgress(const ProgressRecorder& progress, CEncoderCntl& control) {
    return std::thread([&progress, &control] {
        // Polls every 5 ms for at most 3000 rounds, about 15 s, then stops whether or not progress
        // came. Both objects are captured by reference and must outlive the join.
        for (int i = 0; i < 3000 && progress.Values().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        control.bStop();
    });
}

ConvertRequest SampleRequest(int target, const std::string& source, const std::string& output,
                             double duration, const char* endTime) {
    ConvertRequest request{};
    request.dBitrate = 128;
    request.dSampleRate = 44100;
    request.nChannels = 2;
    request.nVolume = 256;
    request.bHasAudio = 1;
    request.dDuration = duration;
    request.nTargetType = target;
    // snprintf cuts a too-long path to the field's size and always ends it with NUL. endTime must
    // not be null, since it is formatted with %s.
    std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", source.c_str());
    std::snprintf(request.szOutputFile, sizeof request.szOutputFile, "%s", output.c_str());
    std::snprintf(request.szStartTime, sizeof request.szStartTime, "00:00:00");
    std::snprintf(request.szEndTime, sizeof request.szEndTime, "%s", endTime);
    return request;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty string.
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    // The temporary stream truncates an existing file and is closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << data;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // Any iteration error, a missing folder included, ends the walk and returns what was found so
    // far.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file()) {
            files.push_back(std::filesystem::path(it->path()).lexically_relative(folder).string());
        }
    }
    // Sorting makes the list comparable whatever order the directory gives.
    std::sort(files.begin(), files.end());
    return files;
}

int RunProgram(const std::vector<std::string>& argv) {
    ChildProcess child;
    if (child.Start(argv, -1, STDERR_FILENO, STDERR_FILENO) != 0) {
        return -1;
    }
    // No helper program may hang a test run.
    if (!child.Wait(120000)) {
        child.Terminate(1000);
        return -1;
    }
    int status = child.Status();
    // A child ended by a signal also gives -1, the same as one that could not start or timed out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeMedia(const std::string& path, const std::vector<std::string>& arguments) {
    // "-y" overwrites an existing output. The caller's arguments follow these options, and the
    // path goes last, where ffmpeg takes it as the output.
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner",
                                     "-loglevel",       "error",    "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(path);
    // Exit code 0 alone is not enough; the file must exist as well.
    return RunProgram(argv) == 0 && FileExists(path);
}

bool MakeGuessedLengthMedia(const std::string& path, const std::vector<std::string>& format) {
    // Input 0 is 3 s of noise and input 1 is 27 s of mono silence. concat joins them in that order
    // into one audio stream, so the result lasts 30 s.
    std::vector<std::string> arguments = {"-f",
                                          "lavfi",
                                          "-i",
                                          "anoisesrc=d=3:a=0.5",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "anullsrc=r=44100:cl=mono:d=27",
                                          "-filter_complex",
                                          "[0][1]concat=n=2:v=0:a=1",
                                          "-ar",
                                          "44100"};
    arguments.insert(arguments.end(), format.begin(), format.end());
    return MakeMedia(path, arguments);
}

std::string BinFolder() {
    return GetAppFolder();
}

int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        // Counts every entry, including "." and ".." and the descriptor opendir itself holds. The
        // number is therefore only meaningful when compared with another count taken the same way.
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

bool NoChildrenLeft() {
    int status = 0;
    // waitpid returns 0 while a child still runs, and a pid when it reaps a finished one,
    // consuming it. Only -1 with ECHILD means none is left.
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // The variable is unset rather than restored, so a value it had before the object was made is
    // lost.
    unsetenv(m_name.c_str());
}

void ProgressRecorder::Callback(int percent, void* user) {
    // user must be the ProgressRecorder the setup was given. The callback may run on an engine
    // thread, hence the lock.
    auto* recorder = static_cast<ProgressRecorder*>(user);
    std::lock_guard<std::mutex> lock(recorder->m_mutex);
    recorder->m_values.push_back(percent);
}

std::vector<int> ProgressRecorder::Values() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

double MediaLength(const std::string& path) {
    double length = 0;
    ProbeMediaStreams(path.c_str(), &length, nullptr, nullptr, nullptr, nullptr);
    return length;
}
