/*
 * Builds ApiError's message chain and debug text from whichever alternative the variant holds; a
 * Client alternative adds no level of its own, taking its chain and hint from the carried
 * ClientError.
 */
#include "tracker/api_error.hpp"

#include <utility>

#include <fmt/core.h>

namespace vorn::tracker {

ApiError::ApiError(Variant detail) : detail_(std::move(detail)) {
    chain_ = std::visit(
        [](const auto& d) -> std::vector<std::string> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, Client>) {
                // Transparent: no text or level of its own.
                return d.error.chain();
            } else if constexpr (std::is_same_v<D, BoardNotFound>) {
                return {fmt::format("board '{}' not found", d.board)};
            } else if constexpr (std::is_same_v<D, SprintNotFound>) {
                return {fmt::format("sprint '{}' not found on board '{}'", d.sprint, d.board)};
            } else {
                return {d.message};
            }
        },
        detail_);
    // Transparent to the hint too: the request's failure knows the next step.
    if (const auto* request = std::get_if<Client>(&detail_)) hint_ = request->error.hint();
}

const ClientError* ApiError::client_error() const noexcept {
    if (const auto* c = std::get_if<Client>(&detail_)) return &c->error;
    return nullptr;
}

ApiError ApiError::with_cause(std::string cause) const {
    // Works on a copy: the original keeps its chain, and the returned error gets `cause` appended
    // as its last level.
    ApiError e = *this;
    e.chain_.push_back(std::move(cause));
    return e;
}

std::string ApiError::debug() const {
    // Each alternative is named with its fields run through debug_quoted, so a board named a"b
    // gives BoardNotFound("a\"b").
    return std::visit(
        [](const auto& d) -> std::string {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, Client>) {
                return fmt::format("Client({})", d.error.debug());
            } else if constexpr (std::is_same_v<D, BoardNotFound>) {
                return fmt::format("BoardNotFound({})", detail::debug_quoted(d.board));
            } else if constexpr (std::is_same_v<D, SprintNotFound>) {
                return fmt::format("SprintNotFound({}, {})", detail::debug_quoted(d.sprint),
                                   detail::debug_quoted(d.board));
            } else {
                return fmt::format("Invalid({})", detail::debug_quoted(d.message));
            }
        },
        detail_);
}

}  // namespace vorn::tracker
