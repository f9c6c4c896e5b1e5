#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// The built qelconv run as a child of the test, in a folder of the test, its standard output and
/// error going to one file. A child still running when the object goes is killed and reaped.
class QelconvChild {
public:
    /// Starts "qelconv ARGS..." in `folder`; the output goes to `folder`/qelconv.out.
    QelconvChild(const std::string& folder, const std::vector<std::string>& arguments);
    ~QelconvChild();
    QelconvChild(const QelconvChild&) = delete;
    QelconvChild& operator=(const QelconvChild&) = delete;

    pid_t Pid() const { return m_pid; }
    /// Waits at most `seconds` for the end; true when it ended (and was reaped).
    bool WaitFor(double seconds);
    /// The exit code once ended (-1 before, 1000 + n when a signal n ended it: never an exit code).
    int ExitCode() const { return m_exitCode; }
    /// What it has printed so far.
    std::string Output() const;
    /// Waits at most `seconds` until the output holds `text`.
    bool WaitForOutput(const std::string& text, double seconds) const;
    /// The command lines of the child's own children that run the encoder "acm.exe".
    std::vector<std::string> EncoderChildren() const;

    /// Runs to the end (at most `seconds`) and returns the exit code, -1 when it did not end.
    static int Run(const std::string& folder, const std::vector<std::string>& arguments,
                   std::string* output, double seconds = 120);

    /// The same on a pseudo-terminal: what it drew there, and the exit code (-1 when it did not
    /// end within `seconds`).
    static int RunOnTerminal(const std::string& folder, const std::vector<std::string>& arguments,
                             std::string* output, double seconds = 120);

private:
    std::string m_outputFile;
    pid_t m_pid = -1;
    int m_exitCode = -1;
};

/// The command lines of every process of the machine that mentions `text` in its command line.
std::vector<std::string> ProcessesMentioning(const std::string& text);

/// The codec name ffprobe reports for the first audio stream, or empty.
std::string AudioCodecOf(const std::string& path);
