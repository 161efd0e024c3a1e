#include "util/curl_util.hpp"

#include <cstdio>
#include <cstdlib>

#include "util/secret.hpp"

namespace vorn::curl_util {

void set_common_options(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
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
