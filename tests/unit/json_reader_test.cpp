// The JSON reading layer: the document keeps what a plain JSON value loses, and
// malformed or hostile text fails as a reading error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tracker/json_codec.hpp"
#include "tracker/json_reader.hpp"
#include "tracker/models.hpp"

namespace {

using namespace vorn;
using nlohmann::ordered_json;

TEST(JsonReader, DocumentKeepsDuplicateMembersInOrder) {
    auto doc = vorn::tracker::json::parse(R"({"b":1,"a":{"x":true},"b":"two"})");
    ASSERT_EQ(doc.root.object.size(), 3u);
    EXPECT_EQ(doc.root.object[0].key, "b");
    EXPECT_EQ(doc.root.object[1].key, "a");
    EXPECT_TRUE(doc.root.object[1].value.object[0].value.boolean);
    EXPECT_EQ(doc.root.object[2].key, "b");
    EXPECT_EQ(doc.root.object[2].value.string, "two");
}

TEST(JsonReader, RawValueKeepsOrderAndTakesTheLastOfDuplicates) {
    // A member given twice inside a raw value keeps its first place and its last value.
    auto value = vorn::tracker::json::decode<ordered_json>(R"({"z":0,"b":1,"a":2,"b":3,"n":[-1,18446744073709551615,0.5,null]})");
    EXPECT_EQ(value.dump(), R"({"z":0,"b":3,"a":2,"n":[-1,18446744073709551615,0.5,null]})");

    auto list = vorn::tracker::json::decode<std::vector<ordered_json>>(R"([{"y":1,"x":2},"s"])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dump(), R"({"y":1,"x":2})");
    EXPECT_THROW(vorn::tracker::json::decode<std::vector<ordered_json>>("{}"), vorn::tracker::json::DecodeError);
}

TEST(JsonReader, MalformedTextFails) {
    const std::vector<std::string> bodies = {
        "", "   ", "{", "[1,]", "{\"a\" 1}", "tru", "{\"a\":1} x", "[1] [2]", "\"\xff\"", "{'a':1}",
        "[1, // note\n2]", "NaN", "\"unterminated",
    };
    for (const auto& body : bodies) {
        EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(body), vorn::tracker::json::DecodeError) << body;
    }
    // Every failure to read text says where: also a number beyond a double's range.
    const std::vector<std::string> positioned = {"[1,\n2,]", "[1,\n1e400]"};
    for (const auto& body : positioned) {
        try {
            vorn::tracker::json::decode<ordered_json>(body);
            ADD_FAILURE() << body;
        } catch (const vorn::tracker::json::DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

TEST(JsonReader, NestingIsCappedWithoutCrashing) {
    auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    EXPECT_NO_THROW(vorn::tracker::json::decode<ordered_json>(nested(vorn::tracker::json::max_depth, "[", "]")));
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(nested(vorn::tracker::json::max_depth + 1, "[", "]")), vorn::tracker::json::DecodeError);
    // Hostile depths, also unterminated and inside a record's members.
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(std::string(1'000'000, '[')), vorn::tracker::json::DecodeError);
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(nested(100'000, "{\"a\":", "}")), vorn::tracker::json::DecodeError);
    EXPECT_THROW(vorn::tracker::json::decode<vorn::tracker::models::Issue>(R"({"idReadable":"A","customFields":[{"name":"F","value":)" +
                                             nested(100'000, "[", "]") + "}]}"),
                 vorn::tracker::json::DecodeError);
}

}  // namespace
