// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "MediaInfo.h"

#include "AvSupport.h"
#include "ScriptReader.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

bool CMediaInfo::Probe(const std::string& path, std::string& error) {
    // Only a regular file is measured: opening a named pipe or a device waits for data that
    // may never come.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "the file \"" + path + "\" does not exist";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "\"" + path + "\" is not a regular file";
        return false;
    }
    std::string mediaPath = path;
    if (CScriptReader::IsScript(path)) {
        if (!CScriptReader::ResolveSource(path, mediaPath, error)) {
            return false;
        }
    }
    av::InputPtr input;
    const int result = av::OpenInput(mediaPath, nullptr, input);
    if (result < 0) {
        error = "cannot read \"" + mediaPath + "\": " + av::ErrorText(result);
        return false;
    }

    double seconds = 0.0;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    // A length guessed from the bit rate can be a fraction of the real one (a variable-rate MP3
    // without a Xing header, ADTS AAC): the streams are measured instead, packet by packet.
    std::vector<double> measured;
    if (av::LengthIsGuessed(input.get())) {
        measured = av::MeasureStreams(input.get());
        if (!measured.empty()) {
            seconds = 0.0;
        }
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_hasAudio = true;
        } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // Cover art is a picture, not a video: an audio file with it stays audio-only.
            if (!m_hasVideo) {
                m_width = parameters->width;
                m_height = parameters->height;
            }
            m_hasVideo = true;
        } else {
            continue;
        }
        if (!measured.empty()) {
            seconds = std::max(seconds, measured[i]);
        } else if (input->duration == AV_NOPTS_VALUE && stream->duration != AV_NOPTS_VALUE) {
            seconds = std::max(seconds,
                               static_cast<double>(stream->duration) * av_q2d(stream->time_base));
        }
    }
    m_duration = static_cast<int>(std::min(seconds, 2147483647.0));
    if (seconds > 0.0 && m_duration == 0) {
        m_duration = 1; // a file shorter than a second still has a length
    }
    return true;
}

std::string CMediaInfo::FormatLine() const {
    char line[128];
    std::snprintf(line, sizeof(line), "Duration:%d Width:%d Height:%d Video:%d Audio:%d\n",
                  m_duration, m_width, m_height, m_hasVideo ? 1 : 0, m_hasAudio ? 1 : 0);
    return line;
}
