#include "util/curl_util.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "util/env.hpp"
#include "util/secret.hpp"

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
    set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", 10L);
    set(CURLOPT_UNRESTRICTED_AUTH, "CURLOPT_UNRESTRICTED_AUTH", 0L);
    if (path_as_is) set(CURLOPT_PATH_AS_IS, "CURLOPT_PATH_AS_IS", 1L);
    // Trust what the platform's TLS library would: a CA file or folder named
    // by OpenSSL's standard variables, when set, is used as it is by other
    // programs (libcurl's built-in bundle path would otherwise win), so a
    // tracker behind a private certificate authority can be reached.
    const Env env = process_env();
    if (const auto file = env("SSL_CERT_FILE"); file && !file->empty())
        set(CURLOPT_CAINFO, "CURLOPT_CAINFO", file->c_str());
    if (const auto dir = env("SSL_CERT_DIR"); dir && !dir->empty())
        set(CURLOPT_CAPATH, "CURLOPT_CAPATH", dir->c_str());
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
