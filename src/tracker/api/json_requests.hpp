#pragma once
// Requests whose answers are read as records: the client's bytes decoded by
// the record reading rules. A body that cannot be read as T fails as
// ClientError::Decode naming the request address.
#include <string>
#include <string_view>

#include "tracker/client.hpp"
#include "tracker/json_codec.hpp"

namespace vorn::tracker::api {

namespace detail {
template <class T>
T decode_answer(const std::string& url, std::string_view body) {
    try {
        return json::decode<T>(body);
    } catch (const json::DecodeError& e) {
        throw ClientError(ClientError::Decode{url, e.what()});
    }
}
}  // namespace detail

// GET base URL + `path` (retried by the client's rule), read as T.
template <class T>
T get_json(const Client& client, std::string_view path) {
    return detail::decode_answer<T>(client.address(path), client.get_json_bytes(path));
}

// POST a JSON body once; the answer read as T.
template <class T>
T post_json_text(const Client& client, std::string_view path, std::string_view json_body) {
    return detail::decode_answer<T>(client.address(path), client.post_json_bytes(path, json_body));
}

// POST a multipart form once; the answer read as T.
template <class T>
T post_multipart_json(const Client& client, std::string_view path, const MultipartForm& form) {
    return detail::decode_answer<T>(client.address(path), client.post_multipart_bytes(path, form));
}

}  // namespace vorn::tracker::api
