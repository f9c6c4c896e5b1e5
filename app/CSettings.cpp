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

SettingsValues CSettings::LoadSettings(const std::string& appFolder) const {
    SettingsValues values;
    values.title = m_file.GetString(kSection, "Name", kDefaultName) +
                   m_file.GetString(kSection, "Ver", kDefaultVersion);
    // The folder is read whole: cut to 127 characters it would name some other folder, and the
    // converted files would go there.
    values.outputDir = m_file.GetLongString(kSection, "DIR", "");
    if (values.outputDir.empty()) {
        values.outputDir = appFolder;
    }
    values.autoOpen = m_file.GetInt(kSection, "AutoOpen", 1) != 0;
    values.autoShutDown = m_file.GetInt(kSection, "AutoShutDown", 1) != 0;
    return values;
}

bool CSettings::SaveSettings(bool autoOpen, bool autoShutDown, const std::string& outputDir) {
    // Each is written even when one before it failed, as far as the file lets it.
    bool saved = m_file.WriteString(kSection, "AutoOpen", Flag(autoOpen));
    saved = m_file.WriteString(kSection, "AutoShutDown", Flag(autoShutDown)) && saved;
    saved = m_file.WriteString(kSection, "DIR", outputDir) && saved;
    return saved;
}
