// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <vector>

/// What the command line asks for, checked against the output panel's choices.
struct CliOptions {
    std::string target = "mp3";      // mp3, wma, aac or m4a
    std::string targetCaption;       // the tab caption, e.g. "To MP3"
    std::string bitrate;             // one of the tab's bit rates
    std::string sampleRate;          // one of the tab's sample rates
    int channels = 2;                // 1 or 2
    int volumePercent = 100;         // 0 to 300
    std::string startTime;           // "hh:mm:ss" or empty
    std::string endTime;             // "hh:mm:ss" or empty
    std::string outputDir;           // the output folder
    int jobs = 1;                    // conversions side by side
    std::string existing = "skip";   // an existing output: skip, update, overwrite or rename
    std::vector<std::string> inputs; // files and folders
    std::string filesFrom;           // a file listing more inputs, "-" for standard input
    bool nullSeparated = false;      // the list's names end in NUL bytes, not line ends
    bool dryRun = false;             // tell what would happen, convert nothing
    bool quiet = false;              // print failures only
    bool verbose = false;            // print the encoder's lines as they come
    bool copyImages = false;         // copy the folder pictures beside the sources

    /// The volume as the engine takes it: 256 leaves the level unchanged.
    int Volume() const { return volumePercent * 256 / 100; }
};

/// The most conversions side by side that --jobs allows.
constexpr int kMaxJobs = 64;

/// Reads the command line. Returns -1 when the program should go on; otherwise the exit code
/// (0 after --help or --version, 2 for bad usage), the text having been printed.
int ParseCommandLine(int argc, char** argv, CliOptions& options);

/// Reads the names of `source` ("-" for standard input), one a line or, with `nullSeparated`,
/// each ended by a NUL byte; empty names are left out. False (with `error` set) when it cannot be
/// read.
bool ReadNameList(const std::string& source, bool nullSeparated, std::vector<std::string>& names,
                  std::string& error);

/// True for "hh:mm:ss" with minutes and seconds below 60.
bool IsClockTime(const std::string& text);
