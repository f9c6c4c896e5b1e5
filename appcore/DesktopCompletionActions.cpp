// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "DesktopCompletionActions.h"

#include "ChildProcess.h"
#include "HelperProgram.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// The request is made, and the whole answer waited for, by the login manager's PowerOff method;
// "true" lets it ask the user (or an administrator) when the policy wants it.
const char* const kPowerOffArguments[] = {
    "call",          "--system",
    "--dest",        "org.freedesktop.login1",
    "--object-path", "/org/freedesktop/login1",
    "--method",      "org.freedesktop.login1.Manager.PowerOff",
    "true",
};

// The session managers' own shutdown requests, without a dialog of their own (the window has
// counted down already); each asks the running applications before the computer goes off.
// A manager that is not running does not own its name, and the call fails at once.
const std::vector<std::vector<std::string>> kSessionShutdowns = {
    // GNOME, and the desktops built on its session manager
    {"call", "--session", "--dest", "org.gnome.SessionManager", "--object-path",
     "/org/gnome/SessionManager", "--method", "org.gnome.SessionManager.RequestShutdown"},
    // KDE Plasma
    {"call", "--session", "--dest", "org.kde.Shutdown", "--object-path", "/Shutdown", "--method",
     "org.kde.Shutdown.logoutAndShutdown"},
    // Xfce: "true" lets the applications save their state
    {"call", "--session", "--dest", "org.xfce.SessionManager", "--object-path",
     "/org/xfce/SessionManager", "--method", "org.xfce.Session.Manager.Shutdown", "true"},
    // MATE
    {"call", "--session", "--dest", "org.mate.SessionManager", "--object-path",
     "/org/mate/SessionManager", "--method", "org.mate.SessionManager.RequestShutdown"},
};

} // namespace

DesktopCompletionActions::DesktopCompletionActions(std::string busCallProgram,
                                                   std::string openProgram, int powerOffTimeoutMs)
    : m_busCall(std::move(busCallProgram)), m_open(std::move(openProgram)),
      m_powerOffTimeoutMs(powerOffTimeoutMs) {}

std::vector<std::string> DesktopCompletionActions::PowerOffArguments() {
    return std::vector<std::string>(std::begin(kPowerOffArguments), std::end(kPowerOffArguments));
}

std::vector<std::vector<std::string>> DesktopCompletionActions::SessionShutdownArguments() {
    return kSessionShutdowns;
}

bool DesktopCompletionActions::ShutdownComputer() {
    if (std::getenv("QEL_NO_POWEROFF") != nullptr) {
        return false;
    }
    const std::string program = HelperProgram::Find(m_busCall);
    if (program.empty()) {
        return false;
    }
    for (const std::vector<std::string>& request : kSessionShutdowns) {
        // A session without this manager is the usual case, not worth a complaint.
        if (CallBus(program, request, false)) {
            return true;
        }
    }
    return CallBus(program, PowerOffArguments(), true);
}

bool DesktopCompletionActions::CallBus(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       bool showErrors) const {
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), program);

    // Its answer ("()") is of no interest; its complaints go where the program's own go.
    int discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (discard < 0) {
        return false;
    }
    ChildProcess child;
    // A group of its own, so that a call that does not end is ended with anything it started.
    child.SetOwnProcessGroup(true);
    const int err = child.Start(argv, -1, discard, showErrors ? STDERR_FILENO : discard);
    CloseDescriptor(discard);
    if (err != 0) {
        return false;
    }
    if (!child.Wait(m_powerOffTimeoutMs)) {
        kill(-child.Pid(), SIGKILL);
        child.Terminate(0);
        return false;
    }
    const int status = child.Status();
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool DesktopCompletionActions::OpenFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // A folder whose name starts with "-" would be read as an option by the opener.
    const std::string argument = folder[0] == '-' ? "./" + folder : folder;
    return HelperProgram::StartDetached({m_open, argument});
}
