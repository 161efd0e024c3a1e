/*
 * Checks how a vorn::Error made from a chain of messages is shown. one_line joins the chain with
 * ": ", and render_report puts the first message after "Error:" and the rest under "Caused by:".
 * context and with_context put a new message at the front of the chain. A hint set on the
 * innermost error survives every wrap and ends the report.
 */
#include <gtest/gtest.h>

#include "util/error.hpp"

using vorn::Error;

TEST(ErrorReport, ChainsRenderOnOneLineAndAsReport) {
    struct Case {
        std::vector<std::string> chain;
        std::string one_line;
        std::string report;
    };
    // With a single cause the report lists it unnumbered; with two or more each is numbered from
    // 0. Continuation lines of a multi-line cause are indented to the text column, so after "
    // 1: " the "y" sits under "x".
    const std::vector<Case> cases = {
        {{"HOME not set"}, "HOME not set", "Error: HOME not set\n"},
        {{"fetch issues", "HTTP 404 from http://x/api/issues: nope"},
         "fetch issues: HTTP 404 from http://x/api/issues: nope",
         "Error: fetch issues\n\nCaused by:\n    HTTP 404 from http://x/api/issues: nope\n"},
        {{"a", "b", "c", "d"}, "a: b: c: d", "Error: a\n\nCaused by:\n    0: b\n    1: c\n    2: d\n"},
        // Multi-line causes continue under the text, not under the number.
        {{"a", "line1\nline2"}, "a: line1\nline2", "Error: a\n\nCaused by:\n    line1\n    line2\n"},
        {{"a", "b", "x\ny"}, "a: b: x\ny", "Error: a\n\nCaused by:\n    0: b\n    1: x\n       y\n"},
    };
    for (const auto& c : cases) {
        const Error e = Error::from_chain(c.chain);
        EXPECT_EQ(e.one_line(), c.one_line);
        EXPECT_EQ(vorn::render_report(e), c.report);
    }
}

TEST(ErrorReport, ContextKeepsEveryCause) {
    const Error inner = Error::from_chain({"wrapped", "its own cause", "deeper"});
    // context puts its message in front and keeps all three of inner's messages, giving four.
    const Error outer = inner.context("load instance 'x' from /p");
    EXPECT_EQ(outer.chain().size(), 4u);
    EXPECT_EQ(outer.one_line(), "load instance 'x' from /p: wrapped: its own cause: deeper");
    EXPECT_EQ(vorn::render_report(outer),
              "Error: load instance 'x' from /p\n\nCaused by:\n    0: wrapped\n    1: its own cause\n    2: deeper\n");
}

TEST(ErrorReport, WithContextWrapsThrownErrors) {
    try {
        // with_context catches the Error the lambda throws, puts "--since" in front and throws
        // again. FAIL only runs if nothing was thrown.
        vorn::with_context("--since", [] { throw Error("expected YYYY-MM-DD, got `x`"); });
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.one_line(), "--since: expected YYYY-MM-DD, got `x`");
    }
    // Braces in values never act as a format.
    EXPECT_EQ(vorn::make_error("write {}", "/tmp/{x}").message(), "write /tmp/{x}");
}

// The hint is the report's last line, kept by every context put around the
// error on its way up, and one line whatever its text holds.
TEST(ErrorReport, AHintEndsTheReportThroughEveryContext) {
    Error refused("HTTP 401 from http://x/api/issues: no");
    refused.set_hint("save a new token");
    const Error once = refused.context("fetch issues");
    // The copy only gives twice a value; the catch below replaces it with the doubly wrapped
    // error.
    Error twice = refused;
    try {
        // The inner call adds "fetch issue" and the outer one adds "inspect issue" in front of it.
        // The rethrown error must still carry refused's hint.
        vorn::with_context("inspect issue", [&] { vorn::with_context("fetch issue", [&] { throw refused; }); });
    } catch (const Error& e) {
        twice = e;
    }
    Error broken("failed");
    // A line break inside a hint is printed as the two characters \n, so the hint stays on one
    // report line.
    broken.set_hint("first\nsecond");

    struct Case {
        // A reference, not a copy: each case tests the very error built above, which outlives the
        // table.
        const Error& error;
        std::string report;
    };
    const std::vector<Case> cases = {
        {refused, "Error: HTTP 401 from http://x/api/issues: no\nhint: save a new token\n"},
        {once,
         "Error: fetch issues\n\nCaused by:\n    HTTP 401 from http://x/api/issues: no\nhint: save a new token\n"},
        {twice,
         "Error: inspect issue\n\nCaused by:\n    0: fetch issue\n    1: HTTP 401 from http://x/api/issues: no\n"
         "hint: save a new token\n"},
        {broken, "Error: failed\nhint: first\\nsecond\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(vorn::render_report(c.error), c.report);
    // One-line forms, as in log lines, are the chain alone.
    EXPECT_EQ(once.one_line(), "fetch issues: HTTP 401 from http://x/api/issues: no");
}
