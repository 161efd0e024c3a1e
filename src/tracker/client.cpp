#include "tracker/client.hpp"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "util/curl_util.hpp"
#include "util/log.hpp"
#include "util/secret.hpp"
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
            } else {
                return {fmt::format("transport error to {}: {}", d.url, d.source), d.source};
            }
        },
        detail);
}


}  // namespace

ClientError::ClientError(Variant detail) : detail_(std::move(detail)) { chain_ = chain_of(detail_); }

const std::string& ClientError::url() const noexcept {
    return std::visit([](const auto& d) -> const std::string& { return d.url; }, detail_);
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
                return fmt::format("Decode {{ url: {}, source: {} }}", detail::debug_quoted(d.url), detail::debug_quoted(d.source));
            } else {
                return fmt::format("Transport {{ url: {}, source: {} }}", detail::debug_quoted(d.url), detail::debug_quoted(d.source));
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
                else
                    out += c;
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
    bool answered = false;   // a final (not followed) response head arrived
    long status = 0;         // its status, when answered
    bool body_read = false;  // the whole body arrived
    std::string body;
    std::string error;       // the HTTP client's message when something failed
    bool too_large = false;  // the answer passed the size limit
    // A write that a redirect turned into a GET (301, 302 and 303 do that):
    // the answer is that of a read, and the change never reached the tracker.
    bool became_get = false;
};

// The limit in the words of an error message.
std::string limit_text(std::size_t bytes) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    if (bytes >= MiB && bytes % MiB == 0) return fmt::format("{} MiB", bytes / MiB);
    return fmt::format("{} bytes", bytes);
}

// Collects the body up to a limit; a body past it stops the transfer.
struct BodySink {
    std::string* body;
    std::size_t max;
    bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->max) {
        sink->too_large = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

// Tracks the response heads of one request (several when redirects are followed).
struct HeadState {
    long status = 0;
    bool has_location = false;
    bool complete = false;
    int heads = 0;            // non-1xx heads received
    int requests_started = 0; // requests put on a connection
    bool resend_refused = false;

    bool final_head() const { return complete && !(status >= 300 && status < 400 && has_location); }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* head = static_cast<HeadState*>(user);
    const size_t len = size * count;
    std::string_view line(data, len);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        const auto space = line.find(' ');
        head->status = space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
        head->has_location = false;
        head->complete = false;
        if (head->status >= 200) ++head->heads;
    } else if (line == "\r\n" || line == "\n") {
        head->complete = head->status >= 200;
    } else if (text::starts_with_ascii_ci(line, "location:")) {
        head->has_location = true;
    }
    return len;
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
    return CURL_PREREQFUNC_OK;
}

std::string random_boundary() {
    std::array<unsigned char, 16> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        // Fall back to a clock-derived value; the boundary only needs to be
        // absent from the data, which the caller checks.
        const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(t >> ((i % 8) * 8));
    }
    std::string out = "------------------------";
    for (unsigned char c : raw) out += fmt::format("{:02x}", c);
    return out;
}

}  // namespace

struct Client::Handle {
    curl_util::EasyHandle easy{curl_easy_init()};
    char error[CURL_ERROR_SIZE] = {};

    Handle() {
        if (!easy) curl_util::exit_without_handle();
    }

    // Sends one request and reads its answer. The options are set afresh each
    // time; the handle keeps its open connections across requests.
    Outcome perform(const std::string& url, Method method, const std::string& token, std::string_view accept,
                    std::string_view body, std::string_view content_type, std::chrono::milliseconds timeout,
                    std::size_t max_bytes) {
        Outcome out;
        CURL* const curl = easy.get();
        curl_easy_reset(curl);
        error[0] = '\0';

        curl_util::HeaderList headers;
        bool headers_ok;
        {
            std::string auth = "Authorization: Bearer " + token;
            const WipeOnExit wipe_auth(auth);
            headers_ok = headers.add(auth) && headers.add(fmt::format("Accept: {}", accept)) &&
                         (content_type.empty() || headers.add(fmt::format("Content-Type: {}", content_type))) &&
                         headers.add("Expect:");
        }
        if (!headers_ok) {
            out.error = "out of memory building the request headers";
            return out;
        }

        HeadState head;
        if (auto refused = curl_util::set_common_options(curl, true)) {
            out.error = std::move(*refused);
            return out;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        BodySink sink{&out.body, max_bytes};
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_prerequest);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, &head);
        switch (method) {
            case Method::Get:
                curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
                break;
            case Method::Post:
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
                break;
            case Method::Delete:
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }

        const CURLcode rc = curl_easy_perform(curl);
        // The handle outlives this call; leave it pointing at nothing of ours.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

        if (rc == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            out.answered = true;
            out.status = status;
            out.body_read = true;
            if (method != Method::Get) {
                char* effective = nullptr;
                curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_METHOD, &effective);
                out.became_get = effective && std::string_view(effective) == "GET";
            }
            return out;
        }
        if (sink.too_large) {
            out.too_large = true;
            out.error = fmt::format("the answer is larger than the limit of {}", limit_text(max_bytes));
        } else if (head.resend_refused)
            out.error = "the connection closed before the server answered; the request is not sent again";
        else if (error[0] != '\0')
            out.error = error;
        else
            out.error = curl_easy_strerror(rc);
        if (head.final_head()) {
            out.answered = true;
            out.status = head.status;
        }
        return out;
    }
};

bool is_http_url(std::string_view url) {
    return text::starts_with_ascii_ci(url, "http://") || text::starts_with_ascii_ci(url, "https://");
}

Client::Client(std::string_view base_url, std::string_view token, ClientOptions options)
    : base_url_(base_url), token_(token), options_(options), handle_(std::make_unique<Handle>()) {
    while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
}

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
    if (!is_http_url(url))
        return Refusal{"the address must begin with http:// or https://"};
    if (curl_util::has_control_character(token))
        return Refusal{"the API token contains a control character and cannot be sent", true};
    return std::nullopt;
}

}  // namespace

std::string Client::get_with_retry(const std::string& url, std::string_view accept) const {
    return get_with_retry(url, accept, options_.max_answer_bytes);
}

std::string Client::get_with_retry(const std::string& url, std::string_view accept, std::size_t max_bytes) const {
    std::lock_guard lock(mutex_);
    std::optional<ClientError> last;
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
        Outcome o = handle_->perform(url, Method::Get, token_, accept, {}, {}, options_.timeout, max_bytes);
        // An answer past the limit would be as large again.
        if (o.too_large) throw ClientError(ClientError::Transport{url, o.error});
        if (!o.answered) {
            last.emplace(ClientError::Transport{url, o.error});
            continue;
        }
        if (o.status >= 200 && o.status <= 299) {
            if (!o.body_read) throw ClientError(ClientError::Transport{url, o.error});
            return std::move(o.body);
        }
        ClientError failed(ClientError::Status{static_cast<std::uint16_t>(o.status), url,
                                               o.body_read ? text::utf8_lossy(o.body) : std::string()});
        if (o.status >= 500 && o.status <= 599) {
            last.emplace(std::move(failed));
            continue;
        }
        throw failed;
    }
    throw *last;
}

std::string Client::get_json_bytes(std::string_view path) const {
    return get_with_retry(address(path), "application/json");
}

std::string Client::get_bytes(std::string_view path) const {
    return get_with_retry(address(path), "*/*", options_.max_download_bytes);
}

std::string Client::send_once(const std::string& url, Method method, std::string_view body,
                              std::string_view content_type) const {
    std::lock_guard lock(mutex_);
    if (auto why = refuse_reason(url, token_)) throw ClientError(ClientError::Transport{url, why->text});
    Outcome o = handle_->perform(url, method, token_, "application/json", body, content_type, options_.timeout,
                                 options_.max_answer_bytes);
    if (!o.answered) throw ClientError(ClientError::Transport{url, o.error});
    if (o.became_get)
        throw ClientError(ClientError::Transport{
            url, "the server redirected the request and it was sent on as a GET; the change was not made"});
    if (o.status >= 200 && o.status <= 299) {
        if (!o.body_read) throw ClientError(ClientError::Transport{url, o.error});
        return std::move(o.body);
    }
    throw ClientError(ClientError::Status{static_cast<std::uint16_t>(o.status), url,
                                          o.body_read ? text::utf8_lossy(o.body) : std::string()});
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
    std::string boundary = random_boundary();
    while (form.data.find(boundary) != std::string::npos) boundary = random_boundary();

    std::string body;
    body.reserve(form.data.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n\r\n";
    body += form.data;
    body += "\r\n--" + boundary + "--\r\n";
    return send_once(url, Method::Post, body, "multipart/form-data; boundary=" + boundary);
}

}  // namespace vorn::tracker
