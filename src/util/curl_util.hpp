#pragma once
// The libcurl pieces shared by every request this program sends: the options
// all transfers use, a header list that wipes its texts (one may hold the
// token), the body-collecting callback and the check that keeps header text
// from forging headers of its own.
#include <cstddef>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace vorn::curl_util {

// HTTP/1.1 only; http and https only, also for redirects; follows at most 10
// redirects; no signals. Credentials are never sent on across a redirect to
// another host, port or scheme: the token travels only in Authorization,
// which libcurl then drops.
void set_common_options(CURL* handle);

// CURLOPT_WRITEFUNCTION that appends the body to the std::string given as
// CURLOPT_WRITEDATA.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user);

// Header lines for CURLOPT_HTTPHEADER; every text is wiped before it is freed.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList();

    // Appends one line ("Name: value"); false when out of memory.
    bool add(std::string_view line);
    curl_slist* get() const noexcept { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// True for a byte below 0x20 or DEL: such a byte would end a header line early.
bool has_control_character(std::string_view text);

// Without an easy handle nothing can be sent: reports it and exits with 101.
[[noreturn]] void exit_without_handle();

}  // namespace vorn::curl_util
