#include "DesktopCompletionActions.h"

#include "ChildProcess.h"
#include "DesktopWebHandler.h"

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

} // namespace

DesktopCompletionActions::DesktopCompletionActions(std::string busCallProgram,
                                                   std::string openProgram, int powerOffTimeoutMs)
    : m_busCall(std::move(busCallProgram)), m_open(std::move(openProgram)),
      m_powerOffTimeoutMs(powerOffTimeoutMs) {}

std::vector<std::string> DesktopCompletionActions::PowerOffArguments() {
    return std::vector<std::string>(std::begin(kPowerOffArguments), std::end(kPowerOffArguments));
}

bool DesktopCompletionActions::ShutdownComputer() {
    if (std::getenv("QEL_NO_POWEROFF") != nullptr) {
        return false;
    }
    const std::string program = DesktopWebHandler::FindProgram(m_busCall);
    if (program.empty()) {
        return false;
    }
    std::vector<std::string> argv = PowerOffArguments();
    argv.insert(argv.begin(), program);

    // Its answer ("()") is of no interest; its complaints go where the program's own go.
    int discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (discard < 0) {
        return false;
    }
    ChildProcess child;
    // A group of its own, so that a call that does not end is ended with anything it started.
    child.SetOwnProcessGroup(true);
    const int err = child.Start(argv, -1, discard, STDERR_FILENO);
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
    return DesktopWebHandler::StartDetached({m_open, argument}) == DesktopWebHandler::kOpened;
}
