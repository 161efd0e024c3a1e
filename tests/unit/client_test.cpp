#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "support/api_test_support.hpp"
#include "support/files.hpp"
#include "util/fs.hpp"
#include "util/log.hpp"
#include "tracker/api/json_requests.hpp"
#include "tracker/client.hpp"

using namespace std::chrono_literals;
using vorn::testing::client_error_of;
using vorn::testing::downloaded;
using vorn::testing::FakeTracker;
using vorn::testing::quick_client_options;
using vorn::testing::Reply;
using vorn::tracker::Client;
using vorn::tracker::ClientError;
using vorn::tracker::ClientOptions;
using vorn::tracker::MultipartForm;
namespace api = vorn::tracker::api;

// Any JSON document: the operations' records bring their own reading rules.
using Doc = nlohmann::ordered_json;

namespace {

constexpr const char* kToken = "perm:c2VjcmV0LXRva2Vu.T1";

using Clock = std::chrono::steady_clock;

long long millis_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void expect_no_token(const vorn::tracker::ClientError& e) {
    for (const auto& level : e.chain()) EXPECT_EQ(level.find(kToken), std::string::npos) << level;
    EXPECT_EQ(e.debug().find(kToken), std::string::npos);
}

// Captures log events for the life of the object.
struct LogCapture {
    struct Seen {
        std::string message;
        std::string url;
        std::int64_t attempt = -1;
        long long at_ms = 0;
        std::string all_text;
    };
    std::mutex mutex;
    std::vector<Seen> events;
    Clock::time_point start = Clock::now();

    LogCapture() {
        vorn::log::install(
            [this](const vorn::log::Event& ev) {
                Seen s;
                s.message = std::string(ev.message);
                s.at_ms = millis_since(start);
                s.all_text = std::string(ev.target) + " " + s.message;
                for (const auto& f : ev.fields) {
                    s.all_text += " " + f.name;
                    if (const auto* text = std::get_if<std::string>(&f.value)) {
                        s.all_text += "=" + *text;
                        if (f.name == "url") s.url = *text;
                    }
                    if (const auto* n = std::get_if<std::int64_t>(&f.value); n && f.name == "attempt") s.attempt = *n;
                    if (const auto* n = std::get_if<std::uint64_t>(&f.value); n && f.name == "attempt")
                        s.attempt = static_cast<std::int64_t>(*n);
                }
                std::lock_guard lock(mutex);
                events.push_back(std::move(s));
            },
            nullptr);
    }
    ~LogCapture() { vorn::log::reset(); }
};

// A multipart form over a file holding `data`, open for as long as the form lives.
struct FileForm {
    vorn::testing::TempDir dir;
    vorn::fs::UniqueFd fd;
    MultipartForm form;
    FileForm(std::string name, const std::string& data) {
        const auto path = dir / "upload";
        vorn::testing::write_text(path, data);
        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        form = MultipartForm{std::move(name), fd.get(), data.size()};
    }
};

// The operations of the client, run against `path`, for tables over all of them.
struct Operation {
    const char* name;
    const char* method;
    std::function<void(const vorn::tracker::Client&, const std::string& path)> run;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops = {
        {"get_json", "GET", [](const Client& c, const std::string& p) { api::get_json<Doc>(c, p); }},
        {"download", "GET", [](const Client& c, const std::string& p) { downloaded(c, p); }},
        {"post_json", "POST",
         [](const Client& c, const std::string& p) { api::post_json_text<Doc>(c, p, R"({"summary":"x"})"); }},
        {"post_ignore", "POST", [](const Client& c, const std::string& p) { c.post_ignore_text(p, R"({"a":1})"); }},
        {"delete_ignore", "DELETE", [](const Client& c, const std::string& p) { c.delete_ignore(p); }},
        {"post_multipart_json", "POST",
         [](const Client& c, const std::string& p) {
             static const FileForm hello("a.txt", "hello");
             api::post_multipart_json<Doc>(c, p, hello.form);
         }},
    };
    return ops;
}

// ---- headers and addresses ---------------------------------------------------

TEST(Client, SendsExactlyTheProgramHeadersInOrder) {
    struct Case {
        const char* op;
        std::string accept;
        std::optional<std::string> content_type_prefix;
        std::string body_prefix;
    };
    const std::vector<Case> cases = {
        {"get_json", "application/json", std::nullopt, ""},
        {"download", "*/*", std::nullopt, ""},
        {"post_json", "application/json", "application/json", R"({"summary":"x"})"},
        {"post_ignore", "application/json", "application/json", R"({"a":1})"},
        {"delete_ignore", "application/json", std::nullopt, ""},
        {"post_multipart_json", "application/json", "multipart/form-data; boundary=", "--"},
    };
    // Encoded segments, dot segments and the query go out exactly as formed.
    const std::string path = "/api/users/a%2Fb/../x?fields=id,name&query=%23Unresolved%20for%3Ame";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        FakeTracker tracker;
        tracker.always("GET", "/api/users/a%2Fb/../x", Reply::json("{}"));
        tracker.always("POST", "/api/users/a%2Fb/../x", Reply::json("{}"));
        tracker.always("DELETE", "/api/users/a%2Fb/../x", Reply::json(""));
        Client client(tracker.url(), kToken, quick_client_options());
        for (const auto& op : operations())
            if (std::string(op.name) == c.op) op.run(client, path);

        const auto reqs = tracker.requests();
        ASSERT_EQ(reqs.size(), 1u);
        const auto& r = reqs[0];
        EXPECT_EQ(r.target, path);
        std::vector<std::string> program_headers;
        for (const auto& name : r.header_names())
            if (name != "Host" && name != "Content-Length") program_headers.push_back(name);
        std::vector<std::string> want = {"Authorization", "Accept"};
        if (c.content_type_prefix) want.push_back("Content-Type");
        EXPECT_EQ(program_headers, want);
        EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kToken);
        EXPECT_EQ(r.header("Accept"), c.accept);
        if (c.content_type_prefix) {
            EXPECT_EQ(r.header("Content-Type")->rfind(*c.content_type_prefix, 0), 0u);
            EXPECT_EQ(r.body.rfind(c.body_prefix, 0), 0u) << r.body;
        } else {
            EXPECT_EQ(r.body, "");
        }
    }
}

TEST(Client, TrailingSlashesOfTheBaseUrlAreDropped) {
    FakeTracker tracker;
    tracker.always("GET", "/api/admin/projects", Reply::json("[]"));
    for (const std::string suffix : {"", "/", "///"}) {
        Client client(tracker.url() + suffix, kToken, quick_client_options());
        EXPECT_EQ(client.base_url(), tracker.url());
        EXPECT_EQ(downloaded(client, "/api/admin/projects?fields=id"), "[]");
    }
    for (const auto& r : tracker.requests()) EXPECT_EQ(r.target, "/api/admin/projects?fields=id");
}

TEST(Client, MultipartFormHasOneFilePartWithEscapedNameAndNoContentType) {
    FakeTracker tracker;
    tracker.always("POST", "/api/issues/A-1/attachments", Reply::json(R"([{"id":"1"}])"));
    Client client(tracker.url(), kToken, quick_client_options());
    const std::string data("bin\0ary\r\n--x", 12);
    const FileForm weird(R"(we"ird\name.txt)", data);
    const Doc got = api::post_multipart_json<Doc>(client, "/api/issues/A-1/attachments?fields=id", weird.form);
    EXPECT_EQ(got[0]["id"], "1");

    const auto r = tracker.requests().at(0);
    const std::string type = *r.header("Content-Type");
    const std::string boundary = type.substr(type.find("boundary=") + 9);
    EXPECT_EQ(r.body, "--" + boundary + "\r\n" +
                          "Content-Disposition: form-data; name=\"file\"; filename=\"we\\\"ird\\\\name.txt\"\r\n\r\n" +
                          data + "\r\n--" + boundary + "--\r\n");

    // Large bodies go out at once too: libcurl would otherwise ask the server
    // with "Expect: 100-continue" and wait for its go-ahead.
    std::string big(3 * 1024 * 1024, 'b');
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('0' + i / 4096 % 10);
    const FileForm big_form("big.bin", big);
    api::post_multipart_json<Doc>(client, "/api/issues/A-1/attachments", big_form.form);
    const auto big_req = tracker.requests().at(1);
    EXPECT_FALSE(big_req.header("Expect").has_value());
    EXPECT_NE(big_req.body.find("\r\n\r\n" + big + "\r\n--"), std::string::npos);

    // A line break in the name would let it write part headers: refused unsent.
    for (const std::string bad : {"a\r\nContent-Type: text/html", "a\nb", "a\rb"}) {
        const FileForm form(bad, "d");
        const auto e = client_error_of([&] { client.post_multipart_bytes("/api/x", form.form); });
        EXPECT_TRUE(e.is_transport()) << e.debug();
    }
    EXPECT_EQ(tracker.request_count(), 2u);

    // A file that shrinks while it is sent fails the upload, never sends less
    // than it announced as if it were whole.
    FileForm shrinking("s.bin", "12345");
    shrinking.form.size = 9;
    const auto e = client_error_of([&] { client.post_multipart_bytes("/api/issues/A-1/attachments", shrinking.form); });
    EXPECT_TRUE(e.is_transport()) << e.debug();
    EXPECT_NE(e.message().find("the file to send became shorter while it was sent"), std::string::npos) << e.message();
}

// ---- retries -----------------------------------------------------------------

// Pauses far apart, so that pauses taken in the wrong order fail the lower
// bounds below: the second gap would then be the short one.
const ClientOptions kDistinctPauses{60s, {10ms, 80ms}};

TEST(Client, GetRetriesAfterEachPauseInTurnAndLogsEachRetry) {
    FakeTracker tracker;
    tracker.script("GET", "/api/issues",
                   {Reply::text(503, "first"), Reply::text(503, "second"), Reply::json(R"({"ok":true})")});
    Client client(tracker.url() + "/", kToken, kDistinctPauses);
    LogCapture log;
    const Doc doc = api::get_json<Doc>(client, "/api/issues?$top=100");

    EXPECT_EQ(doc["ok"], true);
    EXPECT_EQ(tracker.request_count(), 3u);
    const std::string url = tracker.url() + "/api/issues?$top=100";
    ASSERT_EQ(log.events.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log.events[i].message, "retrying GET");
        EXPECT_EQ(log.events[i].url, url);
        EXPECT_EQ(log.events[i].attempt, i + 1);
        EXPECT_EQ(log.events[i].all_text.find(kToken), std::string::npos);
    }
    // Each event comes after its pause: the first pause, then the second.
    EXPECT_GE(log.events[0].at_ms, 10);
    EXPECT_GE(log.events[1].at_ms - log.events[0].at_ms, 80);
}

TEST(Client, GetRetryRuleByAnswer) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;           // each one answers one attempt
        std::optional<std::string> body;      // success
        std::optional<std::uint16_t> status;  // else a Status error with this status...
        std::string error_body;               // ...and body; otherwise Transport
    };
    // The request count proves the number of attempts.
    const std::vector<Case> cases = {
        {"503 three times: the third body",
         {Reply::text(503, "a"), Reply::text(503, "b"), Reply::text(503, "c")},
         std::nullopt,
         503,
         "c"},
        {"404 at once", {Reply::text(404, "gone")}, std::nullopt, 404, "gone"},
        {"500 then 404", {Reply::text(500, "x"), Reply::text(404, "nope")}, std::nullopt, 404, "nope"},
        {"redirect not followed", {Reply::text(304, "")}, std::nullopt, 304, ""},
        {"dropped, then answered", {Reply::drop(), Reply::json("[1]")}, "[1]", std::nullopt, ""},
        {"dropped three times", {Reply::drop(), Reply::drop(), Reply::drop()}, std::nullopt, std::nullopt, ""},
        {"truncated 2xx body: no retry", {Reply::truncated("[1,", 10)}, std::nullopt, std::nullopt, ""},
        {"truncated 503 body: status with empty body, retried",
         {Reply::truncated("partial", 10, 503), Reply::truncated("partial", 10, 503), Reply::truncated("p", 5, 503)},
         std::nullopt,
         503,
         ""},
    };
    const ClientOptions quick = quick_client_options();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTracker tracker;
        tracker.script("GET", "/api/x", c.replies);
        Client client(tracker.url(), kToken, quick);
        const auto start = Clock::now();
        std::optional<std::string> body;
        std::optional<vorn::tracker::ClientError> error;
        try {
            body = downloaded(client, "/api/x");
        } catch (const vorn::tracker::ClientError& e) {
            error = e;
        }
        const auto elapsed = millis_since(start);
        EXPECT_EQ(tracker.request_count(), c.replies.size());
        // Every retry waited for its pause first.
        std::chrono::milliseconds paused{0};
        for (size_t i = 1; i < c.replies.size(); ++i) paused += quick.retry_pauses[i - 1];
        EXPECT_GE(elapsed, paused.count());
        if (c.body) {
            EXPECT_EQ(body, c.body);
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->url(), tracker.url() + "/api/x");
        expect_no_token(*error);
        if (c.status) {
            EXPECT_EQ(error->status(), c.status) << error->debug();
            EXPECT_EQ(error->message(),
                      fmt::format("HTTP {} from {}/api/x: {}", *c.status, tracker.url(), c.error_body));
            EXPECT_EQ(error->chain().size(), 1u);
        } else {
            EXPECT_TRUE(error->is_transport()) << error->debug();
            ASSERT_EQ(error->chain().size(), 2u);
            EXPECT_EQ(error->message(), "transport error to " + tracker.url() + "/api/x: " + error->chain()[1]);
        }
    }
}

TEST(Client, WritesAreSentOnceWhateverTheFailure) {
    struct Fault {
        const char* name;
        Reply reply;
        std::optional<std::uint16_t> status;  // none: Transport
    };
    const std::vector<Fault> faults = {
        {"503", Reply::text(503, "busy"), 503},
        {"dropped", Reply::drop(), std::nullopt},
        {"truncated 2xx", Reply::truncated("{", 20), std::nullopt},
    };
    for (const auto& op : operations()) {
        if (std::string(op.method) == "GET") continue;
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(op.name) + ": " + f.name);
            FakeTracker tracker;
            tracker.always(op.method, "/api/w", f.reply);
            tracker.always("GET", "/api/warm", Reply::json("{}"));
            Client client(tracker.url(), kToken, quick_client_options());
            // Warm the connection first: libcurl would otherwise send a request
            // again by itself when a reused connection closes without answering.
            downloaded(client, "/api/warm");
            const auto e = client_error_of([&] { op.run(client, "/api/w"); });
            EXPECT_EQ(e.status(), f.status) << e.debug();
            EXPECT_EQ(e.is_transport(), !f.status.has_value());
            EXPECT_EQ(tracker.request_count(), 2u);
        }
    }
}

// A port that takes connections and never reads from them: a large request
// sent there stalls part way once the buffers between are full.
struct DeafPort {
    vorn::fs::UniqueFd socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    int port = 0;
    DeafPort() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(socket.get(), 4) != 0 ||
            ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port = ntohs(addr.sin_port);
    }
};

// A write that went out whole and got no whole answer may have been made:
// its error says so, so that nobody sends it again blindly. A write that
// never went out whole, or that was answered (a status, a redirect refused),
// says nothing of the kind.
TEST(Client, AWriteWhoseAnswerIsLostMayHaveBeenMade) {
    const std::string may_have = "the tracker may have made the change; check before running it again";
    enum class Where { Tracker, Refusing, Deaf };
    // What the write sends: its usual body, one too large to go out whole
    // before the time-out, or a file that ends before its announced size.
    enum class Body { Usual, Large, Shrinking };
    struct Fault {
        const char* name;
        std::vector<Reply> replies;  // to the write at /api/w, then to /api/moved
        bool lost;                   // the request went out whole and no whole answer came
        Where where = Where::Tracker;
        bool warm = false;       // on a connection that answered a read before
        bool impatient = false;  // short time-outs
        Body body = Body::Usual;
    };
    const std::vector<Fault> faults = {
        {"dropped", {Reply::drop()}, true},
        {"dropped on a kept connection", {Reply::drop()}, true, Where::Tracker, true},
        {"truncated 2xx", {Reply::truncated("{", 20)}, true},
        {"2xx past the answer limit", {Reply::endless(std::string(256, 'x'))}, true},
        {"2xx too late", {Reply::json("{}").after(10s)}, true, Where::Tracker, false, true},
        {"dropped after a 307 followed", {Reply::redirect("/api/moved", 307), Reply::drop()}, true},
        {"503", {Reply::text(503, "busy")}, false},
        {"500 cut short", {Reply::truncated("{", 20, 500)}, false},
        {"redirect refused", {Reply::redirect("/api/moved", 302)}, false},
        {"connection refused", {}, false, Where::Refusing},
        {"timed out while sending", {}, false, Where::Deaf, false, true, Body::Large},
        {"file ends early", {}, false, Where::Tracker, false, false, Body::Shrinking},
    };
    const DeafPort deaf;
    int refusing_port = 0;
    {
        FakeTracker gone;
        refusing_port = gone.port();
    }
    const std::string large_json = "{\"content\":\"" + std::string(32 << 20, 'x') + "\"}";
    const FileForm large_file("large.bin", std::string(32 << 20, 'x'));
    FileForm shrinking_file("s.bin", "12345");
    shrinking_file.form.size = 9;
    for (const auto& op : operations()) {
        const std::string method = op.method;
        if (method == "GET") continue;
        for (const auto& f : faults) {
            const bool followed = f.replies.size() > 1;
            const bool multipart = std::string(op.name) == "post_multipart_json";
            if ((followed && method != "POST") || (f.body == Body::Large && method == "DELETE") ||
                (f.body == Body::Shrinking && !multipart))
                continue;
            SCOPED_TRACE(std::string(op.name) + ": " + f.name);
            FakeTracker tracker;
            tracker.always("GET", "/api/warm", Reply::json("{}"));
            if (!f.replies.empty()) tracker.script(method, "/api/w", {f.replies[0]});
            if (followed) tracker.script(method, "/api/moved", {f.replies[1]});
            ClientOptions options = quick_client_options();
            options.max_answer_bytes = 1000;
            if (f.impatient) {
                options.timeout = 300ms;
                options.transfer = {5, 1, 60, 1};
            }
            const std::string base = f.where == Where::Tracker    ? tracker.url()
                                     : f.where == Where::Refusing ? fmt::format("http://127.0.0.1:{}", refusing_port)
                                                                  : fmt::format("http://127.0.0.1:{}", deaf.port);
            Client client(base, kToken, options);
            if (f.warm) downloaded(client, "/api/warm");
            const auto e = client_error_of([&] {
                if (f.body == Body::Usual) op.run(client, "/api/w");
                else if (f.body == Body::Shrinking) client.post_multipart_bytes("/api/w", shrinking_file.form);
                else if (multipart) client.post_multipart_bytes("/api/w", large_file.form);
                else client.post_json_bytes("/api/w", large_json);
            });
            EXPECT_EQ(e.chain().back() == may_have, f.lost) << vorn::render_report(e);
            for (std::size_t i = 0; i + 1 < e.chain().size(); ++i) EXPECT_NE(e.chain()[i], may_have);
            EXPECT_TRUE(!f.lost || e.is_transport()) << e.debug();
        }
    }
}

TEST(Client, ADryRunClientReadsButHoldsEveryWriteBack) {
    FakeTracker tracker;
    tracker.always("GET", "/api/w", Reply::json("{}"));
    ClientOptions options = quick_client_options();
    options.hold_writes = true;
    Client client(tracker.url(), kToken, options);
    const std::map<std::string, std::string> bodies = {{"post_json", R"({"summary":"x"})"},
                                                       {"post_ignore", R"({"a":1})"}};
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        tracker.clear_requests();
        if (std::string(op.method) == "GET") {
            op.run(client, "/api/w?fields=id");
            EXPECT_EQ(tracker.request_count(), 1u);
            continue;
        }
        try {
            op.run(client, "/api/w?fields=id");
            ADD_FAILURE() << "sent";
        } catch (const vorn::tracker::HeldWrite& held) {
            EXPECT_EQ(held.method(), op.method);
            EXPECT_EQ(held.path(), "/api/w?fields=id");
            EXPECT_EQ(held.body(), bodies.contains(op.name) ? bodies.at(op.name) : "");
            EXPECT_EQ(std::string(held.what()),
                      std::string("dry run: ") + op.method + " /api/w?fields=id was not sent");
        }
        EXPECT_EQ(tracker.request_count(), 0u);
    }
}

// ---- bodies ------------------------------------------------------------------

TEST(Client, EmptyTwoHundredBodyFailsOnlyWhereJsonIsRead) {
    FakeTracker tracker;
    tracker.always("GET", "/api/e", Reply::json(""));
    tracker.always("POST", "/api/e", Reply::json(""));
    tracker.always("DELETE", "/api/e", Reply::json(""));
    Client client(tracker.url(), kToken, quick_client_options());
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        const std::string name = op.name;
        const bool reads_json = name == "get_json" || name == "post_json" || name == "post_multipart_json";
        if (!reads_json) {
            EXPECT_NO_THROW(op.run(client, "/api/e"));
            continue;
        }
        const auto e = client_error_of([&] { op.run(client, "/api/e"); });
        ASSERT_TRUE(e.is_decode()) << e.debug();
        EXPECT_EQ(e.url(), tracker.url() + "/api/e");
        ASSERT_EQ(e.chain().size(), 2u);
        EXPECT_EQ(e.message(), "decode response from " + tracker.url() + "/api/e: " + e.chain()[1]);
    }
}

TEST(Client, ErrorBodyIsShownWholeWithInvalidUtf8Replaced) {
    FakeTracker tracker;
    const std::string long_tail(5000, 'z');
    tracker.always("GET", "/api/bad", Reply::text(400, "caf\xC3\xA9 \xFF\xFE ok \xE2\x82 end" + long_tail));
    Client client(tracker.url(), kToken, quick_client_options());
    const auto e = client_error_of([&] { downloaded(client, "/api/bad"); });
    const std::string want_body = "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD ok \xEF\xBF\xBD end" + long_tail;
    EXPECT_EQ(e.message(), "HTTP 400 from " + tracker.url() + "/api/bad: " + want_body);
    EXPECT_EQ(std::get<vorn::tracker::ClientError::Status>(e.detail()).body, want_body);
}

// An answer that never ends would fill the memory before the time-out ends
// it: past its limit it fails at once, without retries, naming the limit.
// The time-out is far away, so that only the limit can end these answers,
// however slowly a busy machine moves the bytes.
TEST(Client, AnswersPastTheirLimitFailAtOnceAsTransportErrors) {
    FakeTracker tracker;
    tracker.always("GET", "/api/endless", Reply::endless(std::string(256, 'x')));
    tracker.always("POST", "/api/endless", Reply::endless(std::string(256, 'x')));
    tracker.always("GET", "/api/error", Reply::endless(std::string(256, 'x'), 500));
    tracker.always("GET", "/api/exact", Reply::json(std::string(1000, ' ')));
    // Large pieces: 64 MiB in 256-byte chunks is a quarter of a million writes.
    tracker.always("GET", "/api/endless-large", Reply::endless(std::string(64 * 1024, 'x')));
    ClientOptions options = quick_client_options();
    options.timeout = std::chrono::minutes(10);
    options.max_answer_bytes = 1000;
    options.max_download_bytes = 2000;
    Client client(tracker.url(), kToken, options);
    struct Case {
        std::function<void()> send;
        std::string url;
        std::string limit;
    };
    const std::vector<Case> cases = {
        {[&] { client.get_json_bytes("/api/endless"); }, "/api/endless", "1000 bytes"},
        {[&] { downloaded(client, "/api/endless"); }, "/api/endless", "2000 bytes"},
        {[&] { client.post_json_bytes("/api/endless", "{}"); }, "/api/endless", "1000 bytes"},
        {[&] { client.get_json_bytes("/api/error"); }, "/api/error", "1000 bytes"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto e = client_error_of(c.send);
        EXPECT_TRUE(e.is_transport());
        EXPECT_EQ(e.message(), "transport error to " + tracker.url() + c.url +
                                   ": the answer is larger than the limit of " + c.limit);
        EXPECT_EQ(tracker.request_count(), 1u);
    }
    EXPECT_EQ(client.get_json_bytes("/api/exact").size(), 1000u);

    // The program's own limits, named in MiB.
    ClientOptions default_limits = quick_client_options();
    default_limits.timeout = options.timeout;
    Client defaults(tracker.url(), kToken, default_limits);
    EXPECT_EQ(client_error_of([&] { defaults.get_json_bytes("/api/endless-large"); }).message(),
              "transport error to " + tracker.url() +
                  "/api/endless-large: the answer is larger than the limit of 64 MiB");
}

// ---- transport ---------------------------------------------------------------

TEST(Client, UnreachableServerIsTransportAfterThreeGetAttemptsAndOneWrite) {
    int port = 0;
    {
        FakeTracker gone;
        port = gone.port();
    }
    Client client(fmt::format("http://127.0.0.1:{}", port), kToken, quick_client_options());
    LogCapture log;
    const auto get = client_error_of([&] { api::get_json<Doc>(client, "/api/x"); });
    EXPECT_TRUE(get.is_transport());
    EXPECT_EQ(log.events.size(), 2u);

    const auto post = client_error_of([&] { client.post_ignore_text("/api/x", "{}"); });
    EXPECT_EQ(log.events.size(), 2u) << "a write is never retried";
    EXPECT_TRUE(post.is_transport());
    EXPECT_EQ(post.url(), fmt::format("http://127.0.0.1:{}/api/x", port));
    expect_no_token(post);
}

TEST(Client, RequestTimesOutAfterTheTimeOutGiven) {
    FakeTracker tracker;
    tracker.always("POST", "/api/slow", Reply::json("{}").after(10s));
    Client client(tracker.url(), kToken, ClientOptions{200ms, {10ms, 80ms}});
    const auto start = Clock::now();
    const auto e = client_error_of([&] { client.post_ignore_text("/api/slow", "{}"); });
    const auto elapsed = millis_since(start);
    // Had the time-out not ended the wait, the answer would have come: no error.
    EXPECT_TRUE(e.is_transport()) << e.debug();
    EXPECT_GE(elapsed, 200);
}

// An https address of a plain-http server fails the TLS greeting with
// OpenSSL's "wrong version number", which says nothing of the likely cause.
TEST(Client, HttpsToAPlainHttpServerHintsAtTheScheme) {
    FakeTracker tracker(0, vorn::testing::Strictness::Lenient);  // it sees the TLS greeting as a bad request
    Client client("https://" + tracker.url().substr(7), kToken, quick_client_options());
    const auto e = client_error_of([&] { client.post_ignore_text("/api/x", "{}"); });
    ASSERT_TRUE(e.is_transport()) << e.debug();
    EXPECT_NE(e.message().find("wrong version number"), std::string::npos) << e.message();
    EXPECT_TRUE(e.message().ends_with(" (is the server plain http?)")) << e.message();
}

// A base URL without an http(s) scheme would let libcurl guess one and send
// the token in clear text; such requests fail before anything is sent.
TEST(Client, BaseUrlWithoutHttpSchemeIsRefusedUnsent) {
    FakeTracker tracker;
    tracker.always("GET", "/api/x", Reply::json("{}"));
    const std::string host = tracker.url().substr(7);  // "127.0.0.1:port"
    for (const std::string& base : {host, "ftp://" + host, "//" + host}) {
        SCOPED_TRACE(base);
        Client client(base, kToken, quick_client_options());
        const auto e = client_error_of([&] { client.post_ignore_text("/api/x", "{}"); });
        EXPECT_TRUE(e.is_transport());
        EXPECT_EQ(e.url(), base + "/api/x");
    }
    EXPECT_EQ(tracker.request_count(), 0u);

    // Letter case of the scheme does not matter.
    Client upper("HTTP://" + host, kToken, quick_client_options());
    EXPECT_EQ(downloaded(upper, "/api/x"), "{}");
}

TEST(Client, BaseUrlOfOnlySlashesFailsGetAfterItsRetriesWithTheBarePath) {
    Client client("///", kToken, quick_client_options());
    EXPECT_EQ(client.base_url(), "");
    LogCapture log;
    const auto e = client_error_of([&] { downloaded(client, "/api/issues"); });
    EXPECT_EQ(log.events.size(), 2u);
    EXPECT_TRUE(e.is_transport());
    EXPECT_EQ(e.url(), "/api/issues");
}

// A control character in the token would end the Authorization header early
// and let the token text write headers of its own.
TEST(Client, TokenWithControlCharactersIsRefusedUnsentAndNeverShown) {
    FakeTracker tracker;
    tracker.always("POST", "/api/x", Reply::json("{}"));
    {
        // A local refusal: a read fails at once, without the retries and their pauses.
        Client client(tracker.url(), "abc\ndef", quick_client_options());
        LogCapture log;
        const auto e = client_error_of([&] { downloaded(client, "/api/x"); });
        EXPECT_TRUE(e.is_transport());
        EXPECT_TRUE(log.events.empty());
    }
    for (const std::string& token :
         std::vector<std::string>{"abc\r\nX-Injected: 1", "abc\ndef", "abc\tdef", "abc\x7f", std::string("a\0b", 3)}) {
        Client client(tracker.url(), token, quick_client_options());
        const auto e = client_error_of([&] { client.post_ignore_text("/api/x", "{}"); });
        EXPECT_TRUE(e.is_transport());
        for (const auto& level : e.chain()) EXPECT_EQ(level.find(token), std::string::npos);
        EXPECT_EQ(e.debug().find(token), std::string::npos);
    }
    EXPECT_EQ(tracker.request_count(), 0u);
}

// ---- redirects ---------------------------------------------------------------

TEST(Client, RedirectKeepsTheTokenOnlyOnTheSameOrigin) {
    FakeTracker first;
    FakeTracker second;
    first.always("GET", "/api/same", Reply::redirect("/api/moved"));
    first.always("GET", "/api/moved", Reply::json(R"("here")"));
    first.always("GET", "/api/away", Reply::redirect(second.url() + "/api/there"));
    second.always("GET", "/api/there", Reply::json(R"("there")"));
    Client client(first.url(), kToken, quick_client_options());

    EXPECT_EQ(downloaded(client, "/api/same"), R"("here")");
    EXPECT_EQ(first.requests().back().header("Authorization"), std::string("Bearer ") + kToken);

    EXPECT_EQ(downloaded(client, "/api/away"), R"("there")");
    const auto there = second.requests();
    ASSERT_EQ(there.size(), 1u);
    EXPECT_FALSE(there[0].header("Authorization").has_value());
    EXPECT_EQ(there[0].header("Accept"), "*/*");
}

TEST(Client, FollowsAtMostTenRedirects) {
    FakeTracker tracker;
    tracker.on("POST", "/api/hop/{n}", [](const vorn::testing::Request& r) {
        const int n = std::stoi(r.params.at("n"));
        return n == 0 ? Reply::json("") : Reply::redirect(fmt::format("/api/hop/{}", n - 1), 307);
    });
    Client client(tracker.url(), kToken, quick_client_options());
    EXPECT_NO_THROW(client.post_ignore_text("/api/hop/10", "{}"));
    EXPECT_EQ(tracker.request_count(), 11u);

    tracker.clear_requests();
    const auto e = client_error_of([&] { client.post_ignore_text("/api/hop/11", "{}"); });
    EXPECT_TRUE(e.is_transport()) << e.debug();
    EXPECT_EQ(e.url(), tracker.url() + "/api/hop/11");
    EXPECT_EQ(tracker.request_count(), 11u);
}

// A write goes only where it was sent, or on unchanged where the answer asks
// for exactly that (a POST answered 307 or 308 on the same origin). A DELETE
// sent on would delete another resource, a POST that libcurl turns into a GET
// would report the change made, and a POST sent to another host or port would
// hand the text to a server that was never named and let its answer decide;
// all of them stop at the redirect, unsent elsewhere. A location that is
// empty or a fragment alone names no address: read as libcurl reads it, it
// would take the write to the folder above its own path.
TEST(Client, AWriteIsNeverSentOnAsSomethingElse) {
    enum class To { Here, HereInFull, Away, Nowhere, Fragment };
    struct Case {
        const char* op;
        int status;
        To to;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"delete_ignore", 301, To::Here, false},       {"delete_ignore", 302, To::Here, false},
        {"delete_ignore", 303, To::Here, false},       {"delete_ignore", 307, To::Here, false},
        {"delete_ignore", 308, To::Here, false},       {"post_ignore", 301, To::Here, false},
        {"post_ignore", 302, To::Here, false},         {"post_ignore", 303, To::Here, false},
        {"post_json", 303, To::Here, false},           {"post_multipart_json", 302, To::Here, false},
        {"post_ignore", 307, To::Here, true},          {"post_json", 308, To::Here, true},
        {"post_multipart_json", 307, To::Here, true},  {"post_multipart_json", 308, To::Here, true},
        {"post_json", 307, To::HereInFull, true},      {"post_ignore", 307, To::Away, false},
        {"post_json", 308, To::Away, false},           {"post_multipart_json", 307, To::Away, false},
        {"post_multipart_json", 308, To::Away, false}, {"delete_ignore", 307, To::Away, false},
        {"post_ignore", 307, To::Nowhere, false},      {"post_json", 308, To::Nowhere, false},
        {"post_ignore", 308, To::Fragment, false},     {"post_json", 307, To::Fragment, false},
    };
    for (const auto& c : cases) {
        FakeTracker tracker;
        FakeTracker other;
        const std::string location = c.to == To::Here         ? "/api/elsewhere"
                                     : c.to == To::HereInFull ? tracker.url() + "/api/elsewhere"
                                     : c.to == To::Away       ? other.url() + "/api/elsewhere"
                                     : c.to == To::Nowhere    ? ""
                                                              : "#elsewhere";
        SCOPED_TRACE(fmt::format("{} answered {} to {}", c.op, c.status, location));
        const std::string method = std::string(c.op) == "delete_ignore" ? "DELETE" : "POST";
        tracker.always(method, "/api/w", Reply::redirect(location, c.status));
        for (auto* t : {&tracker, &other})
            for (const char* m : {"GET", "POST", "DELETE"}) t->always(m, "/api/elsewhere", Reply::json("[{}]"));
        Client client(tracker.url(), kToken, quick_client_options());
        const Operation* op = nullptr;
        for (const auto& o : operations())
            if (std::string(o.name) == c.op) op = &o;
        ASSERT_NE(op, nullptr);
        if (c.followed) {
            EXPECT_NO_THROW(op->run(client, "/api/w"));
            const auto reqs = tracker.requests();
            ASSERT_EQ(reqs.size(), 2u);
            EXPECT_EQ(reqs[1].method, method);
            EXPECT_EQ(reqs[1].body, reqs[0].body);  // the body again, an upload's file included
            EXPECT_FALSE(reqs[1].body.empty());
            continue;
        }
        const auto e = client_error_of([&] { op->run(client, "/api/w"); });
        EXPECT_TRUE(e.is_transport()) << e.debug();
        EXPECT_EQ(e.message(), fmt::format("transport error to {}/api/w: the server answered the {} with {} and a "
                                           "redirect to {}; it is not sent on to another address, so the change "
                                           "was not made",
                                           tracker.url(), method, c.status, location));
        EXPECT_EQ(vorn::testing::sent(tracker), std::vector<std::string>{method + " /api/w"});
        EXPECT_EQ(other.request_count(), 0u);
    }
}

// A proxy's sign-in page answered with 200 is not the API, whatever the
// request: a write that reads no answer would otherwise report success. A
// download asks for any type, so an HTML file is just its bytes.
TEST(Client, AnHtmlPageAnsweredWithSuccessIsNoAnswerOfTheApi) {
    const std::string page = "<html><body>Sign in</body></html>";
    for (const std::string type : {"text/html", "text/html; charset=utf-8", "TEXT/HTML;charset=UTF-8"}) {
        SCOPED_TRACE(type);
        FakeTracker tracker;
        Reply html = Reply::json(page);
        html.content_type = type;
        for (const char* m : {"GET", "POST", "DELETE"}) tracker.always(m, "/api/s", html);
        Client client(tracker.url(), kToken, quick_client_options());
        for (const auto& op : operations()) {
            SCOPED_TRACE(op.name);
            tracker.clear_requests();
            if (std::string(op.name) == "download") {
                EXPECT_EQ(downloaded(client, "/api/s"), page);
                continue;
            }
            const auto e = client_error_of([&] { op.run(client, "/api/s"); });
            ASSERT_TRUE(e.is_decode()) << e.debug();
            EXPECT_EQ(e.message(), "decode response from " + tracker.url() +
                                       "/api/s: the tracker answered with an HTML page, not the API: a sign-in "
                                       "page or a proxy in the way?");
            EXPECT_EQ(tracker.request_count(), 1u) << "not tried again";
        }
    }
    // An error page stays the status error it was.
    FakeTracker tracker;
    Reply html = Reply::text(403, "<html>no</html>");
    html.content_type = "text/html";
    tracker.always("POST", "/api/s", html);
    Client client(tracker.url(), kToken, quick_client_options());
    EXPECT_EQ(client_error_of([&] { client.post_ignore_text("/api/s", "{}"); }).status(), 403);
}

// ---- redirects that would take a write elsewhere -----------------------------

// An answer with two Location headers, one on another origin: the location
// that is checked is the one the write goes on to, so nothing reaches the
// other origin, and success means that the tracker's own origin took the
// write.
TEST(ClientRedirect, TwoLocationsSendAWriteOnlyWhereTheCheckedOneLeads) {
    struct Case {
        const char* op;
        int status;
        bool own_first;
    };
    const std::vector<Case> cases = {
        {"post_json", 307, false},          {"post_ignore", 308, false}, {"post_multipart_json", 307, false},
        {"post_multipart_json", 308, true}, {"post_ignore", 307, true},
    };
    for (const auto& c : cases) {
        FakeTracker tracker;
        FakeTracker other;
        const std::string own = "/api/moved";
        const std::string away = other.url() + "/api/moved";
        SCOPED_TRACE(fmt::format("{} answered {}, {} location first", c.op, c.status, c.own_first ? "own" : "other"));
        tracker.always(
            "POST", "/api/w",
            Reply::redirect(c.own_first ? own : away, c.status).with_header("Location", c.own_first ? away : own));
        for (auto* t : {&tracker, &other}) t->always("POST", "/api/moved", Reply::json("[{}]"));
        Client client(tracker.url(), kToken, quick_client_options());
        const Operation* op = nullptr;
        for (const auto& o : operations())
            if (std::string(o.name) == c.op) op = &o;
        ASSERT_NE(op, nullptr);
        if (c.own_first) {
            EXPECT_NO_THROW(op->run(client, "/api/w"));
            const auto reqs = tracker.requests();
            ASSERT_EQ(reqs.size(), 2u);
            EXPECT_EQ(reqs[1].target, "/api/moved");
            EXPECT_EQ(reqs[1].body, reqs[0].body);
        } else {
            const auto e = client_error_of([&] { op->run(client, "/api/w"); });
            EXPECT_EQ(e.message(), fmt::format("transport error to {}/api/w: the server answered the POST with {} and "
                                               "a redirect to {}; it is not sent on to another address, so the "
                                               "change was not made",
                                               tracker.url(), c.status, away));
            EXPECT_EQ(vorn::testing::sent(tracker), std::vector<std::string>{"POST /api/w"});
        }
        EXPECT_EQ(other.request_count(), 0u);
    }
}

// ---- hints and answers from elsewhere ------------------------------------------

// A client whose caller worded a hint for each failure with a known next step.
ClientOptions hinting_options() {
    ClientOptions options = quick_client_options();
    options.hints = {"token", "unreachable", "issue"};
    return options;
}

// The request a method makes of `path`, through the client's own operations.
void make_request(const Client& client, const std::string& method, const std::string& path) {
    if (method == "GET") client.get_json_bytes(path);
    else if (method == "DELETE") client.delete_ignore(path);
    else client.post_ignore_text(path, "{}");
}

// A refusal whose cause the status and address tell carries the caller's
// hint for it, reads and writes alike: a 401 is the token, a 404 of an
// issue's own address (query or not) the issue id. A 404 of an issue's parts,
// of the search or of something else says nothing of the id; a 403 is about
// permission, not the token.
TEST(ClientHint, RefusalsWhoseCauseIsKnownCarryTheCallersHint) {
    struct Case {
        const char* method;
        std::string path;
        int status;
        std::string hint;
    };
    const std::vector<Case> cases = {
        {"GET", "/api/users/me?fields=login", 401, "token"},
        {"POST", "/api/issues/X-1/comments", 401, "token"},
        {"DELETE", "/api/issues/X-1/links/1", 401, "token"},
        {"GET", "/api/issues/X-1?fields=id,summary", 404, "issue"},
        {"GET", "/api/issues/X-1", 404, "issue"},
        {"DELETE", "/api/issues/X-1", 404, "issue"},
        {"POST", "/api/issues/X-1?fields=idReadable", 404, "issue"},
        {"GET", "/api/issues/X-1/comments?fields=id", 404, ""},
        {"POST", "/api/issues/X-1/comments", 404, ""},
        {"GET", "/api/issues?query=x", 404, ""},
        {"GET", "/api/admin/projects/X", 404, ""},
        {"GET", "/api/users/me", 403, ""},
        {"POST", "/api/issues/X-1", 400, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} answered {}", c.method, c.path, c.status));
        FakeTracker tracker;
        tracker.always(c.method, c.path.substr(0, c.path.find('?')), Reply::text(c.status, "no"));
        const Client client(tracker.url(), kToken, hinting_options());
        const auto e = client_error_of([&] { make_request(client, c.method, c.path); });
        EXPECT_EQ(e.status(), c.status) << e.debug();
        EXPECT_EQ(e.hint(), c.hint);
        // The report itself is as before: the hint is no level of it.
        EXPECT_EQ(e.chain(),
                  std::vector<std::string>{fmt::format("HTTP {} from {}{}: no", c.status, tracker.url(), c.path)});
    }
}

// Only a server that could not be reached at all gets the hint that it may
// not be running: one that took the request and then dropped it or let the
// time-out pass was running.
TEST(ClientHint, OnlyAServerNeverReachedIsHintedAsNotRunning) {
    int port = 0;
    {
        const FakeTracker gone;
        port = gone.port();
    }
    const Client nowhere(fmt::format("http://127.0.0.1:{}", port), kToken, hinting_options());
    for (const char* method : {"GET", "POST", "DELETE"}) {
        SCOPED_TRACE(method);
        const auto e = client_error_of([&] { make_request(nowhere, method, "/api/issues/X-1"); });
        EXPECT_TRUE(e.is_transport()) << e.debug();
        EXPECT_EQ(e.hint(), "unreachable");
    }

    FakeTracker tracker;
    tracker.always("GET", "/api/dropped", Reply::drop());
    tracker.always("POST", "/api/slow", Reply::json("{}").after(2s));
    ClientOptions short_wait = hinting_options();
    short_wait.timeout = 200ms;
    const Client client(tracker.url(), kToken, short_wait);
    for (const auto& [method, path] : {std::pair{"GET", "/api/dropped"}, std::pair{"POST", "/api/slow"}}) {
        SCOPED_TRACE(path);
        const auto e = client_error_of([&] { make_request(client, method, path); });
        EXPECT_TRUE(e.is_transport()) << e.debug();
        EXPECT_EQ(e.hint(), "");
    }
}

// libcurl follows a read's redirect to another origin without the token. A
// failure answered there keeps its error and adds that it was answered
// elsewhere; it gets none of the hints, which speak of the tracker's own
// answers. A redirect within the tracker's origin changes nothing.
TEST(ClientHint, AReadFailedByAnotherOriginSaysSoAndBlamesNothingOfTheTracker) {
    FakeTracker tracker;
    FakeTracker other;
    tracker.always("GET", "/api/issues/X-1", Reply::redirect(other.url() + "/login"));
    tracker.always("GET", "/api/users/me", Reply::redirect(other.url() + "/login", 307));
    tracker.always("GET", "/api/issues/X-2", Reply::redirect("/api/nowhere"));
    tracker.always("GET", "/api/nowhere", Reply::text(404, "no"));
    tracker.always("GET", "/api/sso", Reply::redirect(other.url() + "/sign-in"));
    other.script("GET", "/login", {Reply::text(404, "no"), Reply::text(401, "no")});
    Reply sign_in = Reply::text(200, "<html></html>");
    sign_in.content_type = "text/html";
    other.always("GET", "/sign-in", sign_in);
    const Client client(tracker.url(), kToken, hinting_options());
    const std::string elsewhere = "the request was redirected to " + other.url() + ", which was not given the token";
    const std::string html =
        "the tracker answered with an HTML page, not the API: a sign-in page or a proxy in the way?";

    struct Case {
        std::string path;
        std::vector<std::string> chain;
        std::string hint;
    };
    const std::vector<Case> cases = {
        {"/api/issues/X-1", {"HTTP 404 from " + tracker.url() + "/api/issues/X-1: no", elsewhere}, ""},
        {"/api/users/me", {"HTTP 401 from " + tracker.url() + "/api/users/me: no", elsewhere}, ""},
        {"/api/sso", {"decode response from " + tracker.url() + "/api/sso: " + html, html, elsewhere}, ""},
        {"/api/issues/X-2", {"HTTP 404 from " + tracker.url() + "/api/issues/X-2: no"}, "issue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto e = client_error_of([&] { client.get_json_bytes(c.path); });
        EXPECT_EQ(e.chain(), c.chain) << e.debug();
        EXPECT_EQ(e.hint(), c.hint);
    }
}

// ---- attachment transfers ------------------------------------------------------

// Transfers go on while data flows, well past the time-out of a request, and
// stop when it stalls below the speed floor.
TEST(ClientRealTime, TransfersOutlastTheRequestTimeOutWhileDataFlows) {
    FakeTracker tracker;
    const std::string body(3 << 20, 'd');
    tracker.always("GET", "/api/files/1", Reply::json(body).after(700ms));
    tracker.always("POST", "/api/issues/A-1/attachments", Reply::json(R"([{"id":"1"}])").after(700ms));
    tracker.always("POST", "/api/stalled", Reply::json("[]").after(30s));
    ClientOptions options = quick_client_options();
    options.timeout = 300ms;
    // A pause of a few times the time-out is well within the speed floor's
    // window, even on a busy machine.
    options.transfer = {2, 1024, 4, 60};
    Client client(tracker.url(), kToken, options);

    // A plain request of the same answer runs out of time.
    EXPECT_TRUE(client_error_of([&] { client.get_json_bytes("/api/files/1"); }).is_transport());

    std::string got;
    std::size_t pieces = 0;
    const auto size = client.get_bytes_to("/api/files/1", [&](std::string_view piece) {
        got.append(piece);
        ++pieces;
    });
    EXPECT_EQ(size, body.size());
    EXPECT_EQ(got, body);
    EXPECT_GT(pieces, 1u) << "given as it arrives, not whole at the end";

    const FileForm form("a.bin", body);
    EXPECT_EQ(api::post_multipart_json<Doc>(client, "/api/issues/A-1/attachments", form.form)[0]["id"], "1");

    // (libcurl judges the speed over the last few seconds: a small body, so
    // that the stall shows at once.)
    const FileForm small("s.bin", "s");
    const auto start = Clock::now();
    const auto stalled = client_error_of([&] { client.post_multipart_bytes("/api/stalled", small.form); });
    EXPECT_TRUE(stalled.is_transport()) << stalled.debug();
    EXPECT_LT(millis_since(start), 25000) << "stopped before the answer would have come";
}

TEST(Client, ADownloadReachesItsSinkOnlyFromTheAnswerThatCounts) {
    FakeTracker tracker;
    tracker.script("GET", "/api/f", {Reply::text(503, "busy"), Reply::json("the file")});
    tracker.always("GET", "/api/endless", Reply::endless(std::string(256, 'x')));
    tracker.always("GET", "/api/missing", Reply::text(404, "no such file"));
    ClientOptions options = quick_client_options();
    options.max_download_bytes = 2000;
    Client client(tracker.url(), kToken, options);
    std::string got;
    const auto collect = [&](std::string_view piece) { got.append(piece); };

    EXPECT_EQ(client.get_bytes_to("/api/f", collect), 8u);
    EXPECT_EQ(got, "the file");

    got.clear();
    EXPECT_EQ(client_error_of([&] { client.get_bytes_to("/api/missing", collect); }).message(),
              "HTTP 404 from " + tracker.url() + "/api/missing: no such file");
    EXPECT_EQ(got, "");

    // The cap counts what went to the sink.
    EXPECT_EQ(client_error_of([&] { client.get_bytes_to("/api/endless", collect); }).message(),
              "transport error to " + tracker.url() +
                  "/api/endless: the answer is larger than the limit of 2000 bytes");
    EXPECT_LE(got.size(), 2000u);

    // What the sink throws stops the transfer and comes out as it is, untried again.
    tracker.clear_requests();
    const auto e = vorn::testing::error_of(
        [&] { client.get_bytes_to("/api/endless", [](std::string_view) { throw vorn::Error("disk full"); }); },
        vorn::Error(""));
    EXPECT_EQ(e.message(), "disk full");
    EXPECT_EQ(tracker.request_count(), 1u);
}

// ---- connection reuse --------------------------------------------------------

TEST(Client, AllRequestsOfOneClientShareOneConnection) {
    FakeTracker tracker;
    tracker.script("GET", "/api/flaky", {Reply::text(502, "")});
    tracker.always("GET", "/api/flaky", Reply::json("{}"));
    tracker.always("GET", "/api/r", Reply::json(R"({"a":1})"));
    tracker.always("GET", "/api/missing", Reply::text(404, "no"));
    tracker.always("POST", "/api/r", Reply::json(R"({"id":"2"})"));
    tracker.always("DELETE", "/api/r", Reply::json(""));
    Client client(tracker.url(), kToken, quick_client_options());
    for (int i = 0; i < 3; ++i)
        for (const auto& op : operations()) op.run(client, "/api/r");
    client_error_of([&] { downloaded(client, "/api/missing"); });
    downloaded(client, "/api/flaky");
    EXPECT_EQ(tracker.request_count(), 18u + 1u + 2u);
    EXPECT_EQ(tracker.connection_count(), 1u);
}

// ---- error values ------------------------------------------------------------

TEST(ClientError, TextsChainsAndDebugForms) {
    struct Case {
        vorn::tracker::ClientError::Variant detail;
        std::vector<std::string> chain;
        std::string debug;
    };
    const std::vector<Case> cases = {
        {vorn::tracker::ClientError::Status{404, "http://t/api/x", "{\"error\":\"no\"}"},
         {"HTTP 404 from http://t/api/x: {\"error\":\"no\"}"},
         R"(Status { status: 404, url: "http://t/api/x", body: "{\"error\":\"no\"}" })"},
        {vorn::tracker::ClientError::Decode{"http://t/api/y", "missing member 'id'"},
         {"decode response from http://t/api/y: missing member 'id'", "missing member 'id'"},
         R"(Decode { url: "http://t/api/y", source: "missing member 'id'" })"},
        {vorn::tracker::ClientError::Transport{"http://t/{z}", "Couldn't connect\n"},
         {"transport error to http://t/{z}: Couldn't connect\n", "Couldn't connect\n"},
         R"(Transport { url: "http://t/{z}", source: "Couldn't connect\n" })"},
        {vorn::tracker::ClientError::Redirected{"http://t/api/me", "https://o:8443"},
         {"the answer to http://t/api/me came from another origin, https://o:8443, after a redirect"},
         R"(Redirected { url: "http://t/api/me", origin: "https://o:8443" })"},
    };
    for (const auto& c : cases) {
        const vorn::tracker::ClientError e(c.detail);
        EXPECT_EQ(e.chain(), c.chain);
        EXPECT_EQ(e.debug(), c.debug);
    }
}

// ---- the program's own time-out and pauses, in real time (labelled slow) -----

TEST(ClientRealTime, GetPausesTwoHundredThenEightHundredMilliseconds) {
    FakeTracker tracker;
    tracker.script("GET", "/api/issues", {Reply::text(503, "first"), Reply::text(503, "second"), Reply::json("{}")});
    Client client(tracker.url(), kToken);
    LogCapture log;
    downloaded(client, "/api/issues");
    ASSERT_EQ(log.events.size(), 2u);
    // Each retry is noted after its pause: the first span holds one request
    // and the short pause, the second one request and the long pause.
    const long long first = log.events[0].at_ms, second = log.events[1].at_ms - log.events[0].at_ms;
    EXPECT_GE(first, 200);
    EXPECT_GE(second, 800);
    EXPECT_LT(first, second) << "the shorter pause comes first";
}

TEST(ClientRealTime, RequestTimesOutAfterTenSeconds) {
    FakeTracker tracker;
    tracker.always("POST", "/api/slow", Reply::json("{}").after(12s));
    Client client(tracker.url(), kToken);
    const auto start = Clock::now();
    const auto e = client_error_of([&] { client.post_ignore_text("/api/slow", "{}"); });
    const auto elapsed = millis_since(start);
    // The answer at 12 s would have been no error: the wait ended before.
    EXPECT_TRUE(e.is_transport()) << e.debug();
    EXPECT_GE(elapsed, 9900);
}

}  // namespace
