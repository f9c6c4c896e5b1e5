#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
"""Reads the main window's accessibility tree over AT-SPI and checks that a screen reader finds
every control named, the file list's rows and cells as a table, and the progress bar's value and
caption. Usage: accessibility-tree.py FIXTURE (run on a session bus with a display)."""

import os
import re
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The interface getters are deprecated in favour of calls on the object itself, which this
# version of the bindings does not map for every interface yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def find_app(name, deadline):
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def role(node):
    return node.get_role_name()


def labelled_by(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(relation.get_target(i).get_name())
    return names


def main():
    fixture = sys.argv[1]
    work = tempfile.mkdtemp(prefix="qel-a11y-")
    tones = []
    for index, seconds in enumerate((2, 3)):
        path = os.path.join(work, "tone%d.wav" % index)
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=%d" % seconds, path], check=True)
        tones.append(path)

    program = subprocess.Popen([fixture] + tones, stdout=subprocess.PIPE, text=True)
    try:
        if program.stdout.readline().strip() != "ready":
            print("FAIL: the window did not start")
            return 1
        app = find_app(os.path.basename(fixture), time.monotonic() + 30)
        if app is None:
            print("FAIL: the program is not on the accessibility bus")
            return 1
        nodes = walk(app)
        for depth, node in nodes:
            print("  " * depth + "%s %r" % (role(node), node.get_name()))

        by_role = {}
        for _, node in nodes:
            by_role.setdefault(role(node), []).append(node)

        # Every control says what it is; nothing is left as an empty, unnamed panel.
        named_roles = ("push button", "check box", "combo box", "text", "slider", "table",
                       "progress bar", "page tab list", "scroll pane", "link")
        for _, node in nodes:
            if role(node) in named_roles:
                check(node.get_name() != "", "a %s has no name" % role(node))
            check(not (role(node) == "panel" and node.get_name() == ""), "an unnamed panel")

        # The file list: a table of the rows and cells as shown.
        tables = [n for n in by_role.get("table", []) if n.get_name() == "Files to convert"]
        check(len(tables) == 1, "one table named 'Files to convert'")
        if tables:
            table = tables[0].get_table_iface()
            check(table is not None, "the file list is an AtkTable")
            if table is not None:
                check(table.get_n_rows() == 2, "two rows, not %d" % table.get_n_rows())
                check(table.get_n_columns() == 6, "six columns, not %d" % table.get_n_columns())
                headings = [table.get_column_header(c).get_name() for c in range(6)]
                check(headings == ["", "Media File", "Duration", "Start Time", "End Time",
                                   "Status"], "column headings %r" % headings)
                for row, path in enumerate(tones):
                    cells = [table.get_accessible_at(row, c).get_name() for c in range(6)]
                    # The length as the probe measured it, in the Duration and End Time cells.
                    length = cells[2]
                    check(re.fullmatch(r"\d\d:\d\d:\d\d", length) is not None,
                          "row %d length %r" % (row, length))
                    check(cells[1:] == [path, length, "00:00:00", length, "Ready"],
                          "row %d cells %r" % (row, cells))
                    box = table.get_accessible_at(row, 0).get_state_set()
                    check(box.contains(Atspi.StateType.CHECKED), "row %d is ticked" % row)

        # The progress bar: its value in its range, and its caption.
        bars = [n for n in by_role.get("progress bar", []) if n.get_name() == "Progress"]
        check(len(bars) == 1, "one progress bar named 'Progress'")
        if bars:
            value = bars[0].get_value_iface()
            check(value is not None, "the progress bar has a value")
            if value is not None:
                check(value.get_current_value() == 40, "progress value 40")
                check(value.get_minimum_value() == 0 and value.get_maximum_value() == 100,
                      "progress range 0 to 100")
            check(bars[0].get_description() == "Encoding...", "progress caption")

        # The option lists, the output folder and the volume slider: named, tied to labels.
        expected = {
            ("combo box", "Bitrate(Kbs)"): "Bitrate(Kbs):",
            ("combo box", "Sample Rate"): "Sample Rate:",
            ("combo box", "Channel"): "Channel:",
            ("text", "Output Directory"): "Output Directory:",
            ("slider", "Volume"): "Vol:100%",
        }
        for (kind, name), label in expected.items():
            found = [n for n in by_role.get(kind, []) if n.get_name() == name]
            check(len(found) == 1, "one %s named %r" % (kind, name))
            if found:
                check(label in labelled_by(found[0]), "%r labelled by %r" % (name, label))
        tabs = [n for n in by_role.get("page tab list", []) if n.get_name() == "Target format"]
        check(len(tabs) == 1, "the target tabs are named")
    finally:
        program.terminate()
        program.wait(timeout=30)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
