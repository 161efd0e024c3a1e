// The `work` family through the built binary: work items logged, listed and
// deleted (with the confirmation), and the check for issues without work on
// a day, its date refusals and its local day window.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"
#include "support/refusals.hpp"

using namespace vorn::testing;

namespace {

// The refusal given when the instance has a URL but no token.
const std::string kNoClient = "Error: url and token must be set; run 'vorn auth login --base-url <url>'\n";
// X-10's work items: adding POSTs here, listing GETs it, and deleting targets it with the item id
// appended.
const std::string kItemsPath = "/api/issues/X-10/timeTracking/workItems";
// The listing reads one page of 100 with the fields the table needs.
const std::string kListTarget =
    kItemsPath + "?fields=id,date,duration(minutes,presentation),author(login,fullName),text&$top=100&$skip=0";
constexpr Millis kHour = 3600LL * 1000;

// The check asks each issue only for item ids and dates.
std::string check_items(const std::string& id) {
    return "/api/issues/" + id + "/timeTracking/workItems?fields=id,date&$top=100&$skip=0";
}
// The check starts from the token user's issues (for:me), one page of 100.
const std::string kMine = "/api/issues?fields=idReadable,summary,updated&query=for:me&$top=100&$skip=0";

}  // namespace

TEST(WorkAdd, LogsOnceAndReportsByTextEnvelopeOrDryRun) {
    TrackerHome t(three_issues());
    // The words after the minutes are joined with single spaces into the text.
    RunResult r = t.run({"work", "add", "X-10", "45", "fixed", "the", "parser"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Work item added successfully.\n");
    // One POST carrying the duration as the presentation "45m" and the text; the body names no
    // date.
    EXPECT_EQ(sent_with_bodies(t.tracker),
              std::vector<std::string>{"POST " + kItemsPath +
                                       "?fields=date,duration(minutes),author(login),text "
                                       "{\"duration\":{\"presentation\":\"45m\"},\"text\":\"fixed the parser\"}"});

    // The --json envelope, with DRY marking where the dry_run value goes.
    const std::string envelope =
        "{\n  \"issue\": \"X-10\",\n  \"action\": \"work-add\",\n  \"minutes\": 45,\n"
        "  \"description\": \"fixed the parser\",\n  \"dry_run\": DRY,\n  \"ok\": true\n}\n";
    // The placeholder is three characters, hence the replace length.
    auto with_dry_run = [&](const std::string& value) {
        std::string text = envelope;
        return text.replace(text.find("DRY"), 3, value);
    };
    struct Case {
        std::vector<std::string> flags;
        bool sends;
        std::string out;
    };
    // -q silences the text line but not the --json envelope. A dry run sends nothing, and its
    // report ends with the description in parentheses.
    const std::vector<Case> cases = {
        {{"-q"}, true, ""},
        {{"--json", "-q"}, true, with_dry_run("false")},
        {{"--dry-run"}, false, "DRY-RUN: would log 45 minutes to X-10 (fixed the parser).\n"},
        {{"--dry-run", "-q"}, false, ""},
        {{"--dry-run", "--json", "-q"}, false, with_dry_run("true")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.flags));
        t.tracker.clear_requests();
        std::vector<std::string> args{"work", "add"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        for (const char* a : {"X-10", "45", "fixed", "the", "parser"}) args.push_back(a);
        r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(t.tracker.request_count(), c.sends ? 1u : 0u);
    }
    // A description of blanks is a description.
    t.tracker.clear_requests();
    // Blanks count as a description and are sent verbatim. By contrast, words that are all empty
    // give no text and are refused.
    r = t.run({"work", "add", "X-10", "5", "  "});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(sent_with_bodies(t.tracker).at(0).find("\"text\":\"  \""), std::string::npos);
}

TEST(WorkAdd, RefusalsInOrderBeforeAnyRequest) {
    TrackerHome t(three_issues());
    // The description check runs before the minutes check, and --dry-run does not skip either
    // check.
    const std::vector<Refusal> cases = {
        {{"X-10", "0", ""}, "Error: description is required\n"},  // the description is tested first
        {{"X-10", "5", ""}, "Error: description is required\n"},
        {{"X-10", "5", "", ""}, "Error: description is required\n"},  // empty words only: no text
        {{"X-10", "0", "", "", ""}, "Error: description is required\n"},
        {{"X-10", "0", "work"}, "Error: minutes must be a positive integer\n"},
        {{"--dry-run", "X-10", "0", "work"}, "Error: minutes must be a positive integer\n"},
    };
    expect_refused_before_any_request(t.home, t.tracker, {"work", "add"}, cases);

    // The client rule comes before them all, also under dry-run.
    t.home.write_instance("work", t.tracker.url(), "");
    // Each command, even one whose arguments would be refused, meets the client rule first. That
    // includes the dry-run delete and the bad --date.
    for (const auto& args : std::vector<std::vector<std::string>>{{"work", "add", "X-10", "0", ""},
                                                                  {"--dry-run", "work", "delete", "X-10", "8-1"},
                                                                  {"work", "list", "X-10"},
                                                                  {"work", "check", "--date", "bad"}}) {
        const RunResult r = t.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kNoClient);
    }

    // A failed request under its context.
    TrackerHome failing(three_issues());
    // Every POST to X-10's items gets a 403 with a text body.
    failing.tracker.always("POST", kItemsPath, Reply::text(403, "read only"));
    const RunResult r = failing.run({"work", "add", "X-10", "5", "x"});
    EXPECT_EQ(r.status, 1);
    // The context, then the status, the full URL with its query, and the body the tracker
    // returned.
    EXPECT_EQ(r.err, "Error: add work item\n\nCaused by:\n    HTTP 403 from " + failing.tracker.url() + kItemsPath +
                         "?fields=date,duration(minutes),author(login),text: read only\n");
}

TEST(WorkList, TableDurationAndAuthorRulesAndJson) {
    TrackerData d = three_issues();
    // 8-1 has no presentation, so its 90 minutes are shown as 1h 30m. 8-2's presentation wins over
    // its 90 minutes, and its time, 59999 ms past 10:00, shows as 10:00. 8-3 has date 0 and 0
    // minutes; the table shows unknown-date, a blank duration and unknown as the author. Jane's
    // author cell is her full name. Sam has no full name, so his cell is his login.
    d.work_items["X-10"] = {
        {"8-1", k0302 + 9 * kHour, 90, "", "jane", "no presentation"},
        {"8-2", k0302 + 10 * kHour + 59999, 90, "2h 1m", "sam", "presentation wins"},
        {"8-3", 0, 0, "", "ghost", "unknown author, no minutes"},
    };
    TrackerHome t(std::move(d));
    // Neither flag alters a read: one request, the full table.
    RunResult r = t.run({"-q", "--dry-run", "work", "list", "X-10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(t.targets(), std::vector<std::string>{kListTarget});
    EXPECT_EQ(r.out,
              "+-----+------------------+----------+----------+----------------------------+\n"
              "| ID  | DATE             | DURATION | AUTHOR   | TEXT                       |\n"
              "+===========================================================================+\n"
              "| 8-1 | 2026-03-02 09:00 | 1h 30m   | Jane Doe | no presentation            |\n"
              "|-----+------------------+----------+----------+----------------------------|\n"
              "| 8-2 | 2026-03-02 10:00 | 2h 1m    | sam      | presentation wins          |\n"
              "|-----+------------------+----------+----------+----------------------------|\n"
              "| 8-3 | unknown-date     |          | unknown  | unknown author, no minutes |\n"
              "+-----+------------------+----------+----------+----------------------------+\n");

    r = t.run({"work", "list", "X-10", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The JSON keeps the raw fields: the date as milliseconds (k0302 + 9h) and the empty
    // presentation, not the table's text.
    EXPECT_TRUE(
        r.out.starts_with("[\n  {\n    \"id\": \"8-1\",\n    \"date\": 1772442000000,\n    \"duration\": {\n"
                          "      \"minutes\": 90,\n      \"presentation\": \"\"\n    },\n    \"author\": {\n"
                          "      \"login\": \"jane\",\n      \"fullName\": \"Jane Doe\"\n    },\n"
                          "    \"text\": \"no presentation\"\n  },\n"))
        << r.out;

    // A-1 has no work items, so the text listing prints a line saying so.
    r = t.run({"work", "list", "A-1"});
    EXPECT_EQ(r.out, "No work items on A-1.\n");
    r = t.run({"work", "list", "A-1", "--json"});
    EXPECT_EQ(r.out, "[]\n");

    // The fake answers 404 for an unknown issue, reported under the listing's context.
    r = t.run({"work", "list", "NOPE-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: list work items\n\nCaused by:\n    HTTP 404 from ")) << r.err;
}

TEST(WorkDelete, ConfirmationAnswersAndOutcomes) {
    struct Case {
        std::vector<std::string> flags;
        std::optional<std::string> input;  // none: standard input at its end
        bool deleted;
        std::string out;
    };
    // The prompt has no newline, so whatever follows is printed on the same line.
    const std::string q = "Delete work item 8-1 from X-10? [y/N] ";
    // Doubled braces are literal braces; the three {} take dry_run, ok and aborted.
    const std::string envelope =
        "{{\n  \"issue\": \"X-10\",\n  \"action\": \"work-delete\",\n  \"work_id\": \"8-1\",\n"
        "  \"dry_run\": {},\n  \"ok\": {},\n  \"aborted\": {}\n}}\n";
    auto env = [&](const char* dry, const char* ok, const char* aborted) {
        // fmt::runtime is needed because the format string is not a compile-time constant.
        return fmt::format(fmt::runtime(envelope), dry, ok, aborted);
    };
    // The answer is trimmed and compared without case, and only y or yes deletes: "ye" aborts, as
    // do an empty line and end of input. -q keeps the prompt but drops the outcome line. --json
    // prints the envelope after the prompt, with aborted true on a refusal. -y skips the prompt. A
    // dry run neither asks nor sends, and its envelope still says ok.
    const std::vector<Case> cases = {
        {{}, "YES\n", true, q + "Deleted work item 8-1 from X-10.\n"},
        {{}, "  y \n", true, q + "Deleted work item 8-1 from X-10.\n"},
        {{}, "ye\n", false, q + "Aborted.\n"},
        {{}, "n\n", false, q + "Aborted.\n"},
        {{}, "\n", false, q + "Aborted.\n"},
        {{}, std::nullopt, false, q + "Aborted.\n"},
        {{"-q"}, "n\n", false, q},
        {{"-q"}, "y\n", true, q},
        {{"--json"}, "n\n", false, q + env("false", "false", "true")},
        {{"--json"}, "y\n", true, q + env("false", "true", "false")},
        {{"-y"}, std::nullopt, true, "Deleted work item 8-1 from X-10.\n"},
        {{"-y", "--json", "-q"}, std::nullopt, true, env("false", "true", "false")},
        {{"--dry-run"}, std::nullopt, false, "DRY-RUN: would delete work item 8-1 from X-10.\n"},
        {{"--dry-run", "-q"}, std::nullopt, false, ""},
        {{"--dry-run", "--json"}, std::nullopt, false, env("true", "true", "false")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.flags) + " " + c.input.value_or("<end>"));
        TrackerData d = three_issues();
        // Two items, so a delete leaves one behind.
        d.work_items["X-10"] = {{"8-1", k0302, 30, "30m", "jane", "x"}, {"8-2", k0302, 30, "30m", "jane", "y"}};
        TrackerHome t(std::move(d));
        std::vector<std::string> args{"work", "delete"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        for (const char* a : {"X-10", "8-1"}) args.push_back(a);
        RunOptions options;
        options.stdin_text = c.input;
        const RunResult r = t.run(args, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // A delete sends only its DELETE, with no read of the items first, and a refusal sends
        // nothing.
        EXPECT_EQ(t.targets(), c.deleted ? std::vector<std::string>{kItemsPath + "/8-1"} : std::vector<std::string>{});
        std::lock_guard lock(t.store->mutex);
        EXPECT_EQ(t.store->data.work_items["X-10"].size(), c.deleted ? 1u : 2u);
    }
}

TEST(WorkDelete, FailedDeleteNamesTheItem) {
    TrackerHome t(three_issues());
    // The id "8 9" contains a space.
    const RunResult r = t.run({"work", "delete", "X-10", "8 9", "-y"});
    EXPECT_EQ(r.status, 1);
    // The space is percent-encoded in the target, and the context names the id as typed.
    EXPECT_EQ(t.targets(), std::vector<std::string>{kItemsPath + "/8%209"});
    EXPECT_TRUE(r.err.starts_with("Error: delete work item 8 9\n\nCaused by:\n    HTTP 404 from ")) << r.err;
    EXPECT_EQ(r.out, "");
}

namespace {

// X-10 with work at the very start of the window, X-9 with work just before
// it, A-1 with work in its last millisecond and X-8 at its end (the next
// midnight, outside), X-7 without any work.
TrackerData window_data(Millis start) {
    TrackerData d = three_issues();
    const auto* jane = &d.users[0];
    d.add_issue(make_issue("X-8", "Eighth", "Task", "Open", jane, 0, 0));
    d.add_issue(make_issue("X-7", "Seventh", "Task", "Open", jane, 0, 0));
    // B-1 is sam's, and no work-items read for it appears among the check's expected targets.
    d.add_issue(make_issue("B-1", "Not mine", "Task", "Open", &d.users[1], 0, 0));
    // X-10's item five days earlier does not count; its item at the window's start does.
    d.work_items["X-10"] = {{"8-1", start - 5 * kDay, 5, "", "jane", ""}, {"8-2", start, 5, "", "jane", ""}};
    d.work_items["X-9"] = {{"8-3", start - 1, 5, "", "jane", ""}};
    d.work_items["A-1"] = {{"8-4", start + kDay - 1, 5, "", "jane", ""}};
    d.work_items["X-8"] = {{"8-5", start + kDay, 5, "", "jane", ""}};
    return d;
}

// The window runs from its start up to, but not including, the next midnight. X-9 (one millisecond
// early), X-8 (exactly at the next midnight) and X-7 (no work) are listed, in search order.
const std::string kWindowRows = "- X-9: Ninth\n- X-8: Eighth\n- X-7: Seventh\n";

}  // namespace

TEST(WorkCheck, GivenDayRowsJsonAndRequests) {
    TrackerHome t(window_data(k0302));
    // The given day is a UTC day whatever the local zone says.
    RunResult r = t.run({"-q", "--dry-run", "work", "check", "--date", "2026-03-02"}, with_env({{"TZ", "EST5"}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kWindowRows);
    // One search, then one items read per found issue in the search's order.
    EXPECT_EQ(t.targets(), (std::vector<std::string>{kMine, check_items("X-10"), check_items("X-9"), check_items("A-1"),
                                                     check_items("X-8"), check_items("X-7")}));
    // The search and all five reads share one connection.
    EXPECT_EQ(t.tracker.connection_count(), 1u);

    r = t.run({"work", "check", "--date", "2026-03-02", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[\n  \"X-9: Ninth\",\n  \"X-8: Eighth\",\n  \"X-7: Seventh\"\n]\n");

    // A day on which every issue has work: the closing line names the date as typed.
    TrackerData all = three_issues();
    // Each of the three issues has one item at 01:00 on the day.
    for (const char* id : {"X-10", "X-9", "A-1"}) all.work_items[id] = {{"8-1", k0302 + kHour, 5, "", "jane", ""}};
    TrackerHome done(std::move(all));
    r = done.run({"-q", "work", "check", "--date", "2026-03-02"});
    EXPECT_EQ(r.out, "All issues have work logged for 2026-03-02.\n");
    r = done.run({"work", "check", "--date", "2026-03-02", "--json"});
    EXPECT_EQ(r.out, "[]\n");
}

TEST(WorkCheck, BadDatesAreRefusedBeforeAnyRequest) {
    TrackerHome t(three_issues());
    // Each entry pairs an input with the reason the error must give for it.
    const std::pair<std::string, std::string> cases[] = {
        {"2026-3-02", "unexpected character at position 7"},
        {"2026-03-2", "the date ends early"},
        {" 2026-03-02", "unexpected character at position 1"},
        {"2026-03-02T00:00", "unexpected text after the day"},
        {"2026-02-30", "2026-02 has no day 30"},
    };
    for (const auto& [text, fault] : cases) {
        const RunResult r = t.run({"work", "check", "--date", text});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: --date `" + text + "` not YYYY-MM-DD: " + fault + "\n");
    }
    // None of the five bad dates reached the tracker.
    EXPECT_EQ(t.tracker.request_count(), 0u);
}

TEST(WorkCheck, AnIssueWhoseItemsCannotBeReadIsSkippedWithAWarningAndFailsTheCheck) {
    TrackerHome t(window_data(k0302));
    // Only X-9's items are hidden; the search and the other reads still succeed.
    t.tracker.always("GET", "/api/issues/X-9/timeTracking/workItems", Reply::text(403, "hidden"));
    RunResult r = t.run({"work", "check", "--date", "2026-03-02"});
    // The rows found are printed, then the check fails: X-9 was never looked at.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: could not check 1 issue for 2026-03-02: its work items could not be read\n");
    // The warning is logged on standard output, before the rows.
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_TRUE(std::regex_search(first, std::regex(" WARN .*could not fetch work items for issue; skipping.*X-9")))
        << first;
    EXPECT_NE(first.find("HTTP 403 from " + t.tracker.url() + check_items("X-9") + ": hidden"), std::string::npos);
    // X-9 is not listed because it was never checked; the other rows still print.
    EXPECT_EQ(r.out.substr(first.size() + 1), "- X-8: Eighth\n- X-7: Seventh\n");

    // Every readable issue has work: no claim that all of them have.
    TrackerData logged = window_data(k0302);
    // Each issue gets an item at the day's start, so every issue that can be read has work.
    for (const char* id : {"X-10", "X-9", "A-1", "X-8", "X-7"})
        logged.work_items[id] = {{"8-1", k0302, 5, "", "jane", ""}};
    TrackerHome all_read(logged);
    for (const char* id : {"X-9", "X-7"})
        all_read.tracker.always("GET", std::string("/api/issues/") + id + "/timeTracking/workItems",
                                Reply::text(404, "gone"));
    r = all_read.run({"work", "check", "--date", "2026-03-02"});
    EXPECT_EQ(r.status, 1);
    // The count and the wording follow the number skipped: two issues, "their".
    EXPECT_EQ(r.err, "Error: could not check 2 issues for 2026-03-02: their work items could not be read\n");
    EXPECT_EQ(r.out.find("All issues"), std::string::npos) << r.out;
    // --json still prints its document.
    r = all_read.run({"work", "check", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("\n[\n  \"X-10: Tenth\",\n  \"A-1: First\",\n  \"X-8: Eighth\"\n]\n")) << r.out;
    EXPECT_EQ(r.err, "Error: could not check 2 issues for today: their work items could not be read\n");

    // Only the search itself fails the command.
    t.tracker.always("GET", "/api/issues", Reply::text(403, "no search"));
    const RunResult failed = t.run({"work", "check", "--date", "2026-03-02"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              "Error: check work items\n\nCaused by:\n    HTTP 403 from " + t.tracker.url() + kMine + ": no search\n");
}

namespace {

// A floor, not a truncation, for negative instants. For t = -1: (-1 - kDay + 1) / kDay = -1, so
// the result is -kDay.
Millis floor_day(Millis t) { return (t >= 0 ? t / kDay : (t - kDay + 1) / kDay) * kDay; }

// The start of today's window at an offset: the local midnight as an instant.
Millis local_day_start(Millis now, Millis offset) { return floor_day(now + offset) - offset; }

// A zone one hour ahead of UTC in winter and two in summer, whose summer time
// began at 00:00 (winter time) today, so that it is in force now and today is
// the day on which the clocks changed: local midnight was at +01:00, and the
// day is still measured from the midnight of the offset in force now.
std::string zone_that_changed_today(Millis now) {
    // Adds an hour to now, the winter offset, to get today's winter local time in seconds.
    const std::time_t local = static_cast<std::time_t>((now + kHour) / 1000);
    std::tm tm{};
    // Read as UTC, this gives the local calendar fields; only tm_yday, the zero-based day of the
    // year, is used.
    gmtime_r(&local, &tm);
    // A POSIX TZ rule: XST at UTC+1, XDT at UTC+2. Summer time starts at 00:00 on zero-based day
    // tm_yday and ends 150 days later, wrapped at 365.
    return fmt::format("XST-1XDT-2,{}/0,{}/0", tm.tm_yday, (tm.tm_yday + 150) % 365);
}

}  // namespace

TEST(WorkCheck, TodayIsTheLocalDayOfTheZoneInForceNow) {
    struct Case {
        std::string name;
        std::function<std::string(Millis)> zone;
        Millis offset;  // in force now
    };
    // Zones west and east of UTC, one at a half-hour offset, and the zone whose offset changed
    // today.
    const std::vector<Case> cases = {
        {"-05:00", [](Millis) { return std::string("EST5"); }, -5 * kHour},
        {"+05:30", [](Millis) { return std::string("IST-5:30"); }, 5 * kHour + 30 * 60000},
        {"clocks changed today", zone_that_changed_today, 2 * kHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A run that straddles a local midnight is run once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Millis before = now_ms();
            // The window start the program should compute, from the offset expected in force now.
            const Millis start = local_day_start(before, c.offset);
            TrackerHome t(window_data(start));
            // The zone is computed from the same instant the window start came from.
            const RunResult r = t.run({"work", "check"}, with_env({{"TZ", c.zone(before)}}));
            // If local midnight passed during the run, the data no longer matches the program's
            // day, so the first attempt is dropped.
            if (local_day_start(now_ms(), c.offset) != start && attempt == 0) continue;
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, kWindowRows);
            break;
        }
    }

    TrackerData all = three_issues();
    // Work stamped now is inside today in any zone.
    for (const char* id : {"X-10", "X-9", "A-1"}) all.work_items[id] = {{"8-1", now_ms(), 5, "", "jane", ""}};
    TrackerHome done(std::move(all));
    // With no --date the closing line says "today", not a date.
    const RunResult r = done.run({"work", "check"}, with_env({{"TZ", "UTC0"}}));
    EXPECT_EQ(r.out, "All issues have work logged for today.\n");
}
