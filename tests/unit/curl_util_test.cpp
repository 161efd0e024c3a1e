#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/curl_util.hpp"

namespace curl_util = vorn::curl_util;

// The settings that keep a request where it belongs are checked: one that
// libcurl refuses comes back as an error naming it instead of being ignored.
TEST(CurlOptions, ARefusedSettingIsAnErrorNamingIt) {
    const curl_util::EasyHandle handle(curl_easy_init());
    ASSERT_TRUE(handle);
    EXPECT_EQ(curl_util::set_common_options(handle.get(), true), std::nullopt);

    const std::optional<std::string> refusals[] = {
        curl_util::set_option(handle.get(), CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,nosuchscheme"),
        curl_util::set_option(handle.get(), CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", -2L),
    };
    const std::string names[] = {"CURLOPT_PROTOCOLS_STR", "CURLOPT_MAXREDIRS"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        ASSERT_TRUE(refusals[i].has_value()) << names[i];
        EXPECT_EQ(refusals[i]->rfind("cannot set " + names[i] + " on the HTTP client: ", 0), 0u) << *refusals[i];
    }
}

// The origin a write may be sent on to: scheme, host and port, the scheme's
// own port standing in where the address names none.
TEST(CurlUrls, SameOriginComparesSchemeHostAndPort) {
    struct Case {
        const char* from;
        const char* location;
        bool same;
    };
    const std::vector<Case> cases = {
        {"http://t.example:8080/api/w", "/api/x", true},
        {"http://t.example:8080/api/w", "x?y=1", true},
        {"http://t.example:8080/api/w", "HTTP://T.EXAMPLE:8080/api/x", true},
        {"http://t.example/api/w", "http://t.example:80/api/x", true},
        {"https://t.example:443/api/w", "https://t.example/api/x", true},
        {"http://t.example:8080/api/w", "http://t.example:8081/api/x", false},
        {"http://t.example:8080/api/w", "//other.example:8080/api/x", false},
        {"http://t.example/api/w", "https://t.example/api/x", false},
        {"http://t.example/api/w", "http://t.example:443/api/x", false},
        {"http://t.example/api/w", "http://t.example.evil/api/x", false},
        {"http://t.example/api/w", "http://user@other.example/api/x", false},
        {"http://t.example/api/w", "http://[::1/api/x", false},  // unreadable: not known to be the same
    };
    for (const auto& c : cases)
        EXPECT_EQ(curl_util::same_origin(c.from, c.location), c.same) << c.from << " -> " << c.location;
}

// An origin as an address to log in to: no path, and a port only where it is
// not the scheme's own.
TEST(CurlUrls, OriginTextNamesSchemeHostAndAPortOtherThanTheSchemes) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"https://T.Example/api/users/me?fields=login", "https://t.example"},
        {"https://t.example:443/x", "https://t.example"},
        {"http://t.example:443/x", "http://t.example:443"},
        {"http://user@127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:80/x", "http://[::1]"},
        {"http://[::1/x", std::nullopt},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(curl_util::origin_text(url), origin) << url;
}

// Where a write answered 307 or 308 goes on to: the location read against the
// address that was asked, as libcurl reads it. An empty location or a
// fragment alone names the document itself, not its folder, so there is no
// address to go on to.
TEST(CurlUrls, RedirectTargetReadsTheLocationAgainstTheAddressAsked) {
    const std::string from = "http://t.example:8080/api/issues/X-1?fields=id";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/api/issues/X-2", "http://t.example:8080/api/issues/X-2"},
        {"X-2?fields=id", "http://t.example:8080/api/issues/X-2?fields=id"},
        {"?fields=idReadable", "http://t.example:8080/api/issues/X-1?fields=idReadable"},
        {"http://other.example/a", "http://other.example/a"},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#x", std::nullopt},
        {"#/api/issues/X-2", std::nullopt},
    };
    for (const auto& [location, target] : cases)
        EXPECT_EQ(curl_util::redirect_target(from, location), target) << '"' << location << '"';
}
