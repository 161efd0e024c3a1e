#include "util/curl_util.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "util/env.hpp"
#include "util/secret.hpp"
#include "util/text.hpp"

namespace vorn::curl_util {

std::string setting_refused(std::string_view name, CURLcode rc) {
    return fmt::format("cannot set {} on the HTTP client: {}", name, curl_easy_strerror(rc));
}

std::optional<std::string> set_common_options(CURL* handle, bool path_as_is) {
    std::optional<std::string> refused;
    const auto set = [&](CURLoption option, std::string_view name, auto value) {
        if (!refused) refused = set_option(handle, option, name, value);
    };
    set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    set(CURLOPT_HTTP_VERSION, "CURLOPT_HTTP_VERSION", static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "http,https");
    set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
    set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
    set(CURLOPT_UNRESTRICTED_AUTH, "CURLOPT_UNRESTRICTED_AUTH", 0L);
    if (path_as_is) set(CURLOPT_PATH_AS_IS, "CURLOPT_PATH_AS_IS", 1L);
    // Trust what the platform's TLS library would: a CA file or folder named
    // by OpenSSL's standard variables, when set, is used as it is by other
    // programs (libcurl's built-in bundle path would otherwise win), so a
    // tracker behind a private certificate authority can be reached.
    const Env env = process_env();
    if (const auto file = env("SSL_CERT_FILE"); file && !file->empty())
        set(CURLOPT_CAINFO, "CURLOPT_CAINFO", file->c_str());
    if (const auto dir = env("SSL_CERT_DIR"); dir && !dir->empty()) set(CURLOPT_CAPATH, "CURLOPT_CAPATH", dir->c_str());
    return refused;
}

void set_transfer_limits(CURL* handle, const TransferLimits& limits) {
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.low_speed_time_s);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.total_time_s);
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void HeaderListFree::operator()(curl_slist* list) const noexcept {
    for (auto* p = list; p; p = p->next)
        if (p->data) wipe_bytes(p->data, std::char_traits<char>::length(p->data));
    curl_slist_free_all(list);
}

bool HeaderList::add(std::string_view line) {
    // libcurl wants a terminated text; the copy is wiped once it has one of its own.
    std::string text(line);
    const WipeOnExit wipe_text(text);
    curl_slist* head = curl_slist_append(list_.get(), text.c_str());
    if (!head) return false;
    // The head stays the same once the list has one line.
    if (head != list_.get()) list_.reset(head);
    return true;
}

namespace {

// The scheme, host and port of `url` (the scheme's own port where it names
// none), letters in lower case; nothing when libcurl cannot read it.
std::optional<std::array<std::string, 3>> origin_of(CURLU* url) {
    std::array<std::string, 3> origin;
    const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (std::size_t i = 0; i < origin.size(); ++i) {
        char* raw = nullptr;
        if (curl_url_get(url, parts[i], &raw, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
        const Text text(raw);
        origin[i] = text::ascii_lower(text.get());
    }
    return origin;
}

// A handle holding `from`; null when it cannot be read.
UrlHandle url_of(std::string_view from) {
    UrlHandle url(curl_url());
    if (url && curl_url_set(url.get(), CURLUPART_URL, std::string(from).c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
        url.reset();
    return url;
}

// Moves `url` on to `location`. Set on a handle that holds an address, a
// relative reference is read against that address; the flags are those
// libcurl reads a Location with when it follows one.
bool move_to(CURLU* url, std::string_view location) {
    return curl_url_set(url, CURLUPART_URL, std::string(location).c_str(),
                        CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) == CURLUE_OK;
}

}  // namespace

std::optional<std::string> redirect_target(std::string_view from, std::string_view location) {
    // An empty reference, or a fragment alone, names the very address it is
    // read against, not another one; libcurl's reader would resolve it to
    // the folder above instead.
    if (location.substr(0, location.find('#')).empty()) return std::nullopt;
    const UrlHandle url = url_of(from);
    char* raw = nullptr;
    if (!url || !move_to(url.get(), location) || curl_url_get(url.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK)
        return std::nullopt;
    const Text text(raw);
    return std::string(text.get());
}

bool same_origin(std::string_view from, std::string_view location) {
    const UrlHandle url = url_of(from);
    if (!url) return false;
    const auto here = origin_of(url.get());
    if (!here || !move_to(url.get(), location)) return false;
    const auto there = origin_of(url.get());
    return there && *there == *here;
}

std::optional<std::string> origin_text(std::string_view url) {
    const UrlHandle handle = url_of(url);
    if (!handle) return std::nullopt;
    std::string parts[3];
    const CURLUPart names[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        char* raw = nullptr;
        const CURLUcode rc = curl_url_get(handle.get(), names[i], &raw, CURLU_NO_DEFAULT_PORT);
        const Text text(raw);
        if (names[i] == CURLUPART_PORT && rc == CURLUE_NO_PORT) break;
        if (rc != CURLUE_OK) return std::nullopt;
        parts[i] = text::ascii_lower(text.get());
    }
    std::string origin = parts[0] + "://" + parts[1];
    if (!parts[2].empty()) origin += ":" + parts[2];
    return origin;
}

std::string failure_text(CURLcode rc, const char* error_buffer) {
    const std::string_view given = text::trim(error_buffer, text::ascii_space);
    std::string text = given.empty() ? std::string(curl_easy_strerror(rc)) : std::string(given);
    if (rc == CURLE_SSL_CONNECT_ERROR && text.find("wrong version number") != std::string::npos)
        text += " (is the server plain http?)";
    return text;
}

bool has_control_character(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

void exit_without_handle() {
    std::fputs("cannot initialise the HTTP client: libcurl could not create a handle\n", stderr);
    std::exit(101);
}

}  // namespace vorn::curl_util
