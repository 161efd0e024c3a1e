#pragma once
// A fake tracker server for tests: an HTTP/1.1 server on 127.0.0.1 that runs in
// a background thread, records every request exactly as it arrived, counts the
// TCP connections it accepted, answers from registered routes and can be told
// to misbehave (scripted answers, delays, dropped connections, truncated
// bodies, redirects elsewhere).
//
// Routes are generic: a handler receives the recorded request and returns a
// Reply. The in-memory tracker data (issues, projects, boards, ...) is built on
// top of `on()` in files of its own.
//
// In tests the fake tracker is strict: a request that no route or fault
// answers, and a scripted answer that no request used, fail the test that
// owns the tracker (reported when the tracker goes, naming the request or the
// answer). The standalone program for the demo and the benchmarks is lenient.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct Request {
    std::string method;
    std::string target;  // request target exactly as sent: raw path and query
    std::string path;    // raw path (before "?"), still percent-encoded
    std::string query;   // raw query (after "?"), empty when there is none
    HeaderList headers;  // in the order received, names as sent
    std::string body;    // the body bytes as sent (multipart bodies included)
    // Values of the route's {name} placeholders, percent-decoded. Set only
    // while a route handler runs.
    std::map<std::string, std::string> params;

    // The first header of that name (names compare ignoring case).
    std::optional<std::string> header(std::string_view name) const;
    // Header names in order of arrival.
    std::vector<std::string> header_names() const;
    // Query parameters in order, names and values percent-decoded.
    std::vector<std::pair<std::string, std::string>> query_params() const;
    // The first query parameter of that name, percent-decoded.
    std::optional<std::string> query_param(std::string_view name) const;
};

// What the server does with one request.
struct Reply {
    enum class Kind {
        Normal,    // an ordinary response
        Drop,      // read the request, then close the connection without answering
        Truncate,  // announce `body.size() + missing` bytes, send `body`, then close
        Endless,   // send `body` again and again, chunked, until the client goes
    };
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    HeaderList headers;                  // extra response headers
    std::chrono::milliseconds delay{0};  // wait this long before answering
    Kind kind = Kind::Normal;
    std::size_t missing = 0;  // Truncate only

    static Reply json(std::string body, int status = 200);
    static Reply text(int status, std::string body);
    static Reply redirect(std::string location, int status = 302);
    static Reply drop();
    static Reply truncated(std::string body, std::size_t missing, int status = 200);
    // An answer whose body never ends: `piece` repeated.
    static Reply endless(std::string piece, int status = 200);
    // Builder-style tweaks.
    Reply after(std::chrono::milliseconds d) &&;
    Reply with_header(std::string name, std::string value) &&;
};

using Handler = std::function<Reply(const Request&)>;

enum class Strictness {
    // An unrouted request, or a scripted answer left unused, is a failure.
    Strict,
    // An unrouted request gets 404; unused answers are dropped unremarked.
    Lenient,
};

class FakeTracker {
public:
    // Listens on 127.0.0.1:`port`; 0 picks a free port.
    explicit FakeTracker(int port = 0, Strictness strictness = Strictness::Strict);
    ~FakeTracker();
    FakeTracker(const FakeTracker&) = delete;
    FakeTracker& operator=(const FakeTracker&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>", without a trailing "/".
    std::string url() const;

    // Registers a route. `pattern` is a raw path (no query) in which a segment
    // written "{name}" matches any one non-empty segment; the decoded segment
    // reaches the handler in `params["name"]`. Earlier routes win. Requests
    // matching no route get 404 (and, when strict, fail the test).
    void on(std::string method, std::string pattern, Handler handler);

    // Faults, checked before the routes. `script` answers the next matching
    // requests with `replies`, one each, in order; once they are used up the
    // routes answer again. `always` answers every matching request with `reply`
    // until clear_faults(). Patterns as for `on`. When strict, a scripted
    // answer still unused when the tracker goes or clear_faults() drops it
    // fails the test; an `always` answer may go unused.
    void script(std::string method, std::string pattern, std::vector<Reply> replies);
    void always(std::string method, std::string pattern, Reply reply);
    void clear_faults();

    // What strict mode holds against the test so far, one line each:
    // "unrouted request: GET /api/x?y" and "unused scripted answer for GET
    // /api/x: 503 \"busy\"". Taking them forgets them and drops the unused
    // scripted answers, for a test that provokes them on purpose.
    std::vector<std::string> take_strict_failures();

    // Where a strict tracker reports each failure when it goes. The test
    // programs report through GoogleTest; without a reporter the failures
    // are written to standard error and the program aborts.
    using FailureReporter = void (*)(const std::string& failure);
    static void set_failure_reporter(FailureReporter reporter);

    // Everything received so far, in order of arrival.
    std::vector<Request> requests() const;
    std::size_t request_count() const;
    void clear_requests();
    // TCP connections accepted so far.
    std::size_t connection_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Each request `tracker` received, as "METHOD target", only those whose raw
// path starts with `path_prefix`.
std::vector<std::string> sent(const FakeTracker& tracker, std::string_view path_prefix = "");
// Each request `tracker` received, as "METHOD target" followed by " " and the
// body when it has one.
std::vector<std::string> sent_with_bodies(const FakeTracker& tracker);

// Percent-decodes `text` (no "+" handling); malformed escapes stay as they are.
std::string percent_decode(std::string_view text);

// The standalone program's usage line and its --help text, here so that a
// test can follow the help's login line without running the program.
std::string standalone_usage_line();
std::string standalone_help();

}  // namespace vorn::testing
