// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ConvertRequest.h"
#include "EngineOutlets.h"

#include <mutex>
#include <string>
#include <thread>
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

/// The outlets of one engine under test: keeps its trace text and its events, from any thread.
class CapturingOutlets : public TraceOutlet, public EventLogOutlet {
public:
    int TraceWrite(const char* text) override;
    int ReportEventLog(int type, int id, const char* text) override;

    EngineOutlets Outlets() { return {*this, *this}; }
    std::string Trace() const;
    std::vector<CapturedEvent> Events() const;
    /// True when an event with exactly this text arrived.
    bool Contains(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::string m_trace;
    std::vector<CapturedEvent> m_events;
};

/// A request as the batch fills it for an audio source: 128 kbit/s, 44100 Hz, stereo, volume
/// unchanged, the whole file (a clip from 00:00:00 to the given end), for `target`.
ConvertRequest SampleRequest(int target, const std::string& source, const std::string& output,
                             double duration, const char* endTime);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool FileExists(const std::string& path);
/// The regular files below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

/// Runs a program with arguments and returns its exit code (-1 when it could not run).
int RunProgram(const std::vector<std::string>& argv);

/// Makes a media file with the ffmpeg tool from lavfi sources; the arguments come between the
/// inputs and the output. Returns true when the file was made.
bool MakeMedia(const std::string& path, const std::vector<std::string>& arguments);
/// Makes 30 s of media whose container only lets the length be guessed from the bit rate:
/// loud noise first (many bits a second), then 27 s of silence (few), so that the guess falls
/// far short. `format` gives the output's codec and container options.
bool MakeGuessedLengthMedia(const std::string& path, const std::vector<std::string>& format);

/// The length in seconds the first probe stage measures for a media file (0 when it cannot).
double MediaLength(const std::string& path);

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

class CEncoderCntl;
class ProgressRecorder;

/// Calls the engine's bStop from another thread once the first progress value has arrived (or
/// after a bounded wait); the caller joins the thread.
std::thread StopAfterFirstProgress(const ProgressRecorder& progress, CEncoderCntl& control);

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
