// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ScopedEnvironment.h"

#include <cstdlib>

ScopedEnvironment::~ScopedEnvironment() {
    // Backwards, so that a variable changed twice ends as it was before the first change.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->set) {
            setenv(it->name.c_str(), it->value.c_str(), 1);
        } else {
            unsetenv(it->name.c_str());
        }
    }
}

void ScopedEnvironment::Set(const char* name, const std::string& value) {
    Save(name);
    setenv(name, value.c_str(), 1);
}

void ScopedEnvironment::Unset(const char* name) {
    Save(name);
    unsetenv(name);
}

void ScopedEnvironment::Save(const char* name) {
    const char* value = std::getenv(name);
    m_saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
}
