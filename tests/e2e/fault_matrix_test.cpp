// The fault matrix: a read (list), a write (issue comment), a delete (issue
// attachment remove) and a download (issue attachment get) through the built
// binary against a tracker that misbehaves; each row states the exit status,
// how the error text begins and how many requests reached the faulty
// endpoint. Reads and downloads are tried three times on a 5xx answer or a
// transport error; a write or a delete is sent exactly once, and when it went
// out whole and its answer was lost, the error says that the change may have
// been made.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

enum class Op { Read, Write, Delete, Download };
const char* name_of(Op op) {
    static const char* const names[] = {"read", "write", "delete", "download"};
    return names[static_cast<int>(op)];
}

struct Endpoint {
    std::string method, pattern;
    std::vector<std::string> args;
    bool hit(const Request& r) const {
        if (r.method != method) return false;
        if (pattern == "/api/issues") return r.path == pattern;
        if (pattern.ends_with("/comments")) return r.path.ends_with("/comments");
        if (method == "DELETE") return r.path == "/api/issues/DEMO-2/attachments/117-9";
        return r.path.starts_with("/api/files/");
    }
};

Endpoint endpoint(Op op) {
    switch (op) {
        case Op::Read: return {"GET", "/api/issues", {"list"}};
        case Op::Write: return {"POST", "/api/issues/{id}/comments", {"issue", "comment", "DEMO-2", "hello"}};
        case Op::Delete:
            return {"DELETE",
                    "/api/issues/{id}/attachments/{attachment}",
                    {"issue", "attachment", "remove", "DEMO-2", "117-9"}};
        case Op::Download:
            return {"GET", "/api/files/{attachment}", {"issue", "attachment", "get", "DEMO-2", "log.txt"}};
    }
    return {};
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

enum class Fault {
    RetriedThenOk,  // 503, 502, then the real answer
    ServerErrors,   // 500 every time
    Dropped,        // the connection closes before an answer
    Truncated,      // fewer body bytes than announced
    Empty,          // 200 with no body
    Malformed,
    NotUtf8,
    DeeplyNested,
    RedirectElsewhere,      // 302 to another port
    RefusedElsewhere,       // 302 to another port, which answers 401 (it was not given the token)
    KeptRedirectElsewhere,  // 307 to another port: the method and body would go along
    KeptRedirectNowhere,    // 307 with an empty Location, which names no address
    RedirectLoop,
    SignInPage,  // 200 with an HTML page
};

const char* name_of(Fault f) {
    static const char* const names[] = {"5xx then ok",   "5xx",           "dropped",
                                        "truncated",     "empty",         "malformed",
                                        "not UTF-8",     "deeply nested", "redirect elsewhere",
                                        "401 elsewhere", "307 elsewhere", "307 nowhere",
                                        "redirect loop", "sign-in page"};
    return names[static_cast<int>(f)];
}

struct Row {
    Fault fault;
    Op op;
    int status;
    std::string err_start;  // the first line of standard error ("": nothing written)
    std::string cause;      // a part of the cause
    std::size_t requests;   // at the faulty endpoint
};

const std::string kRead = "Error: fetch issues", kWrite = "Error: add comment",
                  kDelete = "Error: delete attachment 117-9", kDownload = "Error: download /api/files/117-9?sign=fake";
const std::string kMayHaveMade = "the tracker may have made the change; check before running it again";
const std::string kNotSentOn = "; it is not sent on to another address, so the change was not made",
                  kHtml = "the tracker answered with an HTML page, not the API: a sign-in page or a proxy in the way?",
                  kNoToken = ", which was not given the token\n";
const std::vector<Row> kRows = {
    {Fault::RetriedThenOk, Op::Read, 0, "", "", 3},
    {Fault::RetriedThenOk, Op::Write, 1, kWrite, "HTTP 503 from ", 1},
    {Fault::RetriedThenOk, Op::Delete, 1, kDelete, "HTTP 503 from ", 1},
    {Fault::RetriedThenOk, Op::Download, 0, "", "", 3},
    {Fault::ServerErrors, Op::Read, 1, kRead, "HTTP 500 from ", 3},
    {Fault::ServerErrors, Op::Write, 1, kWrite, "HTTP 500 from ", 1},
    {Fault::ServerErrors, Op::Delete, 1, kDelete, "HTTP 500 from ", 1},
    {Fault::ServerErrors, Op::Download, 1, kDownload, "HTTP 500 from ", 3},
    {Fault::Dropped, Op::Read, 1, kRead, ": Empty reply from server", 3},
    {Fault::Dropped, Op::Write, 1, kWrite, ": Empty reply from server", 1},
    {Fault::Dropped, Op::Delete, 1, kDelete, ": Empty reply from server", 1},
    {Fault::Dropped, Op::Download, 1, kDownload, ": Empty reply from server", 3},
    // A body cut short after a good status is not asked for again.
    {Fault::Truncated, Op::Read, 1, kRead, ": transfer closed with 40 bytes remaining to read", 1},
    {Fault::Truncated, Op::Write, 1, kWrite, ": transfer closed with 40 bytes remaining to read", 1},
    {Fault::Truncated, Op::Delete, 1, kDelete, ": transfer closed with 40 bytes remaining to read", 1},
    {Fault::Truncated, Op::Download, 1, kDownload, ": transfer closed with 40 bytes remaining to read", 1},
    // A write's answer body is not read, and a download's bytes are the file.
    {Fault::Empty, Op::Read, 1, kRead, "decode response from ", 1},
    {Fault::Empty, Op::Write, 0, "", "", 1},
    {Fault::Empty, Op::Delete, 0, "", "", 1},
    {Fault::Empty, Op::Download, 0, "", "", 1},
    {Fault::Malformed, Op::Read, 1, kRead, "syntax error", 1},
    {Fault::Malformed, Op::Write, 0, "", "", 1},
    {Fault::Malformed, Op::Delete, 0, "", "", 1},
    {Fault::Malformed, Op::Download, 0, "", "", 1},
    {Fault::NotUtf8, Op::Read, 1, kRead, "decode response from ", 1},
    {Fault::NotUtf8, Op::Write, 0, "", "", 1},
    {Fault::NotUtf8, Op::Delete, 0, "", "", 1},
    {Fault::NotUtf8, Op::Download, 0, "", "", 1},
    {Fault::DeeplyNested, Op::Read, 1, kRead, "recursion limit exceeded", 1},
    {Fault::DeeplyNested, Op::Write, 0, "", "", 1},
    {Fault::DeeplyNested, Op::Delete, 0, "", "", 1},
    {Fault::DeeplyNested, Op::Download, 0, "", "", 1},
    // A read is followed without the token; a write or a delete goes nowhere
    // but where it was sent, and says the change was not made.
    {Fault::RedirectElsewhere, Op::Read, 0, "", "", 1},
    {Fault::RedirectElsewhere, Op::Write, 1, kWrite, "the server answered the POST with 302 and a redirect to http://",
     1},
    {Fault::RedirectElsewhere, Op::Delete, 1, kDelete,
     "the server answered the DELETE with 302 and a redirect to http://", 1},
    {Fault::RedirectElsewhere, Op::Download, 0, "", "", 1},
    // The refusal of a server that was not given the token is not the
    // tracker's: the report says where it came from (and gives no hint).
    {Fault::RefusedElsewhere, Op::Read, 1, kRead, kNoToken, 1},
    {Fault::RefusedElsewhere, Op::Write, 1, kWrite, "the server answered the POST with 302 and a redirect to http://",
     1},
    {Fault::RefusedElsewhere, Op::Delete, 1, kDelete,
     "the server answered the DELETE with 302 and a redirect to http://", 1},
    {Fault::RefusedElsewhere, Op::Download, 1, kDownload, kNoToken, 1},
    {Fault::KeptRedirectElsewhere, Op::Write, 1, kWrite,
     "the server answered the POST with 307 and a redirect to http://", 1},
    {Fault::KeptRedirectNowhere, Op::Write, 1, kWrite,
     "the server answered the POST with 307 and a redirect to " + kNotSentOn, 1},
    {Fault::RedirectLoop, Op::Read, 1, kRead, ": Maximum (10) redirects followed", 3},
    {Fault::RedirectLoop, Op::Write, 1, kWrite,
     "the server answered the POST with 302 and a redirect to /loop" + kNotSentOn, 1},
    {Fault::RedirectLoop, Op::Delete, 1, kDelete,
     "the server answered the DELETE with 302 and a redirect to /loop" + kNotSentOn, 1},
    {Fault::RedirectLoop, Op::Download, 1, kDownload, ": Maximum (10) redirects followed", 3},
    // A page for people is not the API's answer, and is not asked for again;
    // a downloaded file may be a page.
    {Fault::SignInPage, Op::Read, 1, kRead, kHtml, 1},
    {Fault::SignInPage, Op::Write, 1, kWrite, kHtml, 1},
    {Fault::SignInPage, Op::Delete, 1, kDelete, kHtml, 1},
    {Fault::SignInPage, Op::Download, 0, "", "", 1},
};

// What one run did.
struct Seen {
    int status;
    std::string err;
    std::size_t requests;
    std::size_t elsewhere;  // requests that reached the other server
    bool token_elsewhere;
};

Seen run_row(Fault fault, Op op) {
    TrackerData data = sample_data();
    data.attachments.push_back({"117-9", "DEMO-2", "log.txt", "text/plain", "log line\n", 0, "jane.doe"});
    TrackerHome t(std::move(data));
    FakeTracker other;
    const Endpoint e = endpoint(op);
    const bool once = op == Op::Write || op == Op::Delete;
    const auto script = [&](std::vector<Reply> replies) {
        if (once) replies.resize(1);
        t.tracker.script(e.method, e.pattern, std::move(replies));
    };
    switch (fault) {
        case Fault::RetriedThenOk: script({Reply::json("{}", 503), Reply::json("{}", 502)}); break;
        case Fault::ServerErrors:
            script({Reply::json("{}", 500), Reply::json("{}", 500), Reply::json("{}", 500)});
            break;
        case Fault::Dropped: script({Reply::drop(), Reply::drop(), Reply::drop()}); break;
        case Fault::Truncated: t.tracker.always(e.method, e.pattern, Reply::truncated("[{\"id\":", 40)); break;
        case Fault::Empty: t.tracker.always(e.method, e.pattern, Reply::json("")); break;
        case Fault::Malformed: t.tracker.always(e.method, e.pattern, Reply::json("[{\"id\": }")); break;
        case Fault::NotUtf8:
            t.tracker.always(e.method, e.pattern, Reply::json("[{\"idReadable\": \"X-\xff\xfe\"}]"));
            break;
        case Fault::DeeplyNested: t.tracker.always(e.method, e.pattern, Reply::json(nested(100000))); break;
        case Fault::RedirectElsewhere:
            t.tracker.always(e.method, e.pattern, Reply::redirect(other.url() + "/elsewhere"));
            other.on("GET", "/elsewhere", [](const Request&) { return Reply::json("[]"); });
            break;
        case Fault::RefusedElsewhere:
            t.tracker.always(e.method, e.pattern, Reply::redirect(other.url() + "/elsewhere"));
            other.on("GET", "/elsewhere", [](const Request&) { return Reply::text(401, "who are you?"); });
            break;
        case Fault::KeptRedirectElsewhere:
            t.tracker.always(e.method, e.pattern, Reply::redirect(other.url() + "/elsewhere", 307));
            other.on(e.method, "/elsewhere", [](const Request&) { return Reply::json("{}"); });
            break;
        case Fault::KeptRedirectNowhere: t.tracker.always(e.method, e.pattern, Reply::redirect("", 307)); break;
        case Fault::RedirectLoop:
            t.tracker.always(e.method, e.pattern, Reply::redirect("/loop"));
            t.tracker.always("GET", "/loop", Reply::redirect("/loop"));
            break;
        case Fault::SignInPage: {
            Reply page = Reply::json("<html><form>Sign in</form></html>");
            page.content_type = "text/html; charset=utf-8";
            t.tracker.always(e.method, e.pattern, std::move(page));
            break;
        }
    }
    t.home.write_file("work/.keep", "");
    const RunResult r = t.run(e.args, RunOptions{.cwd = t.home.home() / "work"});
    Seen seen{r.status, r.err, 0, 0, false};
    for (const auto& req : t.tracker.requests()) seen.requests += e.hit(req);
    for (const auto& req : other.requests()) {
        ++seen.elsewhere;
        if (req.header("Authorization")) seen.token_elsewhere = true;
    }
    return seen;
}

}  // namespace

TEST(FaultMatrix, ReadsWritesAndDownloadsAgainstAMisbehavingTracker) {
    // Rows run side by side: the retried ones wait out the pauses between tries.
    std::vector<Seen> seen(kRows.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < kRows.size();) seen[i] = run_row(kRows[i].fault, kRows[i].op);
        });
    for (auto& w : workers) w.join();
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        const Seen& s = seen[i];
        SCOPED_TRACE(::testing::Message() << name_of(row.fault) << ", " << name_of(row.op));
        EXPECT_EQ(s.status, row.status) << s.err;
        EXPECT_EQ(s.err.substr(0, s.err.find('\n')), row.err_start) << s.err;
        EXPECT_NE(s.err.find(row.cause), std::string::npos) << s.err;
        EXPECT_EQ(s.requests, row.requests);
        const bool lost = (row.op == Op::Write || row.op == Op::Delete) &&
                          (row.fault == Fault::Dropped || row.fault == Fault::Truncated);
        EXPECT_EQ(s.err.ends_with("\n    2: " + kMayHaveMade + "\n"), lost) << s.err;
        EXPECT_EQ(s.err.find(kMayHaveMade) != std::string::npos, lost) << s.err;
        const bool followed = row.op == Op::Read || row.op == Op::Download;
        const bool elsewhere = row.fault == Fault::RedirectElsewhere || row.fault == Fault::RefusedElsewhere;
        EXPECT_EQ(s.elsewhere, elsewhere && followed ? 1u : 0u);
        EXPECT_FALSE(s.token_elsewhere);
        // None of these faults has a next step to hint at.
        EXPECT_EQ(s.err.find("hint:"), std::string::npos) << s.err;
    }
}

// Every delete command, answered with each redirect: the DELETE goes nowhere
// else (libcurl would keep the method and delete whatever the location names)
// and the command fails naming the status and the location.
TEST(FaultMatrix, ADeleteAnsweredWithARedirectIsNeverSentOn) {
    struct Command {
        std::vector<std::string> args;
        std::string pattern, location;
    };
    const std::vector<Command> commands = {
        {{"issue", "delete", "DEMO-2", "-y"}, "/api/issues/{id}", "/api/issues/DEMO-1"},
        {{"work", "delete", "DEMO-2", "8-3", "-y"},
         "/api/issues/{id}/timeTracking/workItems/{item}",
         "/api/issues/DEMO-1"},
        {{"article", "delete", "DEMO-A-1", "-y"}, "/api/articles/{id}", "/api/issues/DEMO-1"},
        {{"issue", "attachment", "remove", "DEMO-2", "117-9"},
         "/api/issues/{id}/attachments/{attachment}",
         "/api/issues/DEMO-1"},
    };
    struct Run {
        std::size_t command;
        int status;
        RunResult result;
        std::vector<std::string> deletes;
    };
    std::vector<Run> runs;
    for (std::size_t c = 0; c < commands.size(); ++c)
        for (const int status : {301, 302, 303, 307, 308}) runs.push_back({c, status, {}, {}});
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.size();) {
                Run& run = runs[i];
                const Command& c = commands[run.command];
                TrackerHome t;
                t.tracker.always("DELETE", c.pattern, Reply::redirect(c.location, run.status));
                run.result = t.run(c.args);
                for (const auto& r : t.tracker.requests())
                    if (r.method == "DELETE") run.deletes.push_back(r.path);
            }
        });
    for (auto& w : workers) w.join();
    for (const Run& run : runs) {
        const Command& c = commands[run.command];
        SCOPED_TRACE(::testing::Message() << c.args[0] << " " << c.args[1] << " answered " << run.status);
        EXPECT_EQ(run.result.status, 1) << run.result.err;
        EXPECT_EQ(run.result.out, "");
        EXPECT_NE(run.result.err.find(fmt::format("the server answered the DELETE with {} and a redirect to {}{}",
                                                  run.status, c.location, kNotSentOn)),
                  std::string::npos)
            << run.result.err;
        ASSERT_EQ(run.deletes.size(), 1u);
        EXPECT_NE(run.deletes[0], c.location);
    }
}
