#pragma once
// The error of the tracker operations (module api): a failed request, a board
// or sprint looked up by name and not found, or an argument check or local
// step that failed with the operation's own message.
#include <string>
#include <variant>

#include "util/error.hpp"
#include "tracker/client.hpp"

namespace vorn::tracker {

class ApiError : public Error {
public:
    // A failed request, shown exactly as the ClientError it carries.
    struct Client {
        ClientError error;
    };
    struct BoardNotFound {
        std::string board;
    };
    struct SprintNotFound {
        std::string sprint;
        std::string board;
    };
    struct Invalid {
        std::string message;
    };
    using Variant = std::variant<Client, BoardNotFound, SprintNotFound, Invalid>;

    explicit ApiError(Variant detail);
    // Shorthands for the common forms.
    static ApiError from(ClientError error) { return ApiError(Client{std::move(error)}); }
    static ApiError invalid(std::string message) { return ApiError(Invalid{std::move(message)}); }

    const Variant& detail() const noexcept { return detail_; }
    // The carried request error (for callers that inspect, say, a 400), or null.
    const ClientError* client_error() const noexcept;

    // The same error with `cause` as its innermost level: what the operation
    // knows of why the request failed, shown after the tracker's own answer.
    [[nodiscard]] ApiError with_cause(std::string cause) const;

    // Structural form for diagnostics: `Client(Status { ... })`, `BoardNotFound("b")`,
    // `SprintNotFound("s", "b")`, `Invalid("message")`.
    std::string debug() const;

private:
    Variant detail_;
};

namespace api {

// Runs one Client request; a ClientError it throws comes back as ApiError::Client.
//   auto issues = api::call([&] { return api::get_json<std::vector<Issue>>(client, path); });
template <class F>
auto call(F&& request) -> decltype(request()) {
    try {
        return request();
    } catch (const ClientError& e) {
        throw ApiError::from(e);
    }
}

}  // namespace api
}  // namespace vorn::tracker
