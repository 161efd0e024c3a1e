#include <optional>
#include <string>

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
