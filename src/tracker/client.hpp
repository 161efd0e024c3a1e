#pragma once
// The tracker client: the one door through which the program talks to a
// tracker server. It holds the base URL, the API token and one libcurl handle
// that every request of the command reuses, so all of them share a connection.
//
// Every failed request throws ClientError, which names the full request
// address. Reads (GET) are retried on transport failures and 5xx answers;
// writes are sent exactly once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "util/error.hpp"
#include "tracker/json_codec.hpp"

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
    };
    using Variant = std::variant<Status, Decode, Transport>;

    explicit ClientError(Variant detail);

    const Variant& detail() const noexcept { return detail_; }
    const std::string& url() const noexcept;
    // The HTTP status of a Status error, none for the others.
    std::optional<std::uint16_t> status() const noexcept;
    bool is_status() const noexcept { return std::holds_alternative<Status>(detail_); }
    bool is_decode() const noexcept { return std::holds_alternative<Decode>(detail_); }
    bool is_transport() const noexcept { return std::holds_alternative<Transport>(detail_); }

    // Structural form for diagnostics: `Status { status: 404, url: "...", body: "..." }`.
    std::string debug() const;

private:
    Variant detail_;
};

// The attachment upload: one part named "file" with the file's bytes and name.
struct MultipartForm {
    std::string file_name;
    std::string data;
};

class Client {
public:
    // Keeps `base_url` without its trailing "/" characters and a copy of the
    // token. Nothing is checked here; a base URL that is not http(s) or a
    // token that cannot travel in a header fails each request as Transport.
    Client(std::string_view base_url, std::string_view token);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& base_url() const noexcept { return base_url_; }

    // GET `url` (a full address) with up to three attempts; the raw body bytes.
    std::string get_with_retry(const std::string& url, std::string_view accept) const;

    // GET base URL + `path`, read as T.
    template <class T>
    T get_json(std::string_view path) const {
        const std::string url = address(path);
        return decode<T>(url, get_with_retry(url, "application/json"));
    }
    // GET base URL + `path` with Accept "*/*"; the raw body bytes.
    std::string get_bytes(std::string_view path) const;

    // POST a JSON body once; the answer read as T.
    template <class T, class B>
    T post_json(std::string_view path, const B& body) const {
        return post_json_text<T>(path, json::encode<B>(body));
    }
    template <class T>
    T post_json_text(std::string_view path, std::string_view json_body) const {
        const std::string url = address(path);
        return decode<T>(url, send_once(url, Method::Post, json_body, "application/json"));
    }

    // POST a JSON body once; the answer body is dropped.
    template <class B>
    void post_ignore(std::string_view path, const B& body) const {
        post_ignore_text(path, json::encode<B>(body));
    }
    void post_ignore_text(std::string_view path, std::string_view json_body) const;

    // DELETE once; the answer body is dropped.
    void delete_ignore(std::string_view path) const;

    // POST a multipart form once; the answer read as T.
    template <class T>
    T post_multipart_json(std::string_view path, const MultipartForm& form) const {
        const std::string url = address(path);
        return decode<T>(url, post_multipart(url, form));
    }

private:
    enum class Method { Get, Post, Delete };
    struct Handle;

    std::string address(std::string_view path) const;
    // One request, one attempt; the 2xx body or a thrown ClientError.
    std::string send_once(const std::string& url, Method method, std::string_view body,
                          std::string_view content_type) const;
    std::string post_multipart(const std::string& url, const MultipartForm& form) const;

    template <class T>
    static T decode(const std::string& url, const std::string& body) {
        try {
            return json::decode<T>(body);
        } catch (const json::DecodeError& e) {
            throw ClientError(ClientError::Decode{url, e.what()});
        }
    }

    std::string base_url_;
    std::string token_;
    std::unique_ptr<Handle> handle_;
    // Requests share one handle, so they never overlap.
    mutable std::mutex mutex_;
};

namespace detail {
// `text` in double quotes with quotes, backslashes and control characters
// escaped, for the errors' debug forms.
std::string debug_quoted(std::string_view text);
}  // namespace detail

}  // namespace vorn::tracker
