// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ScriptReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Script text larger than this is not a script the engine wrote.
constexpr size_t kMaxScriptSize = 64 * 1024;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWithCall(const std::string& lowerText, size_t pos, const std::string& name) {
    if (lowerText.compare(pos, name.size(), name) != 0) {
        return false;
    }
    pos += name.size();
    while (pos < lowerText.size() && (lowerText[pos] == ' ' || lowerText[pos] == '\t')) {
        ++pos;
    }
    return pos < lowerText.size() && lowerText[pos] == '(';
}

} // namespace

bool CScriptReader::IsScript(const std::string& path) {
    const std::string lowerPath = Lower(path);
    return lowerPath.size() >= 4 && lowerPath.compare(lowerPath.size() - 4, 4, ".avs") == 0;
}

bool CScriptReader::ParseSource(const std::string& text, const std::string& scriptPath,
                                std::string& source, std::string& error) {
    const std::string lowerText = Lower(text);
    const std::string call = "directshowsource";
    size_t pos = 0;
    while ((pos = lowerText.find(call, pos)) != std::string::npos) {
        if (StartsWithCall(lowerText, pos, call)) {
            break;
        }
        pos += call.size();
    }
    if (pos == std::string::npos) {
        error = "the input script opens no source: no DirectShowSource(\"...\") line";
        return false;
    }
    pos = lowerText.find('(', pos) + 1;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    if (pos >= text.size() || text[pos] != '"') {
        error = "the input script's DirectShowSource line names no quoted source path";
        return false;
    }
    // The engine writes the path between quotes without escaping it, and nothing after the path
    // on that line holds a quote: the path ends at the line's last quote, so a path that itself
    // contains quotes is still read whole.
    const size_t lineEnd = text.find_first_of("\r\n", pos + 1);
    const std::string line = text.substr(0, lineEnd);
    size_t end = line.rfind('"');
    if (end == pos) {
        end = std::string::npos;
    }
    if (end == std::string::npos) {
        error = "the input script's source path has no closing quote";
        return false;
    }
    // The path ends at the closing quote; the call must close on the same line.
    const size_t close = text.find(')', end + 1);
    if (close == std::string::npos || (lineEnd != std::string::npos && lineEnd < close)) {
        error = "the input script's DirectShowSource line is not closed";
        return false;
    }
    source = text.substr(pos + 1, end - pos - 1);
    if (source.empty()) {
        error = "the input script names an empty source path";
        return false;
    }
    if (source[0] != '/') {
        const size_t slash = scriptPath.rfind('/');
        if (slash != std::string::npos) {
            source = scriptPath.substr(0, slash + 1) + source;
        }
    }
    return true;
}

bool CScriptReader::ResolveSource(const std::string& path, std::string& source,
                                  std::string& error) {
    struct stat scriptInfo {};
    if (stat(path.c_str(), &scriptInfo) == 0 && !S_ISREG(scriptInfo.st_mode)) {
        // Reading a named pipe would wait for a writer and take its data.
        error = "the input script \"" + path + "\" is not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the input script \"" + path + "\"";
        return false;
    }
    std::string text;
    text.resize(kMaxScriptSize + 1);
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxScriptSize) {
        error = "the input script \"" + path + "\" is too large to be a script";
        return false;
    }
    if (!ParseSource(text, path, source, error)) {
        return false;
    }
    struct stat info {};
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the source \"" + source + "\" named by the input script does not exist";
        return false;
    }
    return true;
}
