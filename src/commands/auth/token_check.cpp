// The login's token check: one GET of its own, outside the tracker client
// (no retry, no time-out of its own), so a refused token is never stored.
#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "util/error.hpp"

namespace vorn::commands::auth::login {

namespace {

std::string_view reason_phrase(long status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return {};
    }
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Header texts that wipe themselves before they are freed (one holds the token).
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() {
        for (auto* p = list; p; p = p->next)
            if (p->data) OPENSSL_cleanse(p->data, std::char_traits<char>::length(p->data));
        curl_slist_free_all(list);
    }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

bool has_control_character(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

std::string status_with_reason(long status) {
    const std::string_view reason = reason_phrase(status);
    if (reason.empty()) return fmt::format("{}", status);
    return fmt::format("{} {}", status, reason);
}

Me check_token(const std::string& base_url, const Secret& token) {
    const std::string url = check_url(base_url);
    const std::string context = fmt::format("GET {}", url);
    // A control character would end the header line early and let the token
    // write headers of its own.
    if (has_control_character(token.expose()))
        throw Error("the API token contains a control character and cannot be sent").context(context);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        std::fputs("cannot initialise the HTTP client: libcurl could not create a handle\n", stderr);
        std::exit(101);
    }
    CURL* curl = handle.get();

    HeaderList headers;
    std::string auth = "Authorization: Bearer ";
    auth.append(token.expose());
    const bool headers_ok = headers.add(auth) && headers.add("Accept: application/json") && headers.add("Expect:");
    wipe(auth);
    if (!headers_ok) throw Error("out of memory building the request headers").context(context);

    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // The token travels only in Authorization, which libcurl drops when a
    // redirect changes host, port or scheme.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const std::string failure = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(rc));
    // No final answer (none at all, or a redirect that could not be followed).
    if (rc != CURLE_OK && (status == 0 || (status >= 300 && status < 400))) throw Error(failure).context(context);

    CheckResponse response;
    response.status = static_cast<int>(status);
    response.status_text = status_with_reason(status);
    if (rc == CURLE_OK)
        response.body = std::move(body);
    else
        response.body_error = failure;
    return interpret_check_response(base_url, response);
}

}  // namespace vorn::commands::auth::login
