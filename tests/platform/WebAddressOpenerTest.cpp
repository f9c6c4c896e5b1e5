// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// How an address is opened with the desktop's web handler: the open steps with replaced outside
// actions and the handler's command line.

#include "WebAddressOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Args = std::vector<std::string>;

namespace {

// Expected cuts end before the placeholder (%1, %u or %U), dropping a quote that opens it and
// everything after it, such as -new; with no placeholder the command is kept whole.
TEST(WebAddressOpener, HandlerCommandIsCutAtThePlaceholder) {
    const struct {
        const char* command;
        const char* cut;
    } cases[] = {
        {"\"C:\\Program Files\\Browser\\b.exe\" \"%1\"", "\"C:\\Program Files\\Browser\\b.exe\" "},
        {"browser.exe -nohome %1", "browser.exe -nohome "},
        {"\"b.exe\" -url \"%1\" -new", "\"b.exe\" -url "},
        {"firefox-esr %u", "firefox-esr "},
        {"\"/opt/web browser/run\" \"%U\"", "\"/opt/web browser/run\" "},
        {"browser", "browser"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddressOpener::CutHandlerCommand(c.command), c.cut) << c.command;
    }
    // The address follows the cut after one more space, so the cut's own trailing space and the
    // joining one make two spaces.
    EXPECT_EQ(WebAddressOpener::BuildHandlerCommand("\"C:\\b.exe\" \"%1\"", "http://qel.example/"),
              "\"C:\\b.exe\"  http://qel.example/");
}

// In these cases, quotes of either kind group text and vanish even mid-word, a backslash keeps the
// next character, an unclosed quote or a trailing backslash just ends the input, "" is an empty
// argument, and blank input gives no arguments.
TEST(WebAddressOpener, CommandLinesSplitTheUnixWay) {
    const struct {
        const char* command;
        Args args;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"\"x y\" z", {"x y", "z"}},
        {"a\\ b", {"a b"}},
        {"'a\\b' c", {"ab", "c"}},
        {"\"a\\\\\"b\" c", {"a\\b c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a'b\"c'd", {"ab\"cd"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"\"/opt/my browser/b\" ", {"/opt/my browser/b"}},
        {"a\\", {"a"}},
        {"\"unterminated x", {"unterminated x"}},
        {"x \"\" y", {"x", "", "y"}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddressOpener::SplitCommandLine(c.command), c.args) << c.command;
    }
}

// The address replaces the placeholder as one argv entry and is never split again, so spaces,
// quotes, $( ), backticks and ; stay inside it; a bare placeholder gives just the address.
TEST(WebAddressOpener, AddressStaysOneArgument) {
    const struct {
        const char* command;
        const char* address;
        Args argv;
    } cases[] = {
        {"\"/opt/my browser/b\" \"%1\"",
         "http://x/?a=1 b\"c",
         {"/opt/my browser/b", "http://x/?a=1 b\"c"}},
        {"browser --new %u",
         "http://x/'a' $(b) `c`;d",
         {"browser", "--new", "http://x/'a' $(b) `c`;d"}},
        {"%u", "http://x/", {"http://x/"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddressOpener::HandlerArguments(c.command, c.address), c.argv) << c.command;
    }
}

// launches, handler and startResult set what the three steps answer; launchCalls and started
// record what OpenAddressWith asked for.
struct FakeDesktop {
    bool launches = false;
    std::string handler;
    int startResult = 42;
    int launchCalls = 0;
    Args started;

    // The lambdas capture this, so the returned steps must not outlive this object.
    WebAddressOpener::OpenSteps Steps() {
        WebAddressOpener::OpenSteps steps;
        steps.launchDefault = [this](const std::string&) {
            ++launchCalls;
            return launches;
        };
        steps.readHandlerCommand = [this]() { return handler; };
        steps.startCommand = [this](const Args& argv) {
            started = argv;
            return startResult;
        };
        return steps;
    }
};

// The default launcher comes first, and if it succeeds nothing is started. Otherwise the handler's
// argv is started and its result returned; an empty handler, or one holding only a placeholder and
// so no program, starts nothing and gives 31.
TEST(WebAddressOpener, DefaultHandlerFirstThenTheWebHandler) {
    const std::string address = "https://qel.example/support";
    const struct {
        const char* what;
        bool launches;
        const char* handler;
        int startResult;
        int result;
        Args started;
    } cases[] = {
        {"the default launcher opens it", true, "browser %u", 42, 42, {}},
        {"the web handler's own command",
         false,
         "/usr/bin/web-browser --new-window %u",
         42,
         42,
         {"/usr/bin/web-browser", "--new-window", address}},
        // No web handler known: the desktop's own failure is the result.
        {"no web handler", false, "", 42, 31, {}},
        {"a handler without a program", false, "%u", 42, 31, {}},
        {"the handler cannot start",
         false,
         "/missing/browser %u",
         2,
         2,
         {"/missing/browser", address}},
    };
    for (const auto& c : cases) {
        // A fresh desktop for each case, so the recorded calls start empty.
        FakeDesktop desktop;
        desktop.launches = c.launches;
        desktop.handler = c.handler;
        desktop.startResult = c.startResult;
        EXPECT_EQ(WebAddressOpener::OpenAddressWith(address, desktop.Steps()), c.result) << c.what;
        // The launcher is asked exactly once in every case and never retried.
        EXPECT_EQ(desktop.launchCalls, 1) << c.what;
        EXPECT_EQ(desktop.started, c.started) << c.what;
    }
}

// Empty std::function steps count as failed instead of being called: 31 as when there is no
// handler, then 2 as when the handler cannot start.
TEST(WebAddressOpener, StepsLeftEmptyCountAsFailed) {
    WebAddressOpener::OpenSteps none;
    EXPECT_EQ(WebAddressOpener::OpenAddressWith("http://x/", none), 31);
    none.readHandlerCommand = [] { return std::string("browser %u"); };
    EXPECT_EQ(WebAddressOpener::OpenAddressWith("http://x/", none), 2);
}

} // namespace
