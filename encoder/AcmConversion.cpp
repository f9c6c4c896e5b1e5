// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AcmConversion.h"

#include "AcmOptions.h"
#include "AudioTranscoder.h"
#include "ProgressReporter.h"
#include "QuitWatcher.h"
#include "RequestReader.h"
#include "TargetFormat.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kProgressPeriodMs = 250;
// Retries with a higher bit rate stop here (the highest rate the window offers for WMA).
constexpr int64_t kRetryBitRateCeiling = 192000;

int ExitCodeOf(CAudioTranscoder::Result result, const CAudioTranscoder& transcoder,
               CQuitWatcher& watcher, CProgressReporter& progress) {
    switch (result) {
    case CAudioTranscoder::Result::Done:
        return 0;
    case CAudioTranscoder::Result::Stopped:
        progress.PrintError("Conversion stopped.");
        return watcher.StopExitCode();
    case CAudioTranscoder::Result::Failed:
        break;
    }
    progress.PrintError("Error: " + transcoder.Error());
    return kAcmFailureExitCode;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Passes the quit key read by a serving encoder on to one conversion's watcher while it runs.
class QuitRelay {
public:
    QuitRelay(CRequestReader* reader, CQuitWatcher& watcher) : m_reader(reader) {
        if (m_reader != nullptr) {
            m_reader->Attach(&watcher);
        }
    }
    ~QuitRelay() { Detach(); }
    QuitRelay(const QuitRelay&) = delete;
    QuitRelay& operator=(const QuitRelay&) = delete;
    void Detach() {
        if (m_reader != nullptr) {
            m_reader->Detach();
            m_reader = nullptr;
        }
    }

private:
    CRequestReader* m_reader;
};

} // namespace

int RunAcmConversion(const CAcmOptions& options, int out, int err, CRequestReader* quitSource) {
    CProgressReporter progress(out, err);
    CQuitWatcher watcher;
    watcher.SetWatchInput(quitSource == nullptr);
    progress.SetStopCheck([&watcher]() { return watcher.StopRequested(); });
    std::string error;
    if (!watcher.Start([&progress]() { progress.Tick(); }, kProgressPeriodMs, error)) {
        progress.PrintError("Error: " + error);
        return kAcmFailureExitCode;
    }
    QuitRelay relay(quitSource, watcher);
    CAcmOptions attempt = options;
    for (;;) {
        CAudioTranscoder transcoder(attempt, watcher, progress);
        const CAudioTranscoder::Result result = transcoder.Run();
        if (result == CAudioTranscoder::Result::Failed && transcoder.BitRateTooLow() &&
            attempt.m_bitRate < kRetryBitRateCeiling && IsRegularFile(options.m_input)) {
            // The encoder cannot take this audio at the asked rate: use the nearest rate that
            // it can take, as for any other setting it cannot take.
            const int64_t next = std::min(attempt.m_bitRate * 2, kRetryBitRateCeiling);
            progress.PrintLine("Warning: " + options.m_codec + " cannot encode this audio at " +
                               CTargetFormat::Kbit(attempt.m_bitRate) + "; using " +
                               CTargetFormat::Kbit(next));
            attempt.m_bitRate = next;
            progress.Update(0, 0.0);
            continue;
        }
        relay.Detach(); // before the watcher's pipe goes
        watcher.Stop();
        return ExitCodeOf(result, transcoder, watcher, progress);
    }
}
