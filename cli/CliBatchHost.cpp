// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CliBatchHost.h"

#include <cstdio>

CliBatchHost::CliBatchHost(BatchOptions options, std::string startTime, std::string endTime,
                           std::function<void(int percent)> onProgress)
    : m_options(std::move(options)), m_startTime(std::move(startTime)),
      m_endTime(std::move(endTime)), m_onProgress(std::move(onProgress)) {}

// Truncates to whole seconds before splitting, so 3725.9 gives "01:02:05"; %02d is a minimum
// width, so 100 hours prints "100:00:00".
std::string CliBatchHost::ClockText(double seconds) {
    const int s = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

// Called before each file: the new folder replaces the one ReadOptions returns, and the cleared
// error means LastError reports only this file's messages.
void CliBatchHost::BeginFile(const std::string& outputDir, double duration) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options.outputDir = outputDir;
    m_duration = duration;
    m_lastError.clear();
}

std::string CliBatchHost::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

void CliBatchHost::BeginBatch() {}

BatchOptions CliBatchHost::ReadOptions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// The row is ignored because the host serves one file at a time; only columns 3 and 4 answer, an
// empty start reading as the beginning and an empty end as the probed length.
std::string CliBatchHost::CellText(int, int column) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (column == 3) {
        return m_startTime.empty() ? "00:00:00" : m_startTime;
    }
    if (column == 4) {
        return m_endTime.empty() ? ClockText(m_duration) : m_endTime;
    }
    return std::string();
}

void CliBatchHost::SelectRow(int) {}

// m_onProgress is set only in the constructor, so it is read without the lock.
void CliBatchHost::ShowProgress(int, int percent, const std::string&, const std::string&) {
    if (m_onProgress) {
        m_onProgress(percent);
    }
}

// Information messages are dropped; any other icon overwrites m_lastError, so only the latest one
// is kept until the next BeginFile.
void CliBatchHost::ShowMessage(const std::string& text, const std::string&, MessageIcon icon) {
    if (icon == MessageIcon::Information) {
        return; // "Encoding Finish!"
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError = text;
}

// The command line never shuts the machine down or opens the output folder.
bool CliBatchHost::ShutdownChecked() {
    return false;
}

bool CliBatchHost::OpenFolderChecked() {
    return false;
}
