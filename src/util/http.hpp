#pragma once
// A small one-shot HTTP client: GET or HEAD of one address, redirects limited
// to http and https, a connect time-out, abort of a stalled transfer and a cap
// on the body. Plain downloads send no headers of their own; a caller may add
// some, a token among them.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/curl_util.hpp"
#include "util/secret.hpp"

namespace vorn::http {

enum class Method { Get, Head };

struct Options : curl_util::TransferLimits {
    std::size_t max_body = std::size_t(256) << 20;
    // When false, neither the connect time-out above, the stall abort nor
    // the total deadline is set: the transfer waits as long as the transport itself allows.
    bool time_limits = true;
    // Extra request header lines ("Name: value"). Held as secrets, since one
    // may carry a token: wiped when released, never printed.
    std::vector<Secret> header_lines;
    // Sends the path as given, without resolving "." and ".." segments.
    bool path_as_is = false;
};

struct Response {
    // Status of the final answer; 0 when no answer arrived.
    long status = 0;
    std::string body;
    // Header lines of the final answer, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // The address the final answer came from, after any redirects.
    std::string url;
    // Set when the transfer failed: the transport's own text. With status 0
    // no answer arrived; otherwise the answer's body could not be read.
    std::optional<std::string> failure;
    // Set (with `failure`) when the HTTP client could not be created at all.
    bool no_client = false;

    // Value of the first header named `name` (case-insensitive), trimmed.
    std::optional<std::string> header(std::string_view name) const;
};

// Sends the request; never throws for transport problems (see `failure`).
Response fetch(Method method, const std::string& url, const Options& options = {});

}  // namespace vorn::http
