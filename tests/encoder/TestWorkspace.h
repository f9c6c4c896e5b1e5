// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <vector>

/// A private temporary folder for one test, removed with everything in it at the end, with
/// helpers that make media fixtures in it and run the encoder from the application folder.
class CTestWorkspace {
public:
    static constexpr const char* kToken = "hhs-zhuw-xqcfyibrgrqtmv";

    CTestWorkspace();
    ~CTestWorkspace();
    CTestWorkspace(const CTestWorkspace&) = delete;
    CTestWorkspace& operator=(const CTestWorkspace&) = delete;

    /// The folder, without a trailing slash.
    const std::string& Folder() const { return m_folder; }

    /// A path inside the folder.
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    /// "acm.exe" in the folder of the running test program (the application folder).
    static std::string EncoderPath();

    /// Runs the ffmpeg command-line tool with the arguments (output overwritten, quiet);
    /// true when it succeeded.
    static bool Ffmpeg(const std::vector<std::string>& args);

    /// Makes a sine tone file: seconds long, at rate Hz, with channels channels; extra
    /// arguments go before the output name (codec, tags...).
    bool MakeTone(const std::string& name, double seconds, int rate = 44100, int channels = 2,
                  const std::vector<std::string>& extra = {}) const;

    /// Writes a 32-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT) holding the interleaved samples
    /// as they are, also values no decoder would make (NaN, infinities, huge values); returns its
    /// path.
    std::string WriteFloatWav(const std::string& name, int rate, int channels,
                              const std::vector<float>& samples) const;

    /// Writes text to a file in the folder; returns its path.
    std::string WriteFile(const std::string& name, const std::string& text) const;

    /// The names of the files in the folder.
    std::vector<std::string> List() const;

    static bool Exists(const std::string& path);
    static long long FileSize(const std::string& path);

private:
    std::string m_folder;
};
