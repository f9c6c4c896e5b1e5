// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "WebAddressOpener.h"

#include "DefaultWebHandler.h"
#include "HelperProgram.h"

// launchDefault is left empty, which OpenAddressWith counts as a failed first step, so these steps
// go straight to the handler command unless the caller fills it in.
WebAddressOpener::OpenSteps WebAddressOpener::DesktopSteps() {
    OpenSteps steps;
    steps.readHandlerCommand = [] { return DefaultWebHandler::Command(); };
    steps.startCommand = [](const std::vector<std::string>& argv) {
        return HelperProgram::StartDetached(argv) ? kOpened : kCannotStart;
    };
    return steps;
}

int WebAddressOpener::OpenAddressWith(const std::string& address, const OpenSteps& steps) {
    // An empty launcher, or one that answers false, falls through to the handler command; only a
    // true answer ends here.
    if (steps.launchDefault && steps.launchDefault(address)) {
        return kOpened;
    }
    const std::string command = steps.readHandlerCommand ? steps.readHandlerCommand() : "";
    if (command.empty()) {
        return kNoAssociation;
    }
    const std::vector<std::string> argv = HandlerArguments(command, address);
    // A cut command that splits into no words leaves only the address, which names no program. For
    // example, a command that is just "%u" cuts to "" and gives a one-element vector.
    if (argv.size() < 2) {
        return kNoAssociation;
    }
    return steps.startCommand ? steps.startCommand(argv) : kCannotStart;
}

std::vector<std::string> WebAddressOpener::HandlerArguments(const std::string& command,
                                                            const std::string& address) {
    // The address stays one argument whatever blanks or quotes it holds.
    std::vector<std::string> argv = SplitCommandLine(CutHandlerCommand(command));
    argv.push_back(address);
    return argv;
}

std::string WebAddressOpener::CutHandlerCommand(const std::string& command) {
    // The quoted form is tried first so that its opening quote is cut as well. Cutting at the bare
    // %1 would leave an unmatched quote, which SplitCommandLine turns into an extra empty
    // argument.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos) {
        cut = command.find("%1");
    }
    if (cut == std::string::npos) {
        // A desktop entry's Exec line names the address with a field code instead of %1.
        for (size_t i = 0; i + 1 < command.length(); ++i) {
            if (command[i] != '%' ||
                std::string("uUfF").find(command[i + 1]) == std::string::npos) {
                continue;
            }
            // For example, in prog "%u" the '%' is at 6 with quotes at 5 and 8, so cut = 5 and the
            // result is "prog ".
            const bool quoted =
                i > 0 && command[i - 1] == '"' && i + 2 < command.length() && command[i + 2] == '"';
            cut = quoted ? i - 1 : i;
            break;
        }
    }
    return cut == std::string::npos ? command : command.substr(0, cut);
}

std::string WebAddressOpener::BuildHandlerCommand(const std::string& command,
                                                  const std::string& address) {
    return CutHandlerCommand(command) + " " + address;
}

std::vector<std::string> WebAddressOpener::SplitCommandLine(const std::string& command) {
    std::vector<std::string> args;
    size_t p = 0;
    const size_t end = command.length();
    for (;;) {
        // Only spaces and tabs separate arguments; line ends and other whitespace stay inside an
        // argument.
        while (p != end && (command[p] == ' ' || command[p] == '\t')) {
            ++p;
        }
        if (p == end) {
            return args;
        }
        std::string arg;
        bool escaped = false;
        // quote holds the opening quote character, and only the same character closes it, so a '
        // inside "..." is kept as text.
        char quote = '\0';
        for (; p != end; ++p) {
            const char ch = command[p];
            if (escaped) {
                escaped = false;
                arg += ch;
                continue;
            }
            if (quote != '\0') {
                if (ch == quote) {
                    quote = '\0';
                    continue;
                }
            } else if (ch == '\'' || ch == '"') {
                quote = ch;
                continue;
            } else if (ch == ' ' || ch == '\t') {
                break;
            }
            if (ch == '\\') {
                escaped = true;
                continue;
            }
            arg += ch;
        }
        // The argument is pushed even when empty, so "" yields one empty argument; a lone
        // backslash at the very end adds nothing.
        args.push_back(arg);
    }
}
