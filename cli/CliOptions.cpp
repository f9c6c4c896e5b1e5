// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CliOptions.h"

#include "OutputOptions.h"
#include "QelVersion.h"
#include "TargetCodes.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kVersion = "qelconv " QEL_VERSION " (Qel Audio Converter)";

// Comma-separated text; an empty vector gives an empty string.
std::string Join(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) {
        text += (text.empty() ? "" : ", ") + value;
    }
    return text;
}

// A file name that begins with "-" reads as an option; CLI11's own words ("inputs is required",
// "was not expected") do not tell how to name it.
bool NamesFileLikeOption(int argc, char** argv) {
    // Starts at 1 to pass over the program name; after "--" every word is a file name, so nothing
    // there can be blamed.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            return false;
        }
        // A lone "-" and words without a leading dash are plain names.
        if (argument.size() < 2 || argument[0] != '-') {
            continue;
        }
        // "-x..." is no option of this program; "--x..." may be a mistyped option, unless a
        // file of that name exists.
        if (argument[1] != '-' || access(argument.c_str(), F_OK) == 0) {
            return true;
        }
    }
    return false;
}

// A target's name for --to: its file extension without the dot ("mp3").
std::string TargetName(const TargetInfo& target) {
    // Advancing the pointer by one drops the first character, the dot of ".mp3".
    return target.szExtension + 1;
}

// Exit code 2 marks bad usage, the same code the parse errors below return.
int UsageError(const std::string& text) {
    std::fprintf(stderr, "qelconv: %s\nRun with --help for more information.\n", text.c_str());
    return 2;
}

} // namespace

bool ReadNameList(const std::string& source, bool nullSeparated, std::vector<std::string>& names,
                  std::string& error) {
    // Standard input is read but, unlike a named file, not closed at the end.
    std::FILE* file = source == "-" ? stdin : std::fopen(source.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const int end = nullSeparated ? '\0' : '\n';
    std::string name;
    // Runs of separators give no empty names: "a\n\nb" yields "a" and "b".
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c != end) {
            name += static_cast<char>(c);
        } else if (!name.empty()) {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    // On a read error the unfinished last name is dropped, while names already pushed stay in
    // `names`.
    const bool failed = std::ferror(file) != 0;
    if (failed) {
        error = std::strerror(errno);
    } else if (!name.empty()) {
        // A last name without a trailing separator still counts, so "a\nb" yields two names.
        names.push_back(std::move(name));
    }
    if (file != stdin) {
        std::fclose(file);
    }
    return !failed;
}

// Fixed width: "12:34:56" passes; hours may be any two digits, 00 to 99.
bool IsClockTime(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return false;
    }
    for (size_t i : {0, 1, 3, 4, 6, 7}) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // Only the tens digits of minutes and seconds need a bound: "12:60:00" fails at text[3] ==
    // '6'.
    return text[3] < '6' && text[6] < '6';
}

int ParseCommandLine(int argc, char** argv, CliOptions& options) {
    CLI::App app{"Converts audio and video files to MP3, WMA, AAC or M4A with the encoder of Qel "
                 "Audio Converter.",
                 "qelconv"};
    // hardware_concurrency may report 0 when unknown; the max keeps the default at one job at
    // least.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Defaults are set before parsing so a given option overrides them and capture_default_str
    // shows them in --help.
    options.jobs = static_cast<int>(cores);
    options.outputDir = ".";
    app.add_option("--to", options.target, "Output format: mp3, wma, aac or m4a")
        ->capture_default_str();
    app.add_option("--bitrate", options.bitrate, "Bit rate in kbit/s (default: the format's)");
    app.add_option("--samplerate", options.sampleRate, "Sample rate in Hz (default 44100)");
    app.add_option("--channels", options.channels, "1 (mono) or 2 (stereo)")->capture_default_str();
    app.add_option("--volume", options.volumePercent, "Volume in percent, 0 to 300")
        ->capture_default_str();
    app.add_option("--start", options.startTime, "Start of the part to convert, hh:mm:ss");
    app.add_option("--end", options.endTime, "End of the part to convert, hh:mm:ss");
    app.add_option("--output", options.outputDir, "Output folder")->capture_default_str();
    app.add_option("--jobs", options.jobs, "Conversions side by side (default: the cores)")
        ->capture_default_str();
    app.add_option("--existing", options.existing,
                   "An output file that exists already: skip it, update it when the source is "
                   "newer, overwrite it, or rename the new one \"name (2)\"")
        ->capture_default_str();
    app.add_option("--files-from", options.filesFrom,
                   "Also convert the files and folders listed in FILE, one a line (- for "
                   "standard input); a relative name keeps its folders under --output");
    app.add_flag("-0,--null", options.nullSeparated,
                 "The names of --files-from end in NUL bytes (as find -print0 writes them)");
    app.add_flag("--copy-images", options.copyImages,
                 "Copy the folder pictures beside the sources (cover, folder, front, album, "
                 "albumart, albumartsmall .jpg/.jpeg/.png) into each output folder that gets a "
                 "file, once; a picture already there is kept");
    app.add_flag("-n,--dry-run", options.dryRun,
                 "Print each file, its output name and what would happen; convert nothing");
    // The quiet option is kept so --verbose can exclude it; giving both is a parse error.
    CLI::Option* quiet = app.add_flag("-q,--quiet", options.quiet, "Print failures only");
    app.add_flag("-v,--verbose", options.verbose,
                 "Also print the encoder's lines on standard error as they come")
        ->excludes(quiet);
    app.add_option("inputs", options.inputs, "Files, or folders to convert every media file of");
    app.set_version_flag("--version", kVersion);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // For help and version, app.exit prints the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11 prints its own message here; its return value is not used, the usage code 2 is
        // returned instead.
        app.exit(e);
        if (NamesFileLikeOption(argc, argv)) {
            std::fprintf(stderr, "qelconv: use -- before file names that begin with -\n");
        }
        return 2;
    }

    // The target is matched case-insensitively, "MP3" as "mp3", while `names` gathers every
    // offered target for the error text.
    std::string lower = options.target;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> names;
    // Cleared first so that a caption left from before cannot stand when no target matches.
    options.targetCaption.clear();
    for (const TargetInfo& target : kOfferedTargets) {
        names.push_back(TargetName(target));
        if (names.back() == lower) {
            options.targetCaption = target.szCaption;
        }
    }
    // A null result ends in a usage error that lists all offered targets.
    const OutputChoices* choices = ChoicesForCaption(options.targetCaption);
    if (!choices) {
        return UsageError("--to " + options.target + " is not offered; allowed: " + Join(names));
    }
    // An omitted bit rate takes the format's default entry; a given one must equal one of the
    // offered texts exactly, as strings, not as numbers.
    if (options.bitrate.empty()) {
        options.bitrate = choices->bitRates[choices->defaultBitRate];
    } else if (std::find(choices->bitRates.begin(), choices->bitRates.end(), options.bitrate) ==
               choices->bitRates.end()) {
        return UsageError("--bitrate " + options.bitrate + " is not offered for " + options.target +
                          "; allowed: " + Join(choices->bitRates));
    }
    // The sample rate follows the same rule as the bit rate.
    if (options.sampleRate.empty()) {
        options.sampleRate = choices->sampleRates[choices->defaultSampleRate];
    } else if (std::find(choices->sampleRates.begin(), choices->sampleRates.end(),
                         options.sampleRate) == choices->sampleRates.end()) {
        return UsageError("--samplerate " + options.sampleRate + " is not offered for " +
                          options.target + "; allowed: " + Join(choices->sampleRates));
    }
    if (options.channels != 1 && options.channels != 2) {
        return UsageError("--channels " + std::to_string(options.channels) +
                          " is not offered; allowed: 1, 2");
    }
    // 0 to 300 percent becomes 0 to 768 through Volume(), 100 being 256.
    if (options.volumePercent < 0 || options.volumePercent > 300) {
        return UsageError("--volume " + std::to_string(options.volumePercent) +
                          " is out of range; allowed: 0 to 300");
    }
    if (!options.startTime.empty() && !IsClockTime(options.startTime)) {
        return UsageError("--start " + options.startTime + " is not a time; use hh:mm:ss");
    }
    if (!options.endTime.empty() && !IsClockTime(options.endTime)) {
        return UsageError("--end " + options.endTime + " is not a time; use hh:mm:ss");
    }
    // "hh:mm:ss" texts compare as their times.
    if (!options.startTime.empty() && !options.endTime.empty() &&
        options.startTime >= options.endTime) {
        return UsageError("--start " + options.startTime + " must come before --end " +
                          options.endTime);
    }
    // A zero or negative --jobs would start no lane at all.
    if (options.jobs < 1) {
        return UsageError("--jobs must be at least 1");
    }
    // Each job is a thread, an engine and an encoder process; far more than the cores only
    // makes them wait, and thousands run out of threads.
    if (options.jobs > kMaxJobs) {
        return UsageError("--jobs " + std::to_string(options.jobs) +
                          " is too many; allowed: 1 to " + std::to_string(kMaxJobs));
    }
    // These four words are the only values ExistingOf and the dry run know.
    if (options.existing != "skip" && options.existing != "update" &&
        options.existing != "overwrite" && options.existing != "rename") {
        return UsageError("--existing " + options.existing +
                          " is not offered; allowed: skip, update, overwrite, rename");
    }
    // At least one source must come from the arguments or a list file.
    if (options.inputs.empty() && options.filesFrom.empty()) {
        return UsageError("no files or folders given (name them, or list them with --files-from)");
    }
    // The NUL flag means nothing without a list to read.
    if (options.nullSeparated && options.filesFrom.empty()) {
        return UsageError("--null needs --files-from");
    }
    // "--output ''" would leave no folder to write into.
    if (options.outputDir.empty()) {
        return UsageError("--output needs a folder");
    }
    // -1 means go on, apart from the exit codes 0 and 2 returned above.
    return -1;
}
