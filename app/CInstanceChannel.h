// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/arrstr.h>
#include <wx/ipc.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxSingleInstanceChecker;

/// Keeps the program to one window for one settings file. The first start takes a lock and
/// listens on a local socket in the user's runtime folder; a later start finds the lock, hands
/// its files to the first through the socket and ends, so that two windows never share
/// option.ini and the trace. A lock or socket left by a program that crashed is taken over.
class CInstanceChannel {
public:
    /// What a start is.
    enum class Role {
        First,      ///< no other window runs: this one listens for later starts
        HandedOver, ///< a window runs and has taken this start's files: end this start
        Alone,      ///< no channel (no runtime folder, or a window that does not answer)
    };
    /// Takes files handed over by a later start (on the UI thread); false when the window cannot
    /// take them now, and they are offered again a little later.
    using FilesHandler = std::function<bool(const wxArrayString& files)>;

    /// The channel of the program whose settings live in `settingsFile`; its lock and socket
    /// are kept in `folder` (the user's runtime folder, see RuntimeFolder()); an empty folder
    /// means no channel.
    CInstanceChannel(const std::string& settingsFile, const std::string& folder);
    ~CInstanceChannel();
    CInstanceChannel(const CInstanceChannel&) = delete;
    CInstanceChannel& operator=(const CInstanceChannel&) = delete;

    /// Finds out this start's role and acts on it: hands `files` (absolute paths) over, or
    /// starts listening. A window that is still starting is given a few seconds to answer.
    Role Start(const wxArrayString& files);
    /// Where files handed over go, from the next turn of the event loop on.
    void SetFilesHandler(FilesHandler handler) { m_handler = std::move(handler); }

    /// $XDG_RUNTIME_DIR when it names a folder; "" otherwise (then there is no channel).
    static std::string RuntimeFolder();
    /// The lock file's and the socket's paths for a settings file.
    static std::string LockPath(const std::string& settingsFile, const std::string& folder);
    static std::string SocketPath(const std::string& settingsFile, const std::string& folder);

    /// Files handed over are packed as NUL-separated UTF-8 paths.
    static std::string Pack(const wxArrayString& files);
    static wxArrayString Unpack(const char* data, size_t size);

    /// Called by the server's connection with the files of a later start.
    void Receive(const wxArrayString& files);

private:
    bool SendTo(const std::string& socketPath, const wxArrayString& files);
    void Deliver();

    std::string m_lockPath;
    std::string m_socketPath;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<wxServer> m_server;
    FilesHandler m_handler;
    /// Handed over but not yet taken by the window; each arrival is kept apart (an empty one
    /// asks only that the window be shown).
    std::vector<wxArrayString> m_pending;
    wxTimer m_retry;
};
