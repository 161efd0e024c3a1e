#pragma once
// The tracker client: the one door through which the program talks to a
// tracker server. It holds the base URL, the API token and one libcurl handle
// that every request of the command reuses, so all of them share a connection;
// a client is therefore used by one thread at a time.
//
// The client moves bytes only: reading answers into records is the
// operations' business (tracker/api/json_requests.hpp).
//
// Every failed request throws ClientError, which names the full request
// address. Reads (GET) are retried on transport failures and 5xx answers;
// writes are sent exactly once, and sent on, unchanged, only where a 307 or
// 308 answer on the tracker's own origin asks.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "util/curl_util.hpp"
#include "util/error.hpp"

namespace vorn::tracker {

class ClientError : public Error {
public:
    // The server answered with a status outside 200-299.
    struct Status {
        std::uint16_t status;
        std::string url;
        std::string body;  // whole body as text, invalid UTF-8 replaced by U+FFFD
    };
    // A 2xx body was not the expected JSON.
    struct Decode {
        std::string url;
        std::string source;  // the JSON reader's message
    };
    // The request could not be sent or its answer not read.
    struct Transport {
        std::string url;
        std::string source;  // the HTTP client's message
        // A write that went out whole and got no whole answer (none, one cut
        // short, or one past the size limit): the tracker may have acted on
        // it, and the error says so in a level of its own.
        bool unanswered_write = false;
    };
    // A redirect took the request to another origin, and the client was made
    // to take answers from the base URL's origin only (ClientOptions).
    struct Redirected {
        std::string url;
        std::string origin;  // where the answer came from: scheme, host and port
    };
    using Variant = std::variant<Status, Decode, Transport, Redirected>;

    explicit ClientError(Variant detail);

    const Variant& detail() const noexcept { return detail_; }
    const std::string& url() const noexcept;
    // The HTTP status of a Status error, none for the others.
    std::optional<std::uint16_t> status() const noexcept;
    bool is_status() const noexcept { return std::holds_alternative<Status>(detail_); }
    bool is_decode() const noexcept { return std::holds_alternative<Decode>(detail_); }
    bool is_transport() const noexcept { return std::holds_alternative<Transport>(detail_); }
    bool is_redirected() const noexcept { return std::holds_alternative<Redirected>(detail_); }

    // Structural form for diagnostics: `Status { status: 404, url: "...", body: "..." }`.
    std::string debug() const;

    // The failing answer came from `origin`, another origin than the
    // request's, after redirects the HTTP client followed; the token stayed
    // behind. Adds a cause saying so: without it the answer (a 401, say)
    // would be taken for the tracker's.
    void set_answered_elsewhere(std::string_view origin);

private:
    Variant detail_;
};

// The attachment upload: one part named "file" with a file's bytes and name.
// The bytes are read from `fd` (an open regular file, at offsets 0 to `size`)
// while they are sent, so the file is never held in memory.
struct MultipartForm {
    std::string file_name;
    int fd = -1;
    std::uint64_t size = 0;
};

// Receives a download piece by piece, as it arrives.
using ByteSink = std::function<void(std::string_view)>;

// How long one request may take, and the pauses before the second and the
// third attempt of a read. The defaults are the program's own; only tests
// shorten them.
struct ClientOptions {
    std::chrono::milliseconds timeout{10'000};
    std::array<std::chrono::milliseconds, 2> retry_pauses{std::chrono::milliseconds(200),
                                                          std::chrono::milliseconds(800)};
    // The most an answer may hold: a body that never ends would otherwise
    // fill the memory before the time-out ends it. Attachment downloads
    // (get_bytes_to) may be larger than the JSON answers of everything else.
    std::size_t max_answer_bytes = std::size_t(64) << 20;
    std::size_t max_download_bytes = std::size_t(256) << 20;
    // Attachment transfers take as long as the data keeps flowing: a connect
    // time-out and a speed floor in place of `timeout`, and a generous
    // deadline for the whole.
    curl_util::TransferLimits transfer{15, 1024, 30, 3600};
    // A client for a dry run: reads go out, every write (POST, DELETE) is
    // held back by throwing HeldWrite instead of being sent.
    bool hold_writes = false;
    // The user's next step, set as the hint (Error::hint) of a failure whose
    // cause is known, worded by the caller, which knows the configuration;
    // an empty text gives no hint.
    struct Hints {
        // 401 from the tracker's own origin: the token was refused.
        std::string token_refused;
        // No connection could be made (refused, unknown host, time-out
        // while connecting).
        std::string unreachable;
        // 404 from the tracker's own origin for an issue's own address
        // (/api/issues/{id}, with or without a query): no such issue.
        std::string issue_not_found;
    };
    Hints hints{};
    // A client that checks the token: a read that redirects took to another
    // origin than the base URL's, where the token is not sent, fails at once
    // as Redirected, whatever the answer there, since it says nothing of the
    // token.
    bool own_origin_only = false;
};

// A write that a client holding writes back was asked to send, and did not.
// Only a dry run's own step catches it to report what would have been sent;
// anywhere else it ends the command as an error, so a command that forgets
// its dry-run test fails instead of changing the tracker.
class HeldWrite : public std::exception {
public:
    HeldWrite(std::string method, std::string path, std::string body);
    const std::string& method() const noexcept { return method_; }
    const std::string& path() const noexcept { return path_; }  // after the base URL
    const std::string& body() const noexcept { return body_; }  // empty for DELETE and file uploads
    // "dry run: {method} {path} was not sent"
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string method_, path_, body_, what_;
};

class Client {
public:
    // Keeps `base_url` as trim_base_url gives it and a copy of the
    // token. Nothing is checked here; a base URL that is not http(s) or a
    // token that cannot travel in a header fails each request as Transport.
    Client(std::string_view base_url, std::string_view token, ClientOptions options = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& base_url() const noexcept { return base_url_; }
    // The full request address of `path`: the base URL followed by `path`.
    std::string address(std::string_view path) const;

    // GET base URL + `path` with Accept "application/json"; the raw body bytes.
    std::string get_json_bytes(std::string_view path) const;
    // GET base URL + `path` with Accept "*/*" as a transfer (its limits, not
    // the time-out): the 2xx body goes to `sink` as it arrives, at most
    // max_download_bytes of it; the number of bytes. Attempts are made as for
    // every read; a body is only ever given from an answer that is not tried
    // again. A sink that throws stops the transfer, and its exception comes
    // out of here.
    std::uint64_t get_bytes_to(std::string_view path, const ByteSink& sink) const;

    // POST a JSON body once; the raw answer body.
    std::string post_json_bytes(std::string_view path, std::string_view json_body) const;
    // POST a JSON body once; the answer body is dropped.
    void post_ignore_text(std::string_view path, std::string_view json_body) const;

    // DELETE once; the answer body is dropped.
    void delete_ignore(std::string_view path) const;

    // POST a multipart form once, as a transfer (the file streamed, its
    // limits in place of the time-out); the raw answer body.
    std::string post_multipart_bytes(std::string_view path, const MultipartForm& form) const;

private:
    enum class Method { Get, Post, Delete };
    struct Handle;
    struct Upload;

    // The part of `url` after the base URL: the request's path.
    std::string_view path_of(std::string_view url) const;
    // Throws HeldWrite when this client holds writes back.
    void hold_if_asked(std::string_view method, std::string_view path, std::string_view body) const;

    // One write, one attempt; the 2xx body or a thrown ClientError.
    std::string send_once(const std::string& url, Method method, std::string_view body, std::string_view content_type,
                          const Upload* upload = nullptr) const;
    // GET `url` (a full address) with up to three attempts: the raw body
    // bytes, or with a sink, an empty text and the body given to it.
    std::string get_with_retry(const std::string& url, std::string_view accept, std::size_t max_bytes,
                               const ByteSink* sink, std::uint64_t* streamed) const;

    std::string base_url_;
    std::string token_;
    ClientOptions options_;
    std::unique_ptr<Handle> handle_;
};

// A tracker's base URL as the program keeps it: `url` without its trailing
// "/" characters, so that API paths and web addresses append to it with a
// "/" of their own.
std::string_view trim_base_url(std::string_view url);

// The client's rule for addresses: they begin with http:// or https:// (any
// letter case); anything else is refused before a request is sent.
bool is_http_url(std::string_view url);

namespace detail {
// `text` in double quotes with quotes, backslashes and control characters
// escaped, for the errors' debug forms.
std::string debug_quoted(std::string_view text);
}  // namespace detail

}  // namespace vorn::tracker
