#pragma once
// The program's one error value: a chain of messages, outermost first.
//
// A failing step throws an Error (or a subclass that keeps structured data,
// such as the tracker client's errors); callers that name the step wrap it
// with a context message. The chain is reported once, by main.
//
// An error may also carry a hint: the user's next step, where the layer that
// knows it can word it. It travels with the error through every context, so
// the report can end with it however deep the failure was.
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace vorn {

class Error : public std::exception {
public:
    // A message error: one level, no cause.
    explicit Error(std::string message);
    // A wrapped outside error whose own causes follow it.
    static Error from_chain(std::vector<std::string> levels);

    // A new error whose outermost level is `message`, with this one as cause.
    [[nodiscard]] Error context(std::string message) const;

    const std::vector<std::string>& chain() const noexcept { return chain_; }
    const std::string& message() const noexcept { return chain_.front(); }
    // All levels joined by ": ".
    std::string one_line() const;

    const char* what() const noexcept override { return chain_.front().c_str(); }

    // The next step for the user, empty when none is known. Kept by context().
    const std::string& hint() const noexcept { return hint_; }
    void set_hint(std::string hint) { hint_ = std::move(hint); }

protected:
    Error() = default;
    std::vector<std::string> chain_;
    std::string hint_;
};

// The final report: "Error: " + outermost, then "Caused by:" and the causes;
// then, when the error has a hint, the line "hint: " + hint (its line breaks
// escaped, so that it stays the report's one last line).
std::string render_report(const Error& error);

// Runs `step`; any Error (or std::exception) it throws comes back wrapped in
// `message`. Use where a step is named: with_context("fetch issues", [&]{...}).
template <class F>
auto with_context(std::string_view message, F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const Error& e) {
        throw e.context(std::string(message));
    } catch (const std::exception& e) {
        throw Error::from_chain({std::string(message), e.what()});
    }
}

// Message error built from a template. Arguments are never used as the format.
template <class... Args>
Error make_error(fmt::format_string<Args...> fmt_text, Args&&... args) {
    return Error(fmt::format(fmt_text, std::forward<Args>(args)...));
}

}  // namespace vorn
