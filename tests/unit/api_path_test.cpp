/*
 * Tests path building and the error type. percent_encode and segment are checked on single inputs.
 * ApiError is checked on its message chain and debug text. call is checked both for converting a
 * thrown ClientError into an ApiError that keeps the status and for passing through a plain return
 * value.
 */
#include <gtest/gtest.h>

#include "tracker/api_error.hpp"
#include "tracker/api_path.hpp"

using vorn::tracker::ApiError;
using vorn::tracker::ClientError;

// Every byte except letters, digits and "-._~" becomes %XX in uppercase hex. A multi-byte
// character is encoded byte by byte, and the three-byte string built with an explicit length shows
// that an embedded NUL is encoded too.
TEST(ApiPath, PercentEncodesEveryByteButUnreserved) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABC-12", "ABC-12"},
        {"#Unresolved for:me", "%23Unresolved%20for%3Ame"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"a+b", "a%2Bb"},
        {"x~y_z.w", "x~y_z.w"},
        {"dept/login", "dept%2Flogin"},
        {"1,2,3", "1%2C2%2C3"},
        {"100%", "100%25"},
        {"", ""},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(vorn::tracker::api::percent_encode(in), want) << in;
}

// segment encodes the id as a single path segment. "", "." and ".." are refused because as
// segments they would name a different resource. "a/.." and "..." pass because the slash is
// encoded and three dots carry no such meaning. A refusal is an Invalid error with a one-entry
// chain and no client error.
TEST(ApiPath, SegmentRefusesIdsThatWouldAddressAnotherResource) {
    EXPECT_EQ(vorn::tracker::api::segment("ABC-12"), "ABC-12");
    EXPECT_EQ(vorn::tracker::api::segment("a/.."), "a%2F..");
    EXPECT_EQ(vorn::tracker::api::segment("..."), "...");
    for (const std::string bad : {"", ".", ".."}) {
        try {
            vorn::tracker::api::segment(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const vorn::tracker::ApiError& e) {
            EXPECT_EQ(e.message(), "invalid id: '" + bad + "'");
            EXPECT_EQ(e.chain().size(), 1u);
            EXPECT_EQ(e.client_error(), nullptr);
        }
    }
}

// chain() gives the message followed by its causes. debug() names the variant with its fields.
TEST(ApiError, TextsAndDebugForms) {
    struct Case {
        vorn::tracker::ApiError error;
        std::vector<std::string> chain;
        std::string debug;
    };
    const std::vector<Case> cases = {
        {vorn::tracker::ApiError(vorn::tracker::ApiError::BoardNotFound{"Team {A}"}),
         {"board 'Team {A}' not found"},
         R"(BoardNotFound("Team {A}"))"},
        {vorn::tracker::ApiError(vorn::tracker::ApiError::SprintNotFound{"S1", "Board"}),
         {"sprint 'S1' not found on board 'Board'"},
         R"(SprintNotFound("S1", "Board"))"},
        {vorn::tracker::ApiError::invalid("minutes must be positive"),
         {"minutes must be positive"},
         R"(Invalid("minutes must be positive"))"},
        // The request error passes through unchanged: same text, same causes.
        {vorn::tracker::ApiError::from(
             vorn::tracker::ClientError(vorn::tracker::ClientError::Transport{"http://t/api/x", "refused"})),
         {"transport error to http://t/api/x: refused", "refused"},
         R"(Client(Transport { url: "http://t/api/x", source: "refused" }))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.chain(), c.chain);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

// The ClientError thrown inside call surfaces as an ApiError that keeps it and its status 400. A
// call that does not throw returns the value unchanged.
TEST(ApiError, CallTurnsRequestErrorsIntoClientVariantAndKeepsTheStatus) {
    try {
        vorn::tracker::api::call([]() -> int {
            throw vorn::tracker::ClientError(
                vorn::tracker::ClientError::Status{400, "http://t/api/commands", "bad command"});
        });
        FAIL();
    } catch (const vorn::tracker::ApiError& e) {
        ASSERT_NE(e.client_error(), nullptr);
        EXPECT_EQ(e.client_error()->status(), 400);
        EXPECT_EQ(e.one_line(), "HTTP 400 from http://t/api/commands: bad command");
        // Context added by a command sits above the unchanged request error.
        EXPECT_EQ(e.context("apply command").chain(),
                  (std::vector<std::string>{"apply command", "HTTP 400 from http://t/api/commands: bad command"}));
    }
    EXPECT_EQ(vorn::tracker::api::call([] { return 7; }), 7);
}
