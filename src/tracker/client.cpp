#include "tracker/client.hpp"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "util/curl_util.hpp"
#include "util/interrupt.hpp"
#include "util/log.hpp"
#include "util/secret.hpp"
#include "util/terminal.hpp"
#include "util/text.hpp"

namespace vorn::tracker {

// ---- ClientError -------------------------------------------------------------

namespace {

std::vector<std::string> chain_of(const ClientError::Variant& detail) {
    return std::visit(
        [](const auto& d) -> std::vector<std::string> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, ClientError::Status>) {
                return {fmt::format("HTTP {} from {}: {}", d.status, d.url, d.body)};
            } else if constexpr (std::is_same_v<D, ClientError::Decode>) {
                return {fmt::format("decode response from {}: {}", d.url, d.source), d.source};
            } else if constexpr (std::is_same_v<D, ClientError::Redirected>) {
                return {
                    fmt::format("the answer to {} came from another origin, {}, after a redirect", d.url, d.origin)};
            } else {
                std::vector<std::string> chain{fmt::format("transport error to {}: {}", d.url, d.source), d.source};
                // Sending it again could make the change twice.
                if (d.unanswered_write)
                    chain.emplace_back("the tracker may have made the change; check before running it again");
                return chain;
            }
        },
        detail);
}

}  // namespace

ClientError::ClientError(Variant detail) : detail_(std::move(detail)) { chain_ = chain_of(detail_); }

const std::string& ClientError::url() const noexcept {
    return std::visit([](const auto& d) -> const std::string& { return d.url; }, detail_);
}

void ClientError::set_answered_elsewhere(std::string_view origin) {
    chain_.push_back(fmt::format("the request was redirected to {}, which was not given the token", origin));
}

std::optional<std::uint16_t> ClientError::status() const noexcept {
    if (const auto* s = std::get_if<Status>(&detail_)) return s->status;
    return std::nullopt;
}

std::string ClientError::debug() const {
    return std::visit(
        [](const auto& d) -> std::string {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, Status>) {
                return fmt::format("Status {{ status: {}, url: {}, body: {} }}", d.status, detail::debug_quoted(d.url),
                                   detail::debug_quoted(d.body));
            } else if constexpr (std::is_same_v<D, Decode>) {
                return fmt::format("Decode {{ url: {}, source: {} }}", detail::debug_quoted(d.url),
                                   detail::debug_quoted(d.source));
            } else if constexpr (std::is_same_v<D, Redirected>) {
                return fmt::format("Redirected {{ url: {}, origin: {} }}", detail::debug_quoted(d.url),
                                   detail::debug_quoted(d.origin));
            } else {
                return fmt::format("Transport {{ url: {}, source: {} }}", detail::debug_quoted(d.url),
                                   detail::debug_quoted(d.source));
            }
        },
        detail_);
}

namespace detail {

// A quoted text for the debug forms, with quotes, backslashes and control
// characters escaped.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                else out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace detail

// ---- Client ------------------------------------------------------------------

namespace {

// What one request produced.
struct Outcome {
    bool answered = false;                   // a final (not followed) response head arrived
    long status = 0;                         // its status, when answered
    bool body_read = false;                  // the whole body arrived
    std::string body;                        // the body, unless it went to a sink
    std::uint64_t streamed = 0;              // bytes given to the sink
    std::string error;                       // the HTTP client's message when something failed
    bool too_large = false;                  // the answer passed the size limit
    bool html = false;                       // the final answer's content type is text/html
    std::optional<std::string> redirect_to;  // where a write's answer sends it on to
    std::string answered_from;               // the address of the final answer, after the redirects libcurl followed
    bool unreachable = false;                // no connection to the server could be made
    std::exception_ptr sink_failed;          // what the sink threw
    bool sent_unanswered = false;            // a write went out whole, and the transfer failed without an answer
                                             // that says anything (a refused redirect does)
};

// The limit in the words of an error message.
std::string limit_text(std::size_t bytes) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    if (bytes >= MiB && bytes % MiB == 0) return fmt::format("{} MiB", bytes / MiB);
    return fmt::format("{} bytes", bytes);
}

// Where a write answered with a redirect goes on to, if anywhere. A POST
// answered 301, 302 or 303 would go on as a GET, and a DELETE (kept by any
// redirect) would delete another resource than the one named. A POST answered
// 307 or 308 goes on unchanged, body and all, as those statuses ask, but only
// on its own origin: elsewhere the text would reach a server that was never
// named (without the token), and that server's answer would decide whether
// the change was made. A location that names no address (empty, or a
// fragment alone) is refused like any other. The address returned is the one
// that was checked.
std::optional<std::string> write_redirect_target(std::string_view method, long status, std::string_view url,
                                                 std::string_view location) {
    if (method != "POST" || (status != 307 && status != 308)) return std::nullopt;
    if (!curl_util::same_origin(url, location)) return std::nullopt;
    return curl_util::redirect_target(url, location);
}

// Tracks the response heads of one request (several when redirects are followed).
struct HeadState {
    const char* method = "GET";
    const std::string* url = nullptr;  // the address the request was sent to
    long status = 0;
    bool has_location = false;
    std::string location;
    std::string content_type;
    bool complete = false;
    int heads = 0;             // non-1xx heads received
    int requests_started = 0;  // requests put on a connection
    bool resend_refused = false;
    bool redirect_refused = false;
    std::string redirect_to;  // where a write goes on to, when its answer may take it there
    // How much of a write's current request went out, as libcurl reports what
    // it wrote to the connection (on_debug): how much of the blank line that
    // ends the head (4 bytes: all of it), and how many body bytes.
    int head_end_sent = 0;
    std::uint64_t body_sent = 0;
    std::uint64_t body_size = 0;  // the body the request carries

    bool final_head() const { return complete && !(status >= 300 && status < 400 && has_location); }
    bool success() const { return status >= 200 && status <= 299; }
    bool sent_whole() const { return head_end_sent == 4 && body_sent == body_size; }
};

// Collects the body up to a limit; a body past it stops the transfer. With a
// sink, a 2xx body goes there instead.
struct BodySink {
    std::string* body;
    std::size_t max;
    const HeadState* head;
    const ByteSink* stream = nullptr;
    std::uint64_t* streamed = nullptr;
    std::exception_ptr* failed = nullptr;
    bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (sink->stream && sink->head->success()) {
        if (*sink->streamed + n > sink->max) {
            sink->too_large = true;
            return 0;
        }
        try {
            (*sink->stream)(std::string_view(data, n));
        } catch (...) {
            *sink->failed = std::current_exception();
            return 0;
        }
        *sink->streamed += n;
        return n;
    }
    if (sink->body->size() + n > sink->max) {
        sink->too_large = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* head = static_cast<HeadState*>(user);
    const size_t len = size * count;
    std::string_view line(data, len);
    const auto value_of = [&](std::size_t name_length) {
        return std::string(text::trim(line.substr(name_length), text::ascii_space));
    };
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        const auto space = line.find(' ');
        head->status = space == std::string_view::npos
                           ? 0
                           : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
        head->has_location = false;
        head->location.clear();
        head->redirect_to.clear();
        head->content_type.clear();
        head->complete = false;
        if (head->status >= 200) ++head->heads;
    } else if (line == "\r\n" || line == "\n") {
        head->complete = head->status >= 200;
        // libcurl follows no redirect of a write: the client sends it on
        // itself, or a redirect it must not follow ends the transfer here.
        if (head->complete && !head->final_head() && std::string_view(head->method) != "GET") {
            auto target = write_redirect_target(head->method, head->status, *head->url, head->location);
            if (!target) {
                head->redirect_refused = true;
                return 0;
            }
            head->redirect_to = std::move(*target);
        }
    } else if (text::starts_with_ascii_ci(line, "location:")) {
        // The first, as libcurl reads it: of an answer with several, the one
        // that is checked is the one that is used.
        if (!head->has_location) {
            head->has_location = true;
            head->location = value_of(9);
        }
    } else if (text::starts_with_ascii_ci(line, "content-type:")) {
        head->content_type = value_of(13);
    }
    return len;
}

// "text/html", "text/html; charset=utf-8" and the like, in any letter case.
bool is_html(std::string_view content_type) {
    const std::string_view media = text::trim(content_type.substr(0, content_type.find(';')), text::ascii_space);
    return text::iequals_ascii(media, "text/html");
}

// Called before every request that libcurl puts on a connection. libcurl
// silently sends a request again on a fresh connection when a reused one
// closes before answering; that would apply a write twice and stretch a GET
// attempt into several, so a second request without an answer to the first is
// refused. Redirects always follow an answer and pass.
int on_prerequest(void* user, char*, char*, int, int) {
    auto* head = static_cast<HeadState*>(user);
    if (head->requests_started > head->heads) {
        head->resend_refused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    ++head->requests_started;
    head->head_end_sent = 0;
    head->body_sent = 0;
    return CURL_PREREQFUNC_OK;
}

// libcurl tells a debug function each piece of a request it has written to
// the connection, head and body apart; nothing else says whether a write
// went out whole. Only the end of the head is looked at (the Authorization
// line is never kept): the head is whole once its closing blank line went out.
int on_debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* head = static_cast<HeadState*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        for (const char c : std::string_view(data, size)) {
            if (c == '\r') head->head_end_sent = head->head_end_sent == 2 ? 3 : 1;
            else if (c == '\n' && (head->head_end_sent == 1 || head->head_end_sent == 3)) ++head->head_end_sent;
            else head->head_end_sent = 0;
        }
    } else if (type == CURLINFO_DATA_OUT) {
        head->body_sent += size;
    }
    return 0;
}

std::string random_boundary() {
    std::array<unsigned char, 16> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        // Fall back to a clock-derived value; the boundary only needs to be
        // unlikely to turn up in the data.
        const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(t >> ((i % 8) * 8));
    }
    std::string out = "------------------------";
    for (unsigned char c : raw) out += fmt::format("{:02x}", c);
    return out;
}

}  // namespace

// A multipart body of one file part: the part's head, the file's bytes read
// as they are sent, and the closing boundary.
struct Client::Upload {
    std::string head;
    int fd = -1;
    std::uint64_t size = 0;
    std::string tail;

    std::uint64_t total() const { return head.size() + size + tail.size(); }
};

struct Client::Handle {
    curl_util::EasyHandle easy{curl_easy_init()};
    char error[CURL_ERROR_SIZE] = {};

    Handle() {
        if (!easy) curl_util::exit_without_handle();
    }

    struct Request {
        Method method = Method::Get;
        std::string_view accept;
        std::string_view body;  // a POST's body, unless it has an upload
        std::string_view content_type;
        const Upload* upload = nullptr;
        bool transfer = false;  // the transfer limits instead of the time-out
        std::size_t max_bytes = 0;
        const ByteSink* sink = nullptr;  // where a 2xx body goes, if not into the outcome
    };

    // Where the upload's reading stands; `offset` counts the whole body.
    struct UploadCursor {
        const Upload* upload;
        std::uint64_t offset = 0;
        std::string failure;
    };

    static size_t on_read(char* buffer, size_t size, size_t count, void* user) {
        auto* cursor = static_cast<UploadCursor*>(user);
        const Upload& up = *cursor->upload;
        const size_t room = size * count;
        size_t given = 0;
        while (given < room && cursor->offset < up.total()) {
            const std::uint64_t at = cursor->offset;
            size_t n = 0;
            if (at < up.head.size()) {
                n = std::min<std::uint64_t>(room - given, up.head.size() - at);
                std::memcpy(buffer + given, up.head.data() + at, n);
            } else if (at < up.head.size() + up.size) {
                const std::uint64_t in_file = at - up.head.size();
                const size_t want = std::min<std::uint64_t>(room - given, up.size - in_file);
                const ssize_t got = ::pread(up.fd, buffer + given, want, static_cast<off_t>(in_file));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    cursor->failure = got < 0 ? fmt::format("read the file to send: {}", std::strerror(errno))
                                              : "the file to send became shorter while it was sent";
                    return CURL_READFUNC_ABORT;
                }
                n = static_cast<size_t>(got);
            } else {
                const std::uint64_t in_tail = at - up.head.size() - up.size;
                n = std::min<std::uint64_t>(room - given, up.tail.size() - in_tail);
                std::memcpy(buffer + given, up.tail.data() + in_tail, n);
            }
            given += n;
            cursor->offset += n;
        }
        return given;
    }

    // libcurl asks to go back to the start when it must send the body again.
    static int on_seek(void* user, curl_off_t offset, int origin) {
        auto* cursor = static_cast<UploadCursor*>(user);
        if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > cursor->upload->total())
            return CURL_SEEKFUNC_CANTSEEK;
        cursor->offset = static_cast<std::uint64_t>(offset);
        return CURL_SEEKFUNC_OK;
    }

    // Sends one request and reads its answer. The options are set afresh each
    // time; the handle keeps its open connections across requests.
    Outcome perform(const std::string& url, const std::string& token, const Request& req,
                    const ClientOptions& options) {
        Outcome out;
        CURL* const curl = easy.get();
        curl_easy_reset(curl);
        error[0] = '\0';

        curl_util::HeaderList headers;
        bool headers_ok;
        {
            std::string auth = "Authorization: Bearer " + token;
            const WipeOnExit wipe_auth(auth);
            headers_ok = headers.add(auth) && headers.add(fmt::format("Accept: {}", req.accept)) &&
                         (req.content_type.empty() || headers.add(fmt::format("Content-Type: {}", req.content_type))) &&
                         headers.add("Expect:");
        }
        if (!headers_ok) {
            out.error = "out of memory building the request headers";
            return out;
        }

        HeadState head;
        head.method = req.method == Method::Get ? "GET" : req.method == Method::Post ? "POST" : "DELETE";
        head.url = &url;
        auto refused = curl_util::set_common_options(curl, true);
        // A write is sent on only to the address its redirect was checked for
        // (send_once), so libcurl follows none of its own.
        if (!refused && req.method != Method::Get)
            refused = curl_util::set_option(curl, CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 0L);
        if (refused) {
            out.error = std::move(*refused);
            return out;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        if (req.transfer) curl_util::set_transfer_limits(curl, options.transfer);
        else curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        BodySink sink{&out.body, req.max_bytes, &head, req.sink, &out.streamed, &out.sink_failed, false};
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_prerequest);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, &head);
        if (req.method != Method::Get) {
            // Whether a write went out whole decides what its failure says.
            head.body_size = req.upload ? req.upload->total() : req.body.size();
            // libcurl's own debug output would print the request head, token
            // and all: verbose goes on only with this function in its place.
            if (curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, on_debug) == CURLE_OK &&
                curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &head) == CURLE_OK)
                curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        }
        UploadCursor cursor{req.upload, 0, {}};
        switch (req.method) {
            case Method::Get: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
            case Method::Post:
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                if (req.upload) {
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.upload->total()));
                    curl_easy_setopt(curl, CURLOPT_READFUNCTION, on_read);
                    curl_easy_setopt(curl, CURLOPT_READDATA, &cursor);
                    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, on_seek);
                    curl_easy_setopt(curl, CURLOPT_SEEKDATA, &cursor);
                } else {
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req.body.data());
                }
                break;
            case Method::Delete: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        }

        const CURLcode rc = curl_easy_perform(curl);
        // The handle outlives this call; leave it pointing at nothing of ours
        // (closing a kept connection later would tell the debug function).
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, nullptr);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, nullptr);
        char* effective = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            out.answered_from = effective;
        // No request was put on a connection: the server was never reached.
        out.unreachable = head.requests_started == 0 && (rc == CURLE_COULDNT_RESOLVE_HOST ||
                                                         rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT);

        if (rc == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            out.answered = true;
            out.status = status;
            out.body_read = true;
            out.html = is_html(head.content_type);
            if (!head.redirect_to.empty()) out.redirect_to = std::move(head.redirect_to);
            return out;
        }
        if (sink.too_large) {
            out.too_large = true;
            out.error = fmt::format("the answer is larger than the limit of {}", limit_text(req.max_bytes));
        } else if (head.redirect_refused) {
            out.error = fmt::format(
                "the server answered the {} with {} and a redirect to {}; it is not sent on to "
                "another address, so the change was not made",
                head.method, head.status, head.location);
        } else if (head.resend_refused)
            out.error = "the connection closed before the server answered; the request is not sent again";
        else if (!cursor.failure.empty()) out.error = cursor.failure;
        else out.error = curl_util::failure_text(rc, error);
        // A refused redirect is an answer: the change was not made.
        out.sent_unanswered = req.method != Method::Get && head.sent_whole() && !head.redirect_refused;
        if (head.final_head()) {
            out.answered = true;
            out.status = head.status;
        }
        return out;
    }
};

std::string_view trim_base_url(std::string_view url) {
    while (url.ends_with('/')) url.remove_suffix(1);
    return url;
}

bool is_http_url(std::string_view url) {
    return text::starts_with_ascii_ci(url, "http://") || text::starts_with_ascii_ci(url, "https://");
}

Client::Client(std::string_view base_url, std::string_view token, ClientOptions options)
    : base_url_(trim_base_url(base_url)), token_(token), options_(options), handle_(std::make_unique<Handle>()) {}

Client::~Client() { wipe(token_); }

std::string Client::address(std::string_view path) const {
    std::string url = base_url_;
    url.append(path);
    return url;
}

namespace {

// Refusals before anything is sent: the token must never leave in clear text
// by a guessed scheme, and a control character in it would forge headers.
struct Refusal {
    std::string text;
    bool token = false;  // the token's fault, not the address's
};

std::optional<Refusal> refuse_reason(const std::string& url, const std::string& token) {
    if (!is_http_url(url)) return Refusal{"the address must begin with http:// or https://"};
    if (curl_util::has_control_character(token))
        return Refusal{"the API token contains a control character and cannot be sent", true};
    return std::nullopt;
}

// What a run interrupted while a write's answer is awaited says: the tracker
// may have applied the write, and a user who took the run for cancelled would
// make the change a second time. The request is named by its address after
// the base URL, without the query (it only asks for fields of the answer); an
// id in it, typed by the user or sent by the tracker, is shown on one line.
std::string interrupted_write_text(std::string_view method, std::string_view path) {
    return fmt::format(
        "interrupted while waiting for the tracker's answer to {} {}; the change may have been made: check before "
        "running it again\n",
        method, terminal::one_line(path.substr(0, path.find('?'))));
}

// "/api/issues/{id}", with or without a query: the address of an issue
// itself, not of its comments, links or other parts, nor of the collection.
bool is_issue_path(std::string_view path) {
    constexpr std::string_view prefix = "/api/issues/";
    if (!path.starts_with(prefix)) return false;
    std::string_view id = path.substr(prefix.size());
    id = id.substr(0, id.find('?'));
    return !id.empty() && id.find('/') == std::string_view::npos;
}

// A request that got no answer; with the caller's hint when the server could
// not even be reached.
ClientError unanswered(const std::string& url, const Outcome& o, const ClientOptions::Hints& hints) {
    ClientError failed(ClientError::Transport{url, o.error, o.sent_unanswered});
    if (o.unreachable) failed.set_hint(hints.unreachable);
    return failed;
}

// The tracker's own refusal of the request to `url` (`path` after the base
// URL); with the caller's hint where the status and address tell the cause.
ClientError refusal(const std::string& url, std::string_view path, const Outcome& o,
                    const ClientOptions::Hints& hints) {
    ClientError failed(ClientError::Status{static_cast<std::uint16_t>(o.status), url,
                                           o.body_read ? text::utf8_lossy(o.body) : std::string()});
    if (o.status == 401) failed.set_hint(hints.token_refused);
    else if (o.status == 404 && is_issue_path(path)) failed.set_hint(hints.issue_not_found);
    return failed;
}

}  // namespace

std::string_view Client::path_of(std::string_view url) const {
    return url.starts_with(base_url_) ? url.substr(base_url_.size()) : std::string_view();
}

// A sign-in page or a proxy's page answered with 200 is no answer of the API,
// though a write that reads no body would otherwise take it for success.
constexpr std::string_view kHtmlAnswer =
    "the tracker answered with an HTML page, not the API: a sign-in page or a proxy in the way?";

std::string Client::get_with_retry(const std::string& url, std::string_view accept, std::size_t max_bytes,
                                   const ByteSink* sink, std::uint64_t* streamed) const {
    std::optional<ClientError> last;
    Handle::Request req;
    req.accept = accept;
    req.max_bytes = max_bytes;
    req.sink = sink;
    req.transfer = sink != nullptr;
    for (size_t attempt = 0; attempt <= options_.retry_pauses.size(); ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(options_.retry_pauses[attempt - 1]);
            log::debug("vorn::vorn::client", "retrying GET", {{"url", url}, {"attempt", static_cast<int>(attempt)}});
        }
        if (auto why = refuse_reason(url, token_)) {
            // A token that cannot be sent will not become sendable by trying again.
            if (why->token) throw ClientError(ClientError::Transport{url, why->text});
            last.emplace(ClientError::Transport{url, why->text});
            continue;
        }
        Outcome o = handle_->perform(url, token_, req, options_);
        if (o.sink_failed) std::rethrow_exception(o.sink_failed);
        if (streamed) *streamed = o.streamed;
        // An answer past the limit would be as large again.
        if (o.too_large) throw ClientError(ClientError::Transport{url, o.error});
        if (!o.answered) {
            last.emplace(unanswered(url, o, options_.hints));
            continue;
        }
        const bool usable = o.status >= 200 && o.status <= 299 && o.body_read &&
                            !(o.html && accept == "application/json");
        // libcurl follows a read's redirects, to other origins too, without
        // the token: an answer from there says nothing of the tracker's. Only
        // asked where it matters, as it parses both addresses.
        const std::optional<std::string> elsewhere =
            (!usable || options_.own_origin_only) && !curl_util::same_origin(url, o.answered_from)
                ? std::optional(curl_util::origin_text(o.answered_from).value_or(o.answered_from))
                : std::nullopt;
        if (options_.own_origin_only && elsewhere) throw ClientError(ClientError::Redirected{url, *elsewhere});
        if (o.status >= 200 && o.status <= 299) {
            if (!o.body_read) throw ClientError(ClientError::Transport{url, o.error});
            if (o.html && accept == "application/json") {
                ClientError failed(ClientError::Decode{url, std::string(kHtmlAnswer)});
                if (elsewhere) failed.set_answered_elsewhere(*elsewhere);
                throw failed;
            }
            return std::move(o.body);
        }
        ClientError failed = refusal(url, path_of(url), o, elsewhere ? ClientOptions::Hints{} : options_.hints);
        if (elsewhere) failed.set_answered_elsewhere(*elsewhere);
        if (o.status >= 500 && o.status <= 599) {
            last.emplace(std::move(failed));
            continue;
        }
        throw failed;
    }
    throw *last;
}

std::string Client::get_json_bytes(std::string_view path) const {
    return get_with_retry(address(path), "application/json", options_.max_answer_bytes, nullptr, nullptr);
}

std::uint64_t Client::get_bytes_to(std::string_view path, const ByteSink& sink) const {
    std::uint64_t streamed = 0;
    get_with_retry(address(path), "*/*", options_.max_download_bytes, &sink, &streamed);
    return streamed;
}

std::string Client::send_once(const std::string& url, Method method, std::string_view body,
                              std::string_view content_type, const Upload* upload) const {
    if (auto why = refuse_reason(url, token_)) throw ClientError(ClientError::Transport{url, why->text});
    Handle::Request req;
    req.method = method;
    req.accept = "application/json";
    req.body = body;
    req.content_type = content_type;
    req.upload = upload;
    req.transfer = upload != nullptr;
    req.max_bytes = options_.max_answer_bytes;
    // From here until the answer is in, a signal that ends the run says that
    // the write may have been made.
    const interrupt::SayOnInterrupt awaiting(STDERR_FILENO,
                                             interrupted_write_text(method == Method::Delete ? "DELETE" : "POST",
                                                                    path_of(url)));
    // A write answered with a redirect that it may follow is sent again, body
    // and all, to the address that was checked; as many times as a read
    // would follow.
    Outcome o = handle_->perform(url, token_, req, options_);
    for (long redirects = 0; o.answered && o.redirect_to; ++redirects) {
        if (redirects == curl_util::kMaxRedirects)
            throw ClientError(
                ClientError::Transport{url, fmt::format("Maximum ({}) redirects followed", curl_util::kMaxRedirects)});
        const std::string target = std::move(*o.redirect_to);
        o = handle_->perform(target, token_, req, options_);
    }
    if (!o.answered) throw unanswered(url, o, options_.hints);
    if (o.status >= 200 && o.status <= 299) {
        if (!o.body_read) throw ClientError(ClientError::Transport{url, o.error, o.sent_unanswered});
        if (o.html) throw ClientError(ClientError::Decode{url, std::string(kHtmlAnswer)});
        return std::move(o.body);
    }
    // A write's answer always comes from the tracker's own origin.
    throw refusal(url, path_of(url), o, options_.hints);
}

HeldWrite::HeldWrite(std::string method, std::string path, std::string body)
    : method_(std::move(method)),
      path_(std::move(path)),
      body_(std::move(body)),
      what_(fmt::format("dry run: {} {} was not sent", method_, path_)) {}

void Client::hold_if_asked(std::string_view method, std::string_view path, std::string_view body) const {
    if (options_.hold_writes) throw HeldWrite(std::string(method), std::string(path), std::string(body));
}

std::string Client::post_json_bytes(std::string_view path, std::string_view json_body) const {
    hold_if_asked("POST", path, json_body);
    return send_once(address(path), Method::Post, json_body, "application/json");
}

void Client::post_ignore_text(std::string_view path, std::string_view json_body) const {
    hold_if_asked("POST", path, json_body);
    send_once(address(path), Method::Post, json_body, "application/json");
}

void Client::delete_ignore(std::string_view path) const {
    hold_if_asked("DELETE", path, {});
    send_once(address(path), Method::Delete, {}, {});
}

std::string Client::post_multipart_bytes(std::string_view path, const MultipartForm& form) const {
    hold_if_asked("POST", path, {});
    const std::string url = address(path);
    // A line break would end the part header early and let the file name
    // write headers of its own.
    if (form.file_name.find_first_of("\r\n") != std::string::npos)
        throw ClientError(ClientError::Transport{url, "the file name contains a line break and cannot be sent"});
    std::string name;
    for (char c : form.file_name) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
    }
    // The file is not read ahead to check that the boundary is absent from
    // it: 128 random bits do not turn up in a file by chance.
    const std::string boundary = random_boundary();
    Upload upload;
    upload.head = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"" + name +
                  "\"\r\n\r\n";
    upload.fd = form.fd;
    upload.size = form.size;
    upload.tail = "\r\n--" + boundary + "--\r\n";
    return send_once(url, Method::Post, {}, "multipart/form-data; boundary=" + boundary, &upload);
}

}  // namespace vorn::tracker
