// The pieces the mutating commands share: JSON printing, the confirmation
// question, the body text reader, the quiet-aware status line and the result
// envelope.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

#include "commands/context.hpp"
#include "commands/shared/board_choice.hpp"
#include "commands/shared/confirm.hpp"
#include "commands/shared/envelope.hpp"
#include "commands/shared/print_json.hpp"
#include "commands/shared/read_text_arg.hpp"
#include "commands/shared/status_line.hpp"
#include "support/errors.hpp"
#include "support/files.hpp"
#include "tracker/models/projects_users.hpp"

using nlohmann::ordered_json;
using vorn::commands::Context;
using vorn::testing::error_line;

namespace {

// A command's frame over string streams.
struct Frame {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // Declared after in, out and err so that those streams are built before ctx takes references
    // to them; moving ctx above them would bind it to unconstructed streams.
    Context ctx;

    // Defaults give empty input and a non-quiet frame.
    explicit Frame(std::string input = {}, bool quiet = false)
        : in(std::move(input)), ctx{.in = in, .out = out, .err = err, .quiet = quiet} {}
};

// Input whose every read fails with "Input/output error".
struct FailingBuffer : std::streambuf {
    // No get area is ever set, so the very first character read reaches underflow and throws.
    int_type underflow() override { throw vorn::Error("Input/output error (os error 5)"); }
};

}  // namespace

// print_json writes two-space indentation, keeps the members in the order they were inserted, and
// ends with exactly one newline; a model record is printed in its JSON form with every field, even
// empty and false defaults.
TEST(CommandsShared, PrintJsonIsPrettyInInsertionOrderWithOneLineBreak) {
    vorn::tracker::models::User user;
    user.id = "1-2";
    user.login = "jane";
    struct Case {
        std::string name;
        std::function<void(std::ostream&)> print;
        std::string text;
    };
    const Case cases[] = {
        {"object keeps member order",
         [](std::ostream& o) {
             vorn::commands::print_json(o, ordered_json{{"z", 1}, {"a", {1, 2}}});
         },
         "{\n  \"z\": 1,\n  \"a\": [\n    1,\n    2\n  ]\n}\n"},
        {"empty array", [](std::ostream& o) { vorn::commands::print_json(o, ordered_json::array()); }, "[]\n"},
        {"a record in its JSON form", [&](std::ostream& o) { vorn::commands::print_json(o, user); },
         "{\n  \"id\": \"1-2\",\n  \"login\": \"jane\",\n  \"fullName\": \"\",\n  \"email\": \"\",\n  \"banned\": false\n}\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        c.print(out);
        EXPECT_EQ(out.str(), c.text) << c.name;
    }

    // Nothing of a document that cannot be written reaches the output.
    std::ostringstream out;
    // "ok" comes before the bad value, yet the output stays empty, so the whole text must be
    // produced before any byte is written.
    EXPECT_EQ(error_line([&] {
                  vorn::commands::print_json(out, ordered_json{{"ok", true}, {"bad", "\xff"}});
              }),
              "text that is not valid UTF-8 cannot be written as JSON");
    EXPECT_EQ(out.str(), "");
}

// What a terminal would act on is written as "\u" escapes in JSON output,
// the bidi marks as the overrides; a text with nothing of it stays as it is.
TEST(CommandsShared, JsonTextEscapesWhatATerminalWouldActOn) {
    // Each pair is a JSON text and its expected escaped form; in the last case the expected text
    // equals the input, so those characters pass through as raw UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"\"a\xe2\x80\xae"
         "b\xc2\x9b"
         "c\x7f\"",
         "\"a\\u202eb\\u009bc\\u007f\""},
        {"\"1\xe2\x80\x8e"
         "2\xe2\x80\x8f"
         "3\"",
         "\"1\\u200e2\\u200f3\""},
        // Its only character outside ASCII.
        {"\"1\xd8\x9c"
         "2\"",
         "\"1\\u061c2\""},
        {"\"\xd8\x9b\xe2\x80\x8d\xc2\xa0\"", "\"\xd8\x9b\xe2\x80\x8d\xc2\xa0\""},
    };
    // Each case is checked twice: the escape function applied to the text directly, and print_json
    // on the parsed document, which must give the same text plus a newline.
    for (const auto& [json, escaped] : cases) {
        EXPECT_EQ(vorn::commands::escape_terminal_controls_in_json(json), escaped) << json;
        std::ostringstream out;
        vorn::commands::print_json(out, ordered_json::parse(json));
        EXPECT_EQ(out.str(), escaped + "\n") << json;
    }
}

// The cases show that a lone "y" or "yes" in any letter case, with blanks or "\r" around it, or
// with no line end at all, confirms; anything else, including empty input, declines.
TEST(CommandsShared, ConfirmationGoesOnOnlyForYOrYes) {
    struct Case {
        std::string input;
        bool yes;
    };
    const Case cases[] = {
        {"y\n", true},           {"Y\n", true},      {"YES\n", true}, {"  yes \t\n", true}, {"yes", true},
        {"Yes\r\n", true},       {"ye\n", false},    {"no\n", false}, {"\n", false},        {"", false},
        {"yes please\n", false}, {"\nyes\n", false},  // one line only: the second is never read
    };
    // Both quiet settings give the same results, so the quiet flag never hides the question.
    for (const bool quiet : {false, true}) {
        for (const auto& c : cases) {
            Frame f(c.input, quiet);
            EXPECT_EQ(vorn::commands::confirm(f.ctx, "Delete issue X-1? [y/N] "), c.yes) << '"' << c.input << '"';
            // Asked without a line end, whatever the quiet flag says.
            EXPECT_EQ(f.out.str(), "Delete issue X-1? [y/N] ");
        }
    }
}

TEST(CommandsShared, ConfirmationReadFailureIsAnError) {
    FailingBuffer failing;
    std::istream quiet_failure(&failing);  // only sets badbit
    std::istream loud_failure(&failing);   // rethrows the buffer's error
    loud_failure.exceptions(std::ios::badbit);
    // Without badbit in the exception mask, only a generic stream failure can be reported; with
    // it, the buffer's own message is passed on. Both are prefixed with what was being read.
    const std::pair<std::istream*, std::string> cases[] = {
        {&quiet_failure, "read confirmation from stdin: the input stream failed"},
        {&loud_failure, "read confirmation from stdin: Input/output error (os error 5)"},
    };
    for (const auto& [in, line] : cases) {
        std::ostringstream out;
        const Context ctx{.in = *in, .out = out, .err = out};
        EXPECT_EQ(error_line([&] { vorn::commands::confirm(ctx, "Delete? [y/N] "); }), line);
    }
}

// read_text_arg gives nothing when neither text nor file is given, the inline text when only it is
// given, and otherwise the file, with "-" meaning the input stream; the file wins over inline text
// and the text is never trimmed.
TEST(CommandsShared, BodyTextInlineFromAFileOrFromInput) {
    vorn::testing::TempDir dir;
    const std::string note = (dir / "note.md").string();
    const std::string empty = (dir / "empty.md").string();
    const std::string latin1 = (dir / "latin1.txt").string();
    const std::string missing = (dir / "missing.md").string();
    // Leading blanks and trailing empty lines show that the file's text is returned unchanged.
    vorn::testing::write_text(note, "  first line\nsecond\n\n");
    vorn::testing::write_text(empty, "");
    vorn::testing::write_text(latin1, "caf\xe9 cr\xe8me");

    struct Case {
        std::string name;
        std::optional<std::string> inline_text;
        std::optional<std::string> file;
        std::string input;
        std::optional<std::string> text;  // the result, when there is no error
        std::string error;                // the error on one line, else ""
    };
    // The UTF-8 errors count bytes from zero: in "ok \xc3\x28" the broken sequence starts at
    // offset 3 (o=0, k=1, space=2), and in "caf\xe9" the stray byte is also at offset 3.
    const Case cases[] = {
        {"nothing given", std::nullopt, std::nullopt, "unread", std::nullopt, ""},
        {"inline as given", " as typed \n", std::nullopt, "unread", " as typed \n", ""},
        {"input, exactly", "ignored", "-", " body\n\n", " body\n\n", ""},
        {"empty input", std::nullopt, "-", "", "", ""},
        {"input not UTF-8", std::nullopt, "-", "ok \xc3\x28", std::nullopt,
         "read body from stdin: invalid UTF-8 sequence at byte 3"},
        {"file, exactly", "ignored", note, "unread", "  first line\nsecond\n\n", ""},
        {"empty file", std::nullopt, empty, "", "", ""},
        {"missing file", std::nullopt, missing, "", std::nullopt,
         "read body file '" + missing + "': No such file or directory (os error 2)"},
        {"folder", std::nullopt, dir.path().string(), "", std::nullopt,
         "read body file '" + dir.path().string() + "': Is a directory (os error 21)"},
        {"file not UTF-8", std::nullopt, latin1, "", std::nullopt,
         "body file '" + latin1 + "' is not valid UTF-8: invalid UTF-8 sequence at byte 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(c.input);
        // Error cases are checked by their one-line message only; their text field is unused.
        if (!c.error.empty()) {
            EXPECT_EQ(error_line([&] { vorn::commands::read_text_arg(c.inline_text, c.file, f.ctx); }), c.error);
            continue;
        }
        EXPECT_EQ(vorn::commands::read_text_arg(c.inline_text, c.file, f.ctx), c.text);
    }

    // A failing input stream with badbit in its exception mask reports the buffer's own error
    // under the "read body from stdin" prefix.
    FailingBuffer failing;
    std::istream in(&failing);
    in.exceptions(std::ios::badbit);
    std::ostringstream out;
    const Context ctx{.in = in, .out = out, .err = out};
    EXPECT_EQ(error_line([&] { vorn::commands::read_text_arg(std::nullopt, "-", ctx); }),
              "read body from stdin: Input/output error (os error 5)");
}

TEST(CommandsShared, StatusLinesAreSilencedByQuiet) {
    for (const bool quiet : {false, true}) {
        Frame f({}, quiet);
        // status_line writes each message followed by a newline to the output stream unless the
        // frame is quiet, when it writes nothing at all.
        vorn::commands::status_line(f.ctx, "DRY-RUN: would DELETE /api/issues/X-1");
        vorn::commands::status_line(f.ctx, "Deleted issue X-1.");
        EXPECT_EQ(f.out.str(), quiet ? "" : "DRY-RUN: would DELETE /api/issues/X-1\nDeleted issue X-1.\n");
    }
}

// result_envelope puts the subject first, then "action", then the command's own members, then
// "dry_run" and last "ok"; "ok" is true unless a fifth argument says otherwise.
TEST(CommandsShared, ResultEnvelopeMemberOrder) {
    using vorn::commands::result_envelope;
    struct Case {
        ordered_json envelope;
        std::string text;
    };
    const Case cases[] = {
        {result_envelope({"issue", "X"}, "comment", {{"text", "hello"}}, true),
         R"({"issue":"X","action":"comment","text":"hello","dry_run":true,"ok":true})"},
        // The command's members keep their own order, not the alphabet's.
        {result_envelope({"issue", "X-1"}, "set-field", {{"field", "Priority"}, {"value", "Major"}}, false),
         R"({"issue":"X-1","action":"set-field","field":"Priority","value":"Major","dry_run":false,"ok":true})"},
        {result_envelope({"issues", {"A-1", "B-2"}}, "sprint-set", {{"board", "B"}, {"sprint", "S"}}, false),
         R"({"issues":["A-1","B-2"],"action":"sprint-set","board":"B","sprint":"S","dry_run":false,"ok":true})"},
        {result_envelope({"issue", "X-1"}, "work-delete", {{"work_id", "7"}}, false, false),
         R"({"issue":"X-1","action":"work-delete","work_id":"7","dry_run":false,"ok":false})"},
    };
    // dump() without an indent gives compact text, so member order and values can be compared
    // exactly.
    for (const auto& c : cases) EXPECT_EQ(c.envelope.dump(), c.text);
}

// pick_board takes a typed name exactly as typed unless it is blank or absent; in that case it
// falls back to the configured name, which is taken even if it is all blanks; only an empty
// configured name with no usable typed one is an error.
TEST(CommandsShared, BoardChoiceTakesATypedBoardAsTypedElseTheConfiguredOne) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        std::string configured;
        std::string want;  // empty: the choice fails
    };
    const Case cases[] = {
        {"typed wins, blanks kept", " Team ", "Other", " Team "},
        {"typed blanks fall back", "   ", "Team", "Team"},
        {"absent falls back", std::nullopt, "Team", "Team"},
        {"configured blanks are taken", std::nullopt, "  ", "  "},
        {"nothing to choose", "\t", "", ""},
    };
    for (const auto& c : cases) {
        vorn::config::Config cfg;
        cfg.board_name = c.configured;
        // An empty want marks the case where the choice must fail.
        if (c.want.empty()) {
            EXPECT_EQ(error_line([&] { vorn::commands::pick_board(cfg, c.typed); }),
                      "no board specified: pass --board <name> or set `config set board <name>`")
                << c.name;
        } else {
            EXPECT_EQ(vorn::commands::pick_board(cfg, c.typed), c.want) << c.name;
        }
    }
}
