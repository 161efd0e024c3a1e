// The login's token check: one GET of its own, outside the tracker client
// (no retry, no time-out of its own), so a refused token is never stored.
#include <cstdint>
#include <limits>

#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "util/curl_util.hpp"
#include "util/error.hpp"
#include "util/http.hpp"
#include "util/secret.hpp"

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
    if (curl_util::has_control_character(token.expose()))
        throw Error("the API token contains a control character and cannot be sent").context(context);

    http::Options options;
    {
        std::string auth = "Authorization: Bearer ";
        const WipeOnExit wipe_auth(auth);
        auth.append(token.expose());
        options.header_lines.emplace_back(auth);
    }
    options.header_lines.emplace_back("Accept: application/json");
    options.header_lines.emplace_back("Expect:");
    options.path_as_is = true;
    options.time_limits = false;
    // No cap of its own on the answer either: the largest size libcurl takes.
    options.max_body = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

    http::Response answer = http::fetch(http::Method::Get, url, options);
    if (answer.no_client) curl_util::exit_without_handle();
    // No final answer (none at all, or a redirect that could not be followed).
    if (answer.failure && answer.status == 0) throw Error(*answer.failure).context(context);
    // libcurl follows a redirect to another origin without the token, so an
    // answer from there says nothing of it, whatever its status.
    if (!curl_util::same_origin(url, answer.url))
        throw redirected_elsewhere(base_url, curl_util::origin_text(answer.url).value_or(answer.url));

    CheckResponse response;
    response.status = static_cast<int>(answer.status);
    response.status_text = status_with_reason(answer.status);
    if (answer.failure) response.body_error = *answer.failure;
    else response.body = std::move(answer.body);
    return interpret_check_response(base_url, response);
}

}  // namespace vorn::commands::auth::login
