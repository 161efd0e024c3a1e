#pragma once
// A small one-shot HTTP client for plain downloads (no token, no tracker
// rules): GET or HEAD of one address, redirects limited to http and https,
// a connect time-out, abort of a stalled transfer and a cap on the body.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::http {

enum class Method { Get, Head };

struct Options {
    long connect_timeout_s = 15;
    // A transfer slower than `low_speed_bytes` per second for
    // `low_speed_time_s` seconds is aborted as stalled.
    long low_speed_bytes = 1;
    long low_speed_time_s = 30;
    std::size_t max_body = std::size_t(256) << 20;
};

struct Response {
    // Status of the final answer; 0 when no answer arrived.
    long status = 0;
    std::string body;
    // Header lines of the final answer, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // Set when the transfer failed: the transport's own text. With status 0
    // no answer arrived; otherwise the answer's body could not be read.
    std::optional<std::string> failure;

    // Value of the first header named `name` (case-insensitive), trimmed.
    std::optional<std::string> header(std::string_view name) const;
};

// Sends the request; never throws for transport problems (see `failure`).
Response fetch(Method method, const std::string& url, const Options& options = {});

}  // namespace vorn::http
