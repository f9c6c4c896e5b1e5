#pragma once

#include "EventLog.h"

#include <mutex>
#include <string>
#include <vector>

/// A private temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    /// The folder, ending in '/'.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

/// One captured event-log entry.
struct CapturedEvent {
    int type;
    int id;
    std::string text;
};

/// Replaces the event-log sink for its lifetime and keeps what arrives.
class EventCapture {
public:
    EventCapture();
    ~EventCapture();
    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;
    std::vector<CapturedEvent> Events() const;
    bool Contains(const std::string& text) const;

private:
    struct Shared;
    Shared* m_shared;
    EventLogSink m_previous;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool FileExists(const std::string& path);

/// Runs a program with arguments and returns its exit code (-1 when it could not run).
int RunProgram(const std::vector<std::string>& argv);

/// Makes a media file with the ffmpeg tool from lavfi sources; the arguments come between the
/// inputs and the output. Returns true when the file was made.
bool MakeMedia(const std::string& path, const std::vector<std::string>& arguments);

/// The folder of the test program, where the build puts every executable.
std::string BinFolder();

/// Counts this process's open descriptors.
int OpenDescriptorCount();

/// True when this process has no child left, running or unreaped.
bool NoChildrenLeft();

/// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
};

/// Collects the values the engine's progress callback receives, from any thread.
class ProgressRecorder {
public:
    /// The callback for an encoder setup whose user pointer is the recorder.
    static void Callback(int percent, void* user);
    std::vector<int> Values() const;

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_values;
};
