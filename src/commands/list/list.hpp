#pragma once
// `vorn list`: the issues matching a search (by default the unresolved issues
// assigned to the current user), fetched page by page with their sprints,
// grouped by project and ordered by issue number, shown as a table with a
// count line or as flattened JSON objects.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "cli/args/list.hpp"
#include "commands/context.hpp"
#include "config/config.hpp"
#include "tracker/client.hpp"
#include "tracker/models/issues.hpp"

namespace vorn::commands::list {

// The part after the last "-" as a decimal number (one leading "+" allowed);
// 0 without "-", for an empty part, a lone "+", any other character, or a
// number beyond 64 bits.
std::uint64_t issue_number(std::string_view issue_id);

// An issue's row of the table: a place for its number, given once the order
// is known, then its cells.
using Row = std::vector<std::string>;
constexpr std::size_t kRowId = 1;  // the issue id's cell
Row table_row(const tracker::models::Issue& issue);

// The table of `rows` in their order, numbered, followed by the count line
// ("3 issues", "1 issue"), fitted to `terminal_width` when there is one.
std::string table_text(std::vector<Row> rows, std::optional<std::size_t> terminal_width);

// `project`: a stable sort of `items` by (project prefix as unsigned bytes,
// issue number) of the id each has, the prefix being the part before the
// id's last "-" (the whole id without one); `none` keeps their order.
template <class Item, class IdOf>
void group_items(std::vector<Item>& items, cli::ListGroupBy group_by, IdOf id_of) {
    if (group_by == cli::ListGroupBy::None || items.size() < 2) return;
    struct Key {
        std::string_view prefix;  // a view into the item's own id
        std::uint64_t number;
        std::size_t position;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view id = id_of(items[i]);
        const auto dash = id.rfind('-');
        keys.push_back({dash == std::string_view::npos ? id : id.substr(0, dash), issue_number(id), i});
    }
    // string_view compares like memcmp: byte by byte as unsigned bytes, a
    // shorter prefix of the longer text first.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (const int c = a.prefix.compare(b.prefix); c != 0) return c < 0;
        return a.number < b.number;
    });
    std::vector<Item> ordered;
    ordered.reserve(items.size());
    for (const auto& key : keys) ordered.push_back(std::move(items[key.position]));
    items = std::move(ordered);
}

// One issue's JSON object without its raw "customFields": "idReadable",
// "summary", one key per custom field with its display text (a repeated name
// keeps the first one's place and takes the last one's value; the names of
// the other keys and "" are left out), and "sprints".
nlohmann::ordered_json flatten_issue(const tracker::models::Issue& issue);

// One entry of the raw "customFields": {"name": ..., "value": ...}.
nlohmann::ordered_json raw_field_entry(const std::string& name, nlohmann::ordered_json value);

// The search text: the trimmed --query when it holds anything, else the text
// built from the filters (the configuration's board taking part). Throws the
// builder's refusal as a plain message, with a hint to the configuration's
// board.
std::string search_text(const cli::ListArgs& args, const ::vorn::config::Config& cfg);

// The command body against a ready client. The issues are read page by page,
// and each page is turned into what will be printed of it (table cells, or
// the text of its JSON objects) as soon as it arrives; equal raw custom field
// values are kept once.
void list(const cli::ListArgs& args, const ::vorn::config::Config& cfg, const tracker::Client& client,
          const Context& ctx);

// The active configuration, the client rule, then the body.
void run(const cli::ListArgs& args, const Context& ctx);

}  // namespace vorn::commands::list
