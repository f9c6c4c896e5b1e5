// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Identifiers of the program's windows, controls, menu items and resources. The windows are
// built in code (app/CConverterDlg.cpp, app/CAboutDlg.cpp) from the layouts kept beside them;
// these numbers name their parts.

namespace ResourceIds {

// ---- dialog templates, menus, icons, strings ----
constexpr int IDD_ABOUTBOX = 100;         // the About box
constexpr int IDS_ABOUTBOX = 101;         // text of the window-menu About item
constexpr int IDD_CONVERTER_DIALOG = 102; // the main window
constexpr int IDR_MAINFRAME = 128;        // the application icon
constexpr int IDR_LIST_MENU = 132;        // the file list's context menu

// ---- main window controls ----
constexpr int IDC_ADD = 1000;
constexpr int IDC_REMOVE = 1001;
constexpr int IDC_CLEAR = 1002;
constexpr int IDC_ENCODE = 1003;
constexpr int IDC_STOP = 1004;
constexpr int IDC_ABOUT = 1006;
constexpr int IDC_HELP = 1007;
constexpr int IDC_FILE_LIST = 1008;
constexpr int IDC_OUTPUT_DIR = 1010;
constexpr int IDC_BROWSE = 1011;
constexpr int IDC_SHUTDOWN = 1012;
constexpr int IDC_OPEN_FOLDER = 1013;
constexpr int IDC_EXIT = 1014;
constexpr int IDC_TARGET_TABS = 1015;
constexpr int IDC_BITRATE = 1016;
constexpr int IDC_SAMPLE_RATE = 1017;
constexpr int IDC_CHANNEL = 1018;
constexpr int IDC_VOLUME = 1019;
constexpr int IDC_VOLUME_CAPTION = 1020;
constexpr int IDC_PROGRESS = 1021;

// ---- About box controls ----
constexpr int IDC_ABOUT_OK = 1; // the dialog's OK (IDOK)
constexpr int IDC_HOMEPAGE = 1028;
constexpr int IDC_SUPPORT = 1029;

// ---- Split dialog (template 131) ----
constexpr int IDD_SPLIT = 131;
constexpr int IDB_PLAYER_PICTURE = 136; // the picture shown where a video plays
constexpr int IDC_RANGE_SLIDER = 1022;
constexpr int IDC_START_TIME = 1025;
constexpr int IDC_END_TIME = 1026;
constexpr int IDC_PICTURE = 1032;
constexpr int IDC_PLAY = 1033;
constexpr int IDC_MARK = 1034;

// ---- context menu items ----
constexpr int ID_MENU_ADD = 32771;
constexpr int ID_MENU_REMOVE = 32772;
constexpr int ID_MENU_REMOVE_ALL = 32773;
constexpr int ID_MENU_SPLIT = 32774;

/// The toolkit's id of a context menu item: its ids stay below 0x7fff, so the items carry their
/// resource number less 0x4000 (32771 "&Add" is 16387).
constexpr int MenuItemId(int resourceId) {
    return resourceId - 0x4000;
}

// ---- texts of the string table ----
constexpr const char* kAboutMenuText = "&About QelAudioConverter...";

} // namespace ResourceIds
