// The JSON reading layer: the document keeps what a plain JSON value loses, and
// malformed or hostile text fails as a reading error.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/growth.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/json_reader.hpp"
#include "tracker/models/issues.hpp"

namespace {

using namespace vorn;
using nlohmann::ordered_json;
namespace json = vorn::tracker::json;
namespace models = vorn::tracker::models;

// A record read through its shape (what decode does) and read from the whole
// document: the compact text written back, or the error with its position.
template <class T>
std::pair<std::string, std::string> shaped_and_whole(const std::string& body) {
    auto read = [&](auto&& reader) {
        try {
            return json::encode(reader());
        } catch (const json::DecodeError& e) {
            return "error: " + std::string(e.what());
        }
    };
    return {read([&] { return json::decode<T>(body); }),
            read([&] { return vorn::tracker::record::deserialize<T>(json::parse(body).root, body); })};
}

// A status line of this process's /proc entry, in KiB.
long status_kib(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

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
    auto value = vorn::tracker::json::decode<ordered_json>(
        R"({"z":0,"b":1,"a":2,"b":3,"n":[-1,18446744073709551615,0.5,null]})");
    EXPECT_EQ(value.dump(), R"({"z":0,"b":3,"a":2,"n":[-1,18446744073709551615,0.5,null]})");

    auto list = vorn::tracker::json::decode<std::vector<ordered_json>>(R"([{"y":1,"x":2},"s"])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dump(), R"({"y":1,"x":2})");
    EXPECT_THROW(vorn::tracker::json::decode<std::vector<ordered_json>>("{}"), vorn::tracker::json::DecodeError);
}

TEST(JsonReader, ParsingBuildsOnlyWhatTheShapeTakes) {
    const auto doc = json::parse(
        R"({"junk":[1,{"a":2}],"idReadable":{"x":[3]},"summary":"s","customFields":{"y":4},"sprints":[["1","S",true,null,null,false,{"z":5}]]})",
        vorn::tracker::record::shape_of<models::Issue>());
    const auto& members = doc.root.object;
    ASSERT_EQ(members.size(), 4u);  // no "junk"
    EXPECT_EQ(members[0].key, "idReadable");
    EXPECT_TRUE(members[0].value.object.empty());  // a text's place: only the kind
    EXPECT_EQ(members[1].value.string, "s");
    EXPECT_TRUE(members[2].value.object.empty());  // a list's place
    const auto& sprint = members[3].value.array.at(0).array;
    ASSERT_EQ(sprint.size(), 7u);  // the surplus element is counted
    EXPECT_TRUE(sprint[6].is_null());
}

TEST(JsonReader, ReadingThroughTheShapeMatchesReadingTheWholeDocument) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::vector<std::string> issues = {
        R"({"junk":[{"a":1}],"idReadable":"A","sprints":[{"id":"1","name":"S","x":{}}]})",
        R"({"junk":[{"a":1}],"idReadable":5})",
        R"({"idReadable":{"a":[1,2]},"x":1})",
        "{\"idReadable\":\n[1,\n2]}",
        R"({"idReadable":"A","customFields":{"a":1}})",
        R"({"idReadable":"A","customFields":[{"name":"N","extra":[1,2],"value":{"deep":[1,{"k":"v"}],"k":0,"k":1}}]})",
        R"({"x":{},"idReadable":"A","y":[],"idReadable":"B"})",
        R"(["A",null,null,null,[],[],{"x":[1]},[2]])",
        R"(["A",null,null,null,[["N",{"v":[1]}]],[["1","S"]]])",
        R"({"junk":[1,],"idReadable":"A"})",
        R"({"junk":)" + nested(json::max_depth) + R"(,"idReadable":"A"})",
        R"({"idReadable":"A","summary":)" + nested(json::max_depth) + "}",
    };
    for (const auto& body : issues) {
        const auto [shaped, whole] = shaped_and_whole<std::vector<models::Issue>>("[" + body + "]");
        EXPECT_EQ(shaped, whole) << body;
    }
    const auto [shaped,
                whole] = shaped_and_whole<models::Activity>(R"({"id":"a","zz":[1],"added":{"b":1,"a":[{}],"b":2}})");
    EXPECT_EQ(shaped, whole);
}

TEST(JsonReader, AnUnreadBulkIsNotBuilt) {
    // The peak resident memory is set back to the present before decoding.
    if (!(std::ofstream("/proc/self/clear_refs") << "5").flush() || status_kib("VmHWM") < 0) {
        GTEST_SKIP() << "this system does not let a process reset its peak memory";
    }
    // 30 MB answers whose bulk is one member no record names, of small values
    // (built, each would cost many times its text).
    const std::vector<std::pair<std::string, std::string>> bulks = {
        {R"([{"idReadable":"A-1","unknown":[)", "1,"},
        {R"([{"idReadable":"A-1","customFields":[{"name":"F","unknown":[)", R"({"a":[1,"x"]},)"},
    };
    for (const auto& [head, piece] : bulks) {
        std::string body = head;
        body.reserve(30'100'000);
        while (body.size() < 30'000'000) body += piece;
        body += "0]";
        body += body.find("customFields") != std::string::npos ? "}]}]" : "}]";
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = status_kib("VmRSS");
        const auto issues = json::decode<std::vector<models::Issue>>(body);
        const long growth = status_kib("VmHWM") - before;
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_LT(growth, 16 * 1024) << head << ": decoding a 30 MB answer grew the peak by " << growth << " KiB";
    }
}

TEST(JsonReader, RawObjectsOfManyMembersReadInLinearTime) {
    // Members k0..k{n-1}, one name given twice far apart: kept in its first
    // place with its last value. Looking each name up among the members read
    // so far would make eight times the members cost some sixty times more.
    auto body_of = [](int members) {
        std::string body = R"({"k0":"first",)";
        for (int i = 1; i < members; ++i) body += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        return body + R"("k0":"last","end":true})";
    };
    const std::string small = body_of(1'000), large = body_of(8'000);
    ordered_json small_value, value;  // each step replaces a value of its own size
    const double ratio = vorn::testing::cost_ratio([&] { small_value = json::decode<ordered_json>(small); },
                                                   [&] { value = json::decode<ordered_json>(large); });
    ASSERT_EQ(value.size(), 8'001u);
    EXPECT_EQ(value.begin().key(), "k0");
    EXPECT_EQ(value.at("k0"), "last");
    EXPECT_EQ(value.at("k7999"), 7999);
    EXPECT_EQ(std::prev(value.end()).key(), "end");
    EXPECT_LT(ratio, vorn::testing::linear_growth_limit(8))
        << "eight times the members cost " << ratio << " times as much";
}

TEST(JsonReader, MalformedTextFails) {
    const std::vector<std::string> bodies = {
        "",
        "   ",
        "{",
        "[1,]",
        "{\"a\" 1}",
        "tru",
        "{\"a\":1} x",
        "[1] [2]",
        "\"\xff\"",
        "{'a':1}",
        "[1, // note\n2]",
        "NaN",
        "\"unterminated",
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
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(nested(vorn::tracker::json::max_depth + 1, "[", "]")),
                 vorn::tracker::json::DecodeError);
    // Hostile depths, also unterminated and inside a record's members.
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(std::string(1'000'000, '[')),
                 vorn::tracker::json::DecodeError);
    EXPECT_THROW(vorn::tracker::json::decode<ordered_json>(nested(100'000, "{\"a\":", "}")),
                 vorn::tracker::json::DecodeError);
    EXPECT_THROW(vorn::tracker::json::decode<vorn::tracker::models::Issue>(
                     R"({"idReadable":"A","customFields":[{"name":"F","value":)" + nested(100'000, "[", "]") + "}]}"),
                 vorn::tracker::json::DecodeError);
}

}  // namespace
