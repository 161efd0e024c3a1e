#pragma once
// The libcurl pieces shared by every request this program sends: the owners
// of libcurl's handles, the options all transfers use, a header list that
// wipes its texts (one may hold the token), the body-collecting callback and
// the check that keeps header text from forging headers of its own.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace vorn::curl_util {

// Owners of what libcurl hands out, each released by its own libcurl call.
struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
struct TextFree {
    void operator()(char* text) const noexcept { curl_free(text); }
};
// Wipes every line's text before the list is freed.
struct HeaderListFree {
    void operator()(curl_slist* list) const noexcept;
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
// A text that libcurl allocated (from curl_url_get, for instance).
using Text = std::unique_ptr<char, TextFree>;

// "cannot set {name} on the HTTP client: {libcurl's text for rc}".
std::string setting_refused(std::string_view name, CURLcode rc);

// Sets one option; nothing when libcurl took it, else setting_refused's text.
template <class V>
std::optional<std::string> set_option(CURL* handle, CURLoption option, std::string_view name, V value) {
    const CURLcode rc = curl_easy_setopt(handle, option, value);
    if (rc == CURLE_OK) return std::nullopt;
    return setting_refused(name, rc);
}

// The most redirects one request follows.
inline constexpr long kMaxRedirects = 10;

// HTTP/1.1 only; http and https only, also for redirects; follows at most
// kMaxRedirects redirects; no signals; with `path_as_is`, the path is sent as given, "."
// and ".." segments included. Credentials are never sent on across a
// redirect to another host, port or scheme: the token travels only in
// Authorization, which libcurl then drops. These settings are what keeps a
// request (and the token) where it belongs, so a libcurl that refuses one
// is an error: its text is returned, and the request must not be sent.
// Certificates are checked against the system store, or against the CA file
// and folder that SSL_CERT_FILE and SSL_CERT_DIR name when they are set.
std::optional<std::string> set_common_options(CURL* handle, bool path_as_is);

// The time limits of a transfer that may rightly take long: a connect
// time-out, and a floor on the speed instead of a short limit on the whole.
struct TransferLimits {
    long connect_timeout_s = 15;
    // A transfer slower than `low_speed_bytes` per second for
    // `low_speed_time_s` seconds is aborted as stalled, and any transfer
    // still going after `total_time_s` seconds is ended: a server trickling
    // a few bytes a second would otherwise hold the program for hours.
    long low_speed_bytes = 1024;
    long low_speed_time_s = 30;
    long total_time_s = 600;
};

// The connect time-out, speed floor and total deadline of `limits`.
void set_transfer_limits(CURL* handle, const TransferLimits& limits);

// CURLOPT_WRITEFUNCTION that appends the body to the std::string given as
// CURLOPT_WRITEDATA.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user);

// Header lines for CURLOPT_HTTPHEADER; every text is wiped before it is freed.
class HeaderList {
public:
    // Appends one line ("Name: value"); false when out of memory.
    bool add(std::string_view line);
    curl_slist* get() const noexcept { return list_.get(); }

private:
    std::unique_ptr<curl_slist, HeaderListFree> list_;
};

// The address that `location` names, read against the address `from` as
// libcurl reads a redirect's Location when it follows one (a relative
// reference resolved, the path kept as given); nothing when either cannot be
// read, and nothing for an empty location or a fragment alone ("#x"), which
// name no other address to go on to.
std::optional<std::string> redirect_target(std::string_view from, std::string_view location);

// Whether `location`, read against `from` as redirect_target reads it, has
// the same origin as `from`: scheme, host and port, a scheme's own port where
// the address names none. A location that cannot be read is not known to be
// the same, so false.
bool same_origin(std::string_view from, std::string_view location);

// The origin of `url` written as an address: "scheme://host", and ":port"
// when the address names a port other than its scheme's own; nothing when it
// cannot be read.
std::optional<std::string> origin_text(std::string_view url);

// What a failed transfer says: the text libcurl left in `error_buffer`, else
// libcurl's text for `rc`. An https address of a server that speaks plain
// http fails the TLS greeting with OpenSSL's "wrong version number", which
// names nothing the user set; the likely cause is added.
std::string failure_text(CURLcode rc, const char* error_buffer);

// True for a byte below 0x20 or DEL: such a byte would end a header line early.
bool has_control_character(std::string_view text);

// Without an easy handle nothing can be sent: reports it and exits with 101.
[[noreturn]] void exit_without_handle();

}  // namespace vorn::curl_util
