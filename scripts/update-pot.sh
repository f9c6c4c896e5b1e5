#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Collects the window's texts from the sources into the message template.
#   scripts/update-pot.sh [output.pot]   (default: po/qel-audio-converter.pot)
# Texts are marked with _() and wxTRANSLATE(); the captions the main window gives its controls
# when it creates them are found as the arguments below and translated after creation.
# After a change, bring the translations up to date with
#   msgmerge --update --backup=none po/de.po po/qel-audio-converter.pot
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-po/qel-audio-converter.pot}

keywords=(
    --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2
    # the main window's controls: button(id, caption, rect), new wxStaticText(parent, id,
    # caption), new wxCheckBox(parent, id, caption), InsertColumn(column, caption, ...)
    --keyword=button:2 --keyword=wxStaticText:3 --keyword=wxCheckBox:3 --keyword=InsertColumn:2
)
# The window and its dialogs; the window-free code's texts that the window shows are listed,
# marked, in app/WindowTexts.cpp.
mapfile -t sources < <(ls app/*.cpp clip/*.cpp controls/*.cpp | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 "${keywords[@]}" \
    --package-name=qel-audio-converter --msgid-bugs-address=support@qel-audio.example.org \
    --add-comments=TRANSLATORS: --sort-by-file --add-location=file -o "$output" "${sources[@]}"
