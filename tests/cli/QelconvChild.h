// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// How the child's process is set up before qelconv starts in it.
struct ChildSetup {
    /// Its own process group, as a shell starts a job: a Ctrl+C goes to the whole group.
    bool ownGroup = false;
    /// The open-files limit when above 0.
    int openFiles = 0;
    /// When above 0, no file may grow beyond this many bytes (the limit's signal ignored): a write
    /// past it fails. The child's own output file counts too.
    long maxFileSize = 0;
    /// Standard output closed, as a caller may leave it.
    bool stdoutClosed = false;
    /// A root child loses its right to read and search any folder, so that permissions hold.
    bool noPermissionOverride = false;
    /// When not empty, the file standard input reads (otherwise /dev/null).
    std::string input;
    /// Standard error apart from standard output, in `folder`/qelconv.err.
    bool errorsApart = false;
    /// The program run instead of the built qelconv (a copy of it beside a stand-in encoder).
    std::string program;
};

/// The built qelconv run as a child of the test, in a folder of the test, its standard output and
/// error going to one file. A child still running when the object goes is killed and reaped.
class QelconvChild {
public:
    /// Starts "qelconv ARGS..." in `folder`; the output goes to `folder`/qelconv.out.
    QelconvChild(const std::string& folder, const std::vector<std::string>& arguments,
                 const ChildSetup& setup = {});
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
    /// What it has printed on standard error, when ChildSetup::errorsApart kept it apart.
    std::string Errors() const;
    /// Waits at most `seconds` until the output holds `text`.
    bool WaitForOutput(const std::string& text, double seconds) const;
    /// The command lines of the child's own children that run the encoder "acm.exe".
    std::vector<std::string> EncoderChildren() const;
    /// The process ids of those children.
    std::vector<pid_t> EncoderPids() const;

    /// Runs to the end (at most `seconds`) and returns the exit code, -1 when it did not end.
    static int Run(const std::string& folder, const std::vector<std::string>& arguments,
                   std::string* output, double seconds = 120, const ChildSetup& setup = {});

    /// The same on a pseudo-terminal: what it drew there, and the exit code (-1 when it did not
    /// end within `seconds`). A terminal `columns` wide when above 0.
    static int RunOnTerminal(const std::string& folder, const std::vector<std::string>& arguments,
                             std::string* output, double seconds = 120, int columns = 0);

private:
    std::string m_outputFile;
    pid_t m_pid = -1;
    int m_exitCode = -1;
};

/// The command lines of every process of the machine that mentions `text` in its command line.
std::vector<std::string> ProcessesMentioning(const std::string& text);

/// True when no process of this id runs the encoder any more (ended, or ended and not yet reaped).
bool EncoderGone(pid_t pid);

/// The codec name ffprobe reports for the first audio stream, or empty.
std::string AudioCodecOf(const std::string& path);

/// Makes a sine tone of `seconds` with the ffmpeg tool; true when made.
bool MakeTone(const std::string& path, double seconds, const std::string& rate = "44100");

/// The trace files ("qelconv-...-PID.dbg") that the qelconv run with process id `pid` left beside
/// the program.
std::vector<std::string> TracesOfRun(pid_t pid);
