// Any bytes as a tracker answer body, read as one of the kinds the program
// asks the tracker for (a record, a list of records, a raw JSON value), chosen
// by the first byte.
//
// A body the reader refuses fails as DecodeError and nothing else (anything
// else escaping would end the program as a crash). A body it accepts can be
// written as the program's JSON output, and that output reads back as the
// same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "tracker/json_codec.hpp"
#include "tracker/models/articles.hpp"
#include "tracker/models/boards_sprints.hpp"
#include "tracker/models/common.hpp"
#include "tracker/models/issues.hpp"
#include "tracker/models/projects_users.hpp"
#include "tracker/models/work_items.hpp"

namespace {

namespace json = vorn::tracker::json;
namespace record = vorn::tracker::record;
namespace m = vorn::tracker::models;

template <class T>
struct Writable : std::bool_constant<record::use_of<T>() != record::Use::read_only> {};
template <>
struct Writable<nlohmann::ordered_json> : std::true_type {};
template <class T, class A>
struct Writable<std::vector<T, A>> : Writable<T> {};

template <class T>
void read_as(std::string_view body) {
    T value;
    try {
        value = json::decode<T>(body);
    } catch (const json::DecodeError&) {
        return;
    }
    if constexpr (Writable<T>::value) {
        const std::string written = json::encode(value);
        std::string again;
        try {
            again = json::encode(json::decode<T>(written));
        } catch (const json::DecodeError& e) {
            vorn::fuzz::broken("the program's own JSON output does not read back", written + "\n" + e.what());
        }
        if (again != written)
            vorn::fuzz::broken("written, read back and written again differs", written + "\n" + again);
        (void)json::to_pretty_json(value);
    }
}

using Reader = void (*)(std::string_view);

// Append new kinds at the end: a seed's first byte is its index here.
template <class T>
constexpr std::pair<Reader, Reader> one_and_list() {
    return {&read_as<T>, &read_as<std::vector<T>>};
}

constexpr std::pair<Reader, Reader> kinds[] = {
    one_and_list<nlohmann::ordered_json>(),  // 0, 1
    one_and_list<m::Issue>(),                // 2, 3
    one_and_list<m::CustomField>(),
    one_and_list<m::Sprint>(),
    one_and_list<m::AgileBoard>(),
    one_and_list<m::User>(),
    one_and_list<m::Author>(),
    one_and_list<m::Project>(),
    one_and_list<m::BundleValue>(),
    one_and_list<m::Article>(),  // 18, 19
    one_and_list<m::ArticleRef>(),
    one_and_list<m::ArticleProjectRef>(),
    one_and_list<m::ArticleTag>(),
    one_and_list<m::IssueComment>(),  // 26, 27
    one_and_list<m::Attachment>(),    // 28, 29
    one_and_list<m::IssueLinkType>(),
    one_and_list<m::IssueLink>(),
    one_and_list<m::WorkDuration>(),
    one_and_list<m::WorkItem>(),  // 36, 37
    one_and_list<m::WorkItemFull>(),
    one_and_list<m::Activity>(),  // 40, 41
    one_and_list<m::ActivityCategory>(),
    one_and_list<m::ActivityField>(),
    one_and_list<m::ActivityCustomFieldRef>(),
    one_and_list<m::AssignedIssue>(),
    one_and_list<m::WorkItemDateOnly>(),
    one_and_list<m::CustomFieldsOnly>(),  // 52, 53
};
constexpr std::size_t kind_count = 2 * std::size(kinds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t kind = data[0];
    if (kind >= kind_count) kind %= kind_count;
    const auto& pair = kinds[kind / 2];
    const Reader read = kind % 2 == 0 ? pair.first : pair.second;
    read(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
