#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
# Checks that a message catalogue translates every text the sources mark for translation: the
# texts are collected from the sources as the template is, then every one must have a
# translation that is neither empty nor fuzzy, with the same placeholders as its source; and the
# template in po/ is up to date.
#   tests/language/catalogue-complete.sh po/de.po
set -euo pipefail
catalogue=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/update-pot.sh" "$work/sources.pot"
count=$(grep -c '^msgid ' "$work/sources.pot")
# The header's empty msgid does not count; a template without texts means the scan broke.
if [ "$count" -lt 2 ]; then
    echo "no marked texts found in the sources" >&2
    exit 1
fi
# msgcmp fails on a text of the sources that the catalogue lacks or leaves untranslated or fuzzy.
msgcmp "$catalogue" "$work/sources.pot"
# msgfmt --check fails on placeholders that differ from the source's.
msgfmt --check -o /dev/null "$catalogue"
# The template in the repository is the one the sources make (its date aside).
template="$root/po/qel-audio-converter.pot"
if ! diff <(grep -v '^"POT-Creation-Date:' "$template") \
    <(grep -v '^"POT-Creation-Date:' "$work/sources.pot") >/dev/null; then
    echo "$template is out of date: run scripts/update-pot.sh" >&2
    exit 1
fi
echo "$catalogue translates all $((count - 1)) marked texts"
