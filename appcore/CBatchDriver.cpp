// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CBatchDriver.h"

#include "CompletionActions.h"
#include "TargetCodes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

CBatchDriver::CBatchDriver(CEncoderCntl& engine, BatchHost& host, CompletionActions& actions,
                           Config config)
    : m_host(host), m_actions(actions), m_config(std::move(config)),
      m_converter(engine, FileConverter::Config{m_config.scriptPath,
                                                m_config.tracePath,
                                                m_config.supportEmail,
                                                m_config.reserveOutput,
                                                m_config.existing,
                                                m_config.reasons,
                                                {}}) {}

void CBatchDriver::OnProgress(int percent, void* user) {
    auto* driver = static_cast<CBatchDriver*>(user);
    if (!driver) {
        return;
    }
    char caption[256];
    std::snprintf(caption, sizeof caption, "Encoding %ld percent complete..",
                  static_cast<long>(percent));
    driver->m_host.ShowProgress(driver->m_nCurRow, percent, caption,
                                percent < 100 ? "Encoding..." : "Complete");
}

void CBatchDriver::ReportFailedRow(int row, const FileConverter::Outcome& outcome) {
    using Failure = FileConverter::Failure;
    switch (outcome.failure) {
    case Failure::SourceMissing:
        m_host.ShowMessage(outcome.message, "Error", MessageIcon::None);
        return;
    case Failure::SourceTooLong:
    case Failure::UnknownTarget:
        m_host.ShowMessage(outcome.message, "Error", MessageIcon::Stop);
        return;
    case Failure::None:
    case Failure::OutputRefused:
    case Failure::Encoder:
        m_host.ShowRowStatus(row, "Failed");
        m_host.ShowMessage(outcome.message, "Error", MessageIcon::Stop);
        return;
    }
}

int CBatchDriver::RunBatch(FileSlot* slots, int nRows) {
    // A Stop that came as the batch before was ending is no stop of this one: it would end this
    // batch before its first row and leave it for finished.
    m_converter.BeginBatch();
    m_host.BeginBatch();
    m_bEncoding = 1;
    int result = 1;
    bool stopped = false;
    for (int row = 0; row < nRows; ++row) {
        m_nCurRow = row;
        FileSlot& slot = slots[row];
        if (slot.bDone == 1) {
            continue;
        }
        // The user unticks a row to leave it out; converting it anyway could replace an output
        // the user meant to keep.
        if (!m_host.RowTicked(row)) {
            continue;
        }
        m_host.SelectRow(row);

        // Read now, so that changes made during a batch apply to the rows not yet started.
        const BatchOptions options = m_host.ReadOptions();
        FileConverter::Settings settings;
        settings.bitrate = std::strtod(options.bitrateText.c_str(), nullptr);
        settings.sampleRate = std::strtod(options.sampleRateText.c_str(), nullptr);
        settings.channels = options.channelIndex + 1;
        settings.volume = options.volume;
        settings.targetCode = TargetCodeFromCaption(options.targetCaption.substr(0, 255).c_str());
        settings.outputDir = options.outputDir;
        // An output never takes the name of a source of the list, converted or not.
        std::vector<std::string> sources;
        for (int other = 0; other < nRows; ++other) {
            sources.emplace_back(slots[other].request.szSourceFile);
        }
        const FileConverter::Outcome outcome =
            m_converter.Convert(slot.request, settings, m_host.ReadClip(row), sources);

        using Kind = FileConverter::Outcome::Kind;
        if (outcome.kind == Kind::Converted) {
            slot.bDone = 1;
            continue;
        }
        if (outcome.kind == Kind::Skipped) {
            slot.bDone = 1;
            if (m_config.onSkipped) {
                m_config.onSkipped(row, outcome.reason);
            }
            continue;
        }
        if (outcome.kind == Kind::Stopped) {
            // A stopped row is not done, whatever the encoder managed: it is converted again,
            // from the start, by the next batch.
            m_host.ShowRowStatus(row, "Ready");
            stopped = true;
            break;
        }
        ReportFailedRow(row, outcome);
        result = 0;
        break;
    }
    // A stopped batch is no finished one: no finish message, no folder, never a power-off.
    if (result == 1 && !stopped) {
        RunCompletionActions(m_host.ReadOptions().outputDir);
    }
    m_bEncoding = 0;
    return result;
}

void CBatchDriver::RunCompletionActions(const std::string& outputDir) {
    if (m_host.ShutdownChecked()) {
        m_actions.ShutdownComputer();
        return;
    }
    m_host.ShowMessage("Encoding Finish!", "", MessageIcon::Information);
    if (m_host.OpenFolderChecked()) {
        m_actions.OpenFolder(outputDir);
    }
}

bool CBatchDriver::Stop() {
    if (m_bEncoding != 1) {
        return false;
    }
    m_converter.Stop();
    m_bEncoding = 0;
    return true;
}
