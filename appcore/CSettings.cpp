// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CSettings.h"

#include "QelVersion.h"

#include <utility>

namespace {

const char* const kDefaultName = "Qel Audio Converter";
// The product's version, "1.0.0" for this release.
const char* const kDefaultVersion = QEL_VERSION;

const char* Flag(bool on) {
    return on ? "1" : "0";
}

} // namespace

CSettings::CSettings(std::string iniPath) : m_file(std::move(iniPath)) {}

int CSettings::ReadScriptOption() const {
    return m_file.GetInt(kSection, "Core", 1) == 1 ? 1 : 0;
}

bool CSettings::IsUsableFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // UTF-8 as the standard has it: no overlong forms, no surrogates, nothing past U+10FFFF.
    const auto* text = reinterpret_cast<const unsigned char*>(folder.data());
    const size_t size = folder.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = text[i];
        if (lead == 0) {
            return false;
        }
        size_t extra = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned byte = text[i + k];
            if (byte < (k == 1 ? low : 0x80u) || byte > (k == 1 ? high : 0xBFu)) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

SettingsValues CSettings::LoadSettings(const std::string& defaultFolder) const {
    SettingsValues values;
    values.title = m_file.GetString(kSection, "Name", kDefaultName) +
                   m_file.GetString(kSection, "Ver", kDefaultVersion);
    // The folder is read whole: cut to 127 characters it would name some other folder, and the
    // converted files would go there.
    values.outputDir = m_file.GetLongString(kSection, "DIR", "");
    // A folder the window cannot show as text would show as nothing, and the converted files
    // would go to the root folder: such a value counts as no value.
    if (!IsUsableFolder(values.outputDir)) {
        values.outputDir = defaultFolder;
    }
    values.autoOpen = m_file.GetInt(kSection, "AutoOpen", 1) != 0;
    // Unticked unless the user ticked it: a new user's first batch must not power the computer
    // off. A stored "1" is honoured.
    values.autoShutDown = m_file.GetInt(kSection, "AutoShutDown", 0) != 0;
    return values;
}

bool CSettings::SaveSettings(bool autoOpen, bool autoShutDown, const std::string& outputDir) {
    // Each is written even when one before it failed, as far as the file lets it.
    bool saved = m_file.WriteString(kSection, "AutoOpen", Flag(autoOpen));
    saved = m_file.WriteString(kSection, "AutoShutDown", Flag(autoShutDown)) && saved;
    saved = m_file.WriteString(kSection, "DIR", outputDir) && saved;
    return saved;
}

std::string CSettings::LoadAddFolder() const {
    return m_file.GetLongString(kSection, "AddDir", "");
}

bool CSettings::SaveAddFolder(const std::string& folder) {
    return m_file.WriteString(kSection, "AddDir", folder);
}
