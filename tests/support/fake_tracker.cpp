/*
 * Implements the fake tracker by replacing httplib's per-connection loop, so that each request's
 * raw bytes are kept and each answer can be sent, swallowed or swapped for hand-built bytes. A
 * request goes from Server's connection loop through httplib's parser into Impl::handle. That
 * method records the request, picks a reply from faults first and then routes, and writes it as an
 * ordinary, dropped, truncated or endless response. The loop and the handler reach the
 * connection's ConnStream through the thread-local t_stream. Routes, faults, recorded requests,
 * strict failures and the stopping flag share one mutex in Impl, and handlers run outside it.
 */
#include "fake_tracker.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fmt/core.h>

namespace vorn::testing {
namespace {

// Lowercases byte by byte through unsigned char, so only ASCII letters fold; used for header
// names.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Always yields at least one piece: "" gives one empty piece, "/a/b" gives "", "a", "b", and a
// trailing separator adds a trailing empty piece.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        out.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return out;
}

// Matches a raw path against a route pattern; fills `params` on success.
bool match_pattern(std::string_view pattern, std::string_view path, std::map<std::string, std::string>* params) {
    // Both sides split on '/' so segment counts must agree: "/issues/{id}" matches "/issues/7" but
    // not "/issues/7/comments" or "/issues/7/", whose trailing slash adds a segment.
    const auto want = split(pattern, '/');
    const auto got = split(path, '/');
    if (want.size() != got.size()) return false;
    // Collected apart so `params` is written only on a full match, never half-filled by a failed
    // one.
    std::map<std::string, std::string> found;
    for (size_t i = 0; i < want.size(); ++i) {
        const auto w = want[i];
        if (w.size() >= 2 && w.front() == '{' && w.back() == '}') {
            if (got[i].empty()) return false;
            // The placeholder name is the text between the braces; its value is decoded, while
            // literal segments are compared still encoded. A repeated name keeps the later
            // segment.
            found[std::string(w.substr(1, w.size() - 2))] = percent_decode(got[i]);
        } else if (w != got[i]) {
            return false;
        }
    }
    if (params) *params = std::move(found);
    return true;
}

// Only spaces and tabs are stripped; used on header values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A connection's byte stream: buffered reads that remember the bytes the
// request parser consumed, and writes that a fault can swallow or replace.
class ConnStream : public httplib::Stream {
public:
    // Wraps an accepted socket it neither opens nor owns; the connection loop closes it.
    explicit ConnStream(int sock) : sock_(sock) {}

    // Buffered bytes count as readable without touching the socket; otherwise it polls for up to 5
    // seconds.
    bool is_readable() const override { return pos_ < len_ || wait(POLLIN, 5000); }
    bool is_writable() const override { return wait(POLLOUT, 5000); }

    // Refills the buffer only when it is empty, with one recv of up to 4096 bytes; a timeout gives
    // -1 and recv's 0 or error is passed on. Bytes are appended to consumed_ only as httplib takes
    // them, so a pipelined next request left in buf_ is not counted as this one's.
    ssize_t read(char* ptr, size_t size) override {
        if (pos_ == len_) {
            if (!wait(POLLIN, 5000)) return -1;
            ssize_t n = ::recv(sock_, buf_, sizeof buf_, 0);
            if (n <= 0) return n;
            pos_ = 0;
            len_ = static_cast<size_t>(n);
        }
        size_t n = std::min(size, len_ - pos_);
        std::copy(buf_ + pos_, buf_ + pos_ + n, ptr);
        consumed_.append(buf_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    // In Drop or Replace mode everything httplib writes is reported as sent but never reaches the
    // socket, so httplib's own response is hidden and finish_request decides what the client sees.
    ssize_t write(const char* ptr, size_t size) override {
        if (mode_ != Mode::Pass) return static_cast<ssize_t>(size);
        return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
    }

    // No real address is looked up; both ends report loopback and port 0.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return sock_; }

    // Waits for the next request on a kept-alive connection, giving up when
    // the server stops or the connection stays idle for `idle_ms`.
    bool wait_for_request(const std::atomic<socket_t>& server_sock, int idle_ms) const {
        // Leftover buffered bytes mean a pipelined request has already arrived.
        if (pos_ < len_) return true;
        // Polls in 50 ms slices so that a server stop, seen as INVALID_SOCKET, is noticed quickly;
        // with idle_ms 5000 that is at most 100 polls.
        for (int waited = 0; waited < idle_ms; waited += 50) {
            if (server_sock == INVALID_SOCKET) return false;
            if (wait(POLLIN, 50)) return true;
        }
        return false;
    }

    // Must run before each process_request so consumed_ holds only this request's bytes and a Drop
    // or Replace set by the previous one does not leak over.
    void begin_request() {
        consumed_.clear();
        mode_ = Mode::Pass;
        replacement_.clear();
    }
    const std::string& consumed() const { return consumed_; }

    void drop() { mode_ = Mode::Drop; }
    void replace(std::string raw) {
        mode_ = Mode::Replace;
        replacement_ = std::move(raw);
    }
    // Sends any replacement answer; true when the connection must close now.
    bool finish_request() {
        // Pass keeps the connection. Drop sends nothing and closes. Replace sends the prepared
        // bytes, ignoring a failed send, and closes.
        if (mode_ == Mode::Pass) return false;
        if (mode_ == Mode::Replace) send_all(replacement_.data(), replacement_.size());
        return true;
    }

private:
    enum class Mode { Pass, Drop, Replace };

    // A poll error counts the same as a timeout.
    bool wait(short events, int timeout_ms) const {
        pollfd p{sock_, events, 0};
        return ::poll(&p, 1, timeout_ms) > 0;
    }
    // Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error return instead of
    // SIGPIPE.
    bool send_all(const char* ptr, size_t size) {
        while (size > 0) {
            ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            ptr += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    int sock_;
    // Holds received bytes; pos_ to len_ is the part httplib has not read yet.
    char buf_[4096];
    size_t pos_ = 0, len_ = 0;
    std::string consumed_;
    Mode mode_ = Mode::Pass;
    std::string replacement_;
};

// Set by the connection loop for the connection its thread is serving, so handle() and record(),
// called from inside process_request on that thread, can reach it. Null otherwise, and record()
// then falls back to httplib's parsed request.
thread_local ConnStream* t_stream = nullptr;

// Set once, before any test runs.
FakeTracker::FailureReporter g_failure_reporter = nullptr;

// A scripted answer in a few words, for the strict mode's messages.
std::string describe(const Reply& reply) {
    std::string what;
    switch (reply.kind) {
        case Reply::Kind::Drop: what = "dropped connection"; break;
        case Reply::Kind::Truncate:
            // Gives the bytes actually sent, not the announced length.
            what = fmt::format("{} cut off after {} bytes", reply.status, reply.body.size());
            break;
        case Reply::Kind::Endless: what = fmt::format("{} with a body that never ends", reply.status); break;
        case Reply::Kind::Normal: {
            // Shows at most 60 body bytes, escaping quotes and backslashes and writing control
            // bytes as \xNN, with "..." when cut; a 503 "busy" reply delayed 200 ms reads `503
            // "busy" after 200 ms`.
            constexpr std::size_t kShown = 60;
            std::string body;
            for (char c : std::string_view(reply.body).substr(0, kShown)) {
                if (c == '"' || c == '\\') body += '\\';
                if (static_cast<unsigned char>(c) < 0x20)
                    body += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
                else body += c;
            }
            what = fmt::format("{} \"{}{}\"", reply.status, body, reply.body.size() > kShown ? "..." : "");
            break;
        }
    }
    if (reply.delay.count() > 0) what += fmt::format(" after {} ms", reply.delay.count());
    return what;
}

// httplib's server with our own connection loop, so that connections can be
// counted, requests recorded byte for byte and answers swallowed or replaced.
class Server : public httplib::Server {
public:
    // Counts every socket handed to the connection loop, so a test can tell whether connections
    // were reused.
    std::atomic<size_t> connections{0};

private:
    bool process_and_close_socket(socket_t sock) override {
        ++connections;
        int one = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ConnStream strm(sock);
        t_stream = &strm;
        // process_request is told when the last allowed request is due so it can ask for the
        // connection to close.
        size_t count = keep_alive_max_count_;
        bool ret = false;
        // With the 5 second keep-alive set in the constructor this is 5000.
        const int idle_ms = static_cast<int>(keep_alive_timeout_sec_ * 1000);
        while (count > 0 && strm.wait_for_request(svr_sock_, idle_ms)) {
            bool connection_closed = false;
            strm.begin_request();
            ret = process_request(strm, count == 1, connection_closed, nullptr);
            // Leaves the loop when a fault closes the connection, processing fails or httplib
            // decided to close.
            if (strm.finish_request() || !ret || connection_closed) break;
            --count;
        }
        // Cleared before `strm` goes out of scope so no handler can reach a dead stream.
        t_stream = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ret;
    }
};

// Used only for hand-built truncated responses; an unlisted status gets "Status", and clients go
// by the code.
const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

}  // namespace

// ---- Request ---------------------------------------------------------------

std::optional<std::string> Request::header(std::string_view name) const {
    // Linear scan in arrival order, so the first of repeated headers wins.
    for (const auto& [n, v] : headers)
        if (iequals(n, name)) return v;
    return std::nullopt;
}

std::vector<std::string> Request::header_names() const {
    std::vector<std::string> out;
    for (const auto& h : headers) out.push_back(h.first);
    return out;
}

// Splits on '&' and then at the first '='; "a=1&b" gives (a,1),(b,""), and an empty part such as
// in "a&&b" gives ("","").
std::vector<std::pair<std::string, std::string>> Request::query_params() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (query.empty()) return out;
    for (auto part : split(query, '&')) {
        auto eq = part.find('=');
        if (eq == std::string_view::npos) out.emplace_back(percent_decode(part), "");
        else out.emplace_back(percent_decode(part.substr(0, eq)), percent_decode(part.substr(eq + 1)));
    }
    return out;
}

// Reparses the whole query on each call.
std::optional<std::string> Request::query_param(std::string_view name) const {
    for (auto& [n, v] : query_params())
        if (n == name) return v;
    return std::nullopt;
}

// Examples: "a%2Fb" gives "a/b", while "%4" and "%zz" stay unchanged. A decoded byte can be
// anything, NUL included.
std::string percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---- Reply -----------------------------------------------------------------

Reply Reply::json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::text(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = "text/plain; charset=utf-8";
    return r;
}

Reply Reply::redirect(std::string location, int status) {
    Reply r;
    r.status = status;
    // An empty content type makes handle() set the body directly, so no Content-Type header is
    // sent.
    r.content_type.clear();
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

Reply Reply::drop() {
    Reply r;
    r.kind = Kind::Drop;
    return r;
}

// The announced Content-Length is body.size() + missing.
Reply Reply::truncated(std::string body, std::size_t missing, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.kind = Kind::Truncate;
    r.missing = missing;
    return r;
}

Reply Reply::endless(std::string piece, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(piece);
    r.kind = Kind::Endless;
    return r;
}

// Rvalue-qualified so it chains on a temporary, as in Reply::json(b).after(200ms).
Reply Reply::after(std::chrono::milliseconds d) && {
    delay = d;
    return std::move(*this);
}

Reply Reply::with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

// ---- FakeTracker -----------------------------------------------------------

struct FakeTracker::Impl {
    struct Route {
        std::string method, pattern;
        Handler handler;
    };
    // Replies are used front to back; a sticky fault, made by always(), never pops its one reply
    // and is never reported unused.
    struct Fault {
        std::string method, pattern;
        std::deque<Reply> replies;
        bool sticky = false;
    };

    Server server;
    std::thread thread;
    int port = 0;
    Strictness strictness = Strictness::Strict;

    // Guards routes, faults, requests, failures and stopping, and is the lock stop_cv waits with.
    // Mutable so const readers can lock it.
    mutable std::mutex mutex;
    std::condition_variable stop_cv;
    bool stopping = false;
    std::vector<Route> routes;
    std::vector<Fault> faults;
    std::vector<Request> requests;
    // Strict mode's findings not yet reported or taken.
    std::vector<std::string> failures;

    // Moves the scripted answers no request used into `failures` (strict
    // mode only) and drops them. Called with `mutex` held.
    void drop_unused_scripts() {
        // Sticky faults are skipped and keep answering; emptied script faults stay in the list,
        // and answer() skips them.
        for (auto& f : faults) {
            if (f.sticky) continue;
            if (strictness == Strictness::Strict)
                for (const auto& r : f.replies)
                    failures.push_back(
                        fmt::format("unused scripted answer for {} {}: {}", f.method, f.pattern, describe(r)));
            f.replies.clear();
        }
    }

    Request record(const httplib::Request& hreq) {
        Request r;
        // The bytes httplib consumed for this request, or an empty string when no stream is set.
        const std::string& raw = t_stream ? t_stream->consumed() : std::string();
        // The head is everything before the blank line, or all of raw when there is none.
        const size_t head_end = raw.find("\r\n\r\n");
        const std::string_view head = std::string_view(raw).substr(0, head_end == std::string::npos ? raw.size()
                                                                                                    : head_end);
        auto lines = split(head, '\n');
        for (size_t i = 0; i < lines.size(); ++i) {
            auto line = lines[i];
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // The target is the request line's second word, exactly as sent.
            if (i == 0) {
                auto parts = split(line, ' ');
                if (parts.size() >= 2) r.target = std::string(parts[1]);
                continue;
            }
            auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            // Split at the first colon, so values may contain colons; lines without one are
            // skipped.
            r.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
        }
        r.method = hreq.method;
        // Falls back to httplib's target when the raw bytes gave none.
        if (r.target.empty()) r.target = hreq.target;
        auto q = r.target.find('?');
        r.path = r.target.substr(0, q);
        if (q != std::string::npos) r.query = r.target.substr(q + 1);
        // Any Transfer-Encoding header makes the raw bytes hold chunk framing, so httplib's
        // decoded body is used then, and also when no blank line was seen.
        const bool chunked = r.header("Transfer-Encoding").has_value();
        if (!chunked && head_end != std::string::npos) r.body = raw.substr(head_end + 4);
        else r.body = hreq.body;
        return r;
    }

    // Picks the reply: a matching fault first, then the first matching route.
    Reply answer(const Request& req) {
        Handler handler;
        // A copy so that params are filled only for the handler; the request stored in `requests`
        // keeps them empty.
        Request for_handler = req;
        {
            std::lock_guard lock(mutex);
            // Faults are tried in registration order; a matching one with replies left wins and is
            // never reported as unrouted.
            for (auto& f : faults) {
                if (f.method != req.method || f.replies.empty() || !match_pattern(f.pattern, req.path, nullptr))
                    continue;
                // Copied before the pop removes it.
                Reply r = f.replies.front();
                if (!f.sticky) f.replies.pop_front();
                return r;
            }
            for (auto& route : routes) {
                if (route.method == req.method && match_pattern(route.pattern, req.path, &for_handler.params)) {
                    handler = route.handler;
                    break;
                }
            }
            if (!handler && strictness == Strictness::Strict)
                failures.push_back(fmt::format("unrouted request: {} {}", req.method, req.target));
        }
        // An unrouted request gets a JSON 404 naming the raw path.
        if (!handler) return Reply::json(fmt::format(R"({{"error":"no route for {} {}"}})", req.method, req.path), 404);
        // Runs without the lock, so a handler may call tracker methods such as requests() without
        // deadlocking.
        try {
            return handler(for_handler);
        } catch (const std::exception& e) {
            return Reply::text(500, std::string("fake tracker handler failed: ") + e.what());
        }
    }

    void handle(const httplib::Request& hreq, httplib::Response& res) {
        Request req = record(hreq);
        {
            std::lock_guard lock(mutex);
            // Stored before answering, so dropped and truncated requests still appear in
            // requests().
            requests.push_back(req);
        }
        Reply reply = answer(req);
        // The wait ends early once the destructor sets stopping, so a long delay cannot stall
        // shutdown.
        if (reply.delay.count() > 0) {
            std::unique_lock lock(mutex);
            stop_cv.wait_for(lock, reply.delay, [&] { return stopping; });
        }
        switch (reply.kind) {
            case Reply::Kind::Drop:
                // The response built below is still written by httplib but swallowed, and the
                // connection closes unanswered.
                if (t_stream) t_stream->drop();
                break;
            case Reply::Kind::Truncate: {
                // Built by hand because httplib would send the true length. For body "abc" with
                // missing 5 it announces 8 bytes, sends 3 and closes.
                std::string raw = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason_phrase(reply.status));
                if (!reply.content_type.empty()) raw += fmt::format("Content-Type: {}\r\n", reply.content_type);
                for (const auto& [n, v] : reply.headers) raw += fmt::format("{}: {}\r\n", n, v);
                raw += fmt::format("Content-Length: {}\r\n\r\n", reply.body.size() + reply.missing);
                raw += reply.body;
                if (t_stream) t_stream->replace(std::move(raw));
                break;
            }
            case Reply::Kind::Normal: break;
            // httplib calls the provider again and again; each call writes one piece, and it stops
            // once stopping is set or a write fails.
            case Reply::Kind::Endless: {
                res.status = reply.status;
                for (const auto& [n, v] : reply.headers) res.set_header(n, v);
                res.set_chunked_content_provider(reply.content_type,
                                                 [this, piece = reply.body](std::size_t, httplib::DataSink& sink) {
                                                     {
                                                         std::lock_guard lock(mutex);
                                                         if (stopping) return false;
                                                     }
                                                     return sink.write(piece.data(), piece.size());
                                                 });
                // Returning here keeps set_content below from replacing the provider.
                return;
            }
        }
        res.status = reply.status;
        for (const auto& [n, v] : reply.headers) res.set_header(n, v);
        // An empty content type, as a redirect has, sets the body raw with no Content-Type.
        if (reply.content_type.empty()) res.body = reply.body;
        else res.set_content(reply.body, reply.content_type);
    }
};

FakeTracker::FakeTracker(int port, Strictness strictness) : impl_(std::make_unique<Impl>()) {
    impl_->strictness = strictness;
    auto& srv = impl_->server;
    // 32 worker threads serve connections; each open connection's loop runs on one of them.
    srv.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Practically unlimited reuse, so connection_count() reflects only the client's own
    // reconnects.
    srv.set_keep_alive_max_count(1000000);
    srv.set_keep_alive_timeout(5);
    srv.set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    // [\s\S]* matches any path, newlines included, so all routing happens in Impl.
    const std::string any = "[\\s\\S]*";
    srv.Get(any, handler);
    srv.Post(any, handler);
    srv.Put(any, handler);
    srv.Patch(any, handler);
    srv.Delete(any, handler);
    srv.Options(any, handler);

    if (port == 0) {
        // A non-positive result means no port could be bound.
        impl_->port = srv.bind_to_any_port("127.0.0.1");
        if (impl_->port <= 0) throw std::runtime_error("fake tracker: cannot bind a port on 127.0.0.1");
    } else {
        if (!srv.bind_to_port("127.0.0.1", port))
            throw std::runtime_error(fmt::format("fake tracker: cannot bind 127.0.0.1:{}", port));
        impl_->port = port;
    }
    // Takes `srv` by reference; it lives in the heap-allocated Impl, whose address does not change
    // while the tracker lives.
    impl_->thread = std::thread([&srv] { srv.listen_after_bind(); });
    // stop() only works once the accept loop runs.
    while (!srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Order matters: setting stopping and notifying ends delays and endless streams, stop() ends the
// accept loop, and the join makes sure no handler still runs before the failures are collected.
FakeTracker::~FakeTracker() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stop_cv.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();

    const auto failures = take_strict_failures();
    for (const auto& failure : failures) {
        const std::string text = "fake tracker " + url() + ": " + failure;
        if (g_failure_reporter) g_failure_reporter(text);
        else std::fprintf(stderr, "%s\n", text.c_str());
    }
    // Aborts only when there were failures and no reporter took them.
    if (!failures.empty() && !g_failure_reporter) std::abort();
}

std::vector<std::string> FakeTracker::take_strict_failures() {
    std::lock_guard lock(impl_->mutex);
    // Unused scripted answers are turned into failures first, so they are taken too.
    impl_->drop_unused_scripts();
    return std::exchange(impl_->failures, {});
}

void FakeTracker::set_failure_reporter(FailureReporter reporter) { g_failure_reporter = reporter; }

int FakeTracker::port() const { return impl_->port; }

std::string FakeTracker::url() const { return fmt::format("http://127.0.0.1:{}", impl_->port); }

// Appended, and answer() stops at the first match, so earlier routes win.
void FakeTracker::on(std::string method, std::string pattern, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.push_back({std::move(method), std::move(pattern), std::move(handler)});
}

void FakeTracker::script(std::string method, std::string pattern, std::vector<Reply> replies) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back(
        {std::move(method), std::move(pattern), std::deque<Reply>(replies.begin(), replies.end()), false});
}

void FakeTracker::always(std::string method, std::string pattern, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back({std::move(method), std::move(pattern), std::deque<Reply>{std::move(reply)}, true});
}

// Unused scripted answers are reported before removal; sticky faults are removed without a report.
void FakeTracker::clear_faults() {
    std::lock_guard lock(impl_->mutex);
    impl_->drop_unused_scripts();
    impl_->faults.clear();
}

std::vector<Request> FakeTracker::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy taken under the lock, so the caller may read it while requests keep arriving.
    return impl_->requests;
}

std::size_t FakeTracker::request_count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

void FakeTracker::clear_requests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

// An atomic read that needs no lock.
std::size_t FakeTracker::connection_count() const { return impl_->server.connections; }

std::vector<std::string> sent(const FakeTracker& tracker, std::string_view path_prefix) {
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        if (r.path.rfind(path_prefix, 0) == 0) out.push_back(r.method + " " + r.target);
    return out;
}

std::vector<std::string> sent_with_bodies(const FakeTracker& tracker) {
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
}

std::string standalone_usage_line() {
    return "usage: fake-tracker [--port N] [--issues N] [--token T] [--whole-lists]\n";
}

std::string standalone_help() {
    return "fake-tracker: an in-memory issue tracker for trying vorn out (test data only)\n\n" +
           standalone_usage_line() +
           "\n"
           "Listens on 127.0.0.1, prints the port as the first line and serves until stopped\n"
           "(Ctrl-C).\n\n"
           "  --port N       the port to listen on (0, the default: a free one)\n"
           "  --issues N     serve N generated open issues instead of the small sample set\n"
           "  --token T      answer 401 to requests without \"Authorization: Bearer T\"\n"
           "  --whole-lists  answer a collection request without $top with every entry,\n"
           "                 not with the first 42\n"
           "  -h, --help     print this help\n\n"
           "Point vorn at it (--instance names it: an IP address gives no name):\n"
           "  vorn auth login --base-url http://127.0.0.1:PORT --instance demo\n"
           "(with --token T, type T at the token prompt; without it any token is taken)\n";
}

}  // namespace vorn::testing
