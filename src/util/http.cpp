/*
 * Runs one HTTP GET or HEAD through libcurl and returns the outcome as a Response instead of
 * throwing. fetch sets up a handle with the caller's header lines, the shared options and the
 * optional time limits. It then points both curl callbacks at one Transfer, which refers to the
 * Response being filled. on_header keeps the final answer's header lines, and on_body appends the
 * body until it would pass max_body. After the transfer, the status, the final address and any
 * failure text are read back from the handle.
 */
#include "util/http.hpp"

#include <string_view>

#include <curl/curl.h>
#include <fmt/core.h>

#include "util/curl_util.hpp"
#include "util/text.hpp"

namespace vorn::http {

namespace {

// State that both callbacks share for one transfer; too_large records that on_body, not the
// network, stopped it.
struct Transfer {
    Response* response;
    std::size_t max_body;
    bool too_large = false;
};

std::string_view trim(std::string_view s) { return text::trim(s, text::ascii_space); }

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // A new status line starts the headers of another answer (after a
    // redirect or an interim 1xx); only the final answer's headers are kept.
    if (line.substr(0, 5) == "HTTP/") {
        t->response->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->response->headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                          std::string(trim(line.substr(colon + 1))));
    }
    // libcurl treats any return other than the byte count it gave as an error and aborts the
    // transfer.
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Example: with max_body 10, 8 bytes held and a 4-byte piece, 12 > 10 refuses the whole piece,
    // so the body never passes the cap.
    if (t->response->body.size() + n > t->max_body) {
        t->too_large = true;
        return 0;  // aborts the transfer
    }
    return curl_util::append_body(data, size, count, &t->response->body);
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (text::iequals_ascii(k, name)) return v;
    return std::nullopt;
}

Response fetch(Method method, const std::string& url, const Options& options) {
    Response response;
    const curl_util::EasyHandle h(curl_easy_init());
    if (!h) {
        response.failure = "HTTP client could not be created";
        response.no_client = true;
        return response;
    }
    curl_util::HeaderList headers;
    for (const Secret& line : options.header_lines) {
        // A line that cannot be added ends the call before any request is sent.
        if (!headers.add(line.expose())) {
            response.failure = "out of memory building the request headers";
            return response;
        }
    }
    // The header list, transfer and errbuf stay in scope until fetch returns, because curl holds
    // pointers to them during perform.
    Transfer transfer{&response, options.max_body};
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    if (auto refused = curl_util::set_common_options(c, options.path_as_is)) {
        response.failure = std::move(refused);
        return response;
    }
    if (options.time_limits) {
        curl_util::set_transfer_limits(c, options);
    }
    if (headers.get()) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // A HEAD answer announces the size of a body it does not send.
    if (method == Method::Get)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (method == Method::Head) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);

    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A failure while following a redirect means the final answer never came.
    response.status = (rc != CURLE_OK && status >= 300 && status < 400) ? 0 : status;
    char* effective = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) response.url = effective;
    if (rc != CURLE_OK) {
        // FILESIZE_EXCEEDED comes from the GET size limit set above, too_large from on_body; both
        // give the same message.
        if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED)
            response.failure = fmt::format("answer larger than the limit of {} bytes", options.max_body);
        else response.failure = curl_util::failure_text(rc, errbuf);
    }
    return response;
}

}  // namespace vorn::http
