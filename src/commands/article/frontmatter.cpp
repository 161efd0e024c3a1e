/*
 * Reads and writes the article file's front matter. read finds the opening and closing "---"
 * fences, passes the text between them to parse_yaml, and keeps the rest as the body. parse_yaml
 * reads the eight known keys through the YAML reader and converts tags and updated with shape
 * checks. write emits the same keys in fixed order, and after the closing fence read drops exactly
 * the one empty line that write adds. from_article fills the record from a tracker article,
 * hashing the tracker's content.
 */
#include "commands/article/frontmatter.hpp"

#include <charconv>

#include <fmt/core.h>

#include "util/error.hpp"
#include "util/sha256.hpp"
#include "util/yaml.hpp"

namespace vorn::commands::article::frontmatter {

namespace {

constexpr std::string_view kMissingOpening =
    "missing opening `---` frontmatter fence; file was not produced by `vorn article pull`";
constexpr std::string_view kMissingClosing = "missing closing `---` frontmatter fence";

// A scalar is named with its text, any other node by its kind name; the key and the node's line
// and column follow.
[[noreturn]] void wrong_shape(const yaml::Node& node, std::string_view key, std::string_view expected) {
    const std::string what = node.kind == yaml::Node::Kind::Scalar ? fmt::format("string `{}`", node.text)
                                                                   : std::string(yaml::kind_name(node));
    throw Error(fmt::format("invalid type: {} for key `{}`, expected {} at line {} column {}", what, key, expected,
                            node.mark.line, node.mark.column));
}

// A plain YAML integer: decimal with an optional sign, or 0x / 0o.
std::int64_t read_integer(const yaml::Node& node, std::string_view key) {
    // Only a plain scalar counts: a quoted '5' is refused even though it holds digits.
    if (node.kind != yaml::Node::Kind::Scalar || !node.plain || node.text.empty()) wrong_shape(node, key, "an integer");
    std::string_view digits = node.text;
    bool negative = false;
    if (digits.front() == '-' || digits.front() == '+') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // The base prefix is looked for after the sign: "-0x10" becomes negative with base 16 and
    // digits "10", giving -16. "0X10" stays base 10 and fails at the X.
    if (digits.starts_with("0x")) base = 16;
    else if (digits.starts_with("0o")) base = 8;
    if (base != 10) digits.remove_prefix(2);
    // Parsed without the sign so that the most negative value still fits.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // from_chars gets no sign, so "--5" fails here, and a lone "-" leaves digits empty.
    if (digits.empty() || end != digits.data() + digits.size() || ec == std::errc::invalid_argument)
        wrong_shape(node, key, "an integer");
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
    // Negative values allow one more than INT64_MAX. "-9223372036854775808" has magnitude kMax+1
    // and is accepted; the same digits without "-" are out of range.
    if (ec == std::errc::result_out_of_range || magnitude > kMax + (negative ? 1 : 0))
        throw Error(
            fmt::format("invalid value: `{}` for key `{}` is out of range for a 64-bit integer at line {} column {}",
                        node.text, key, node.mark.line, node.mark.column));
    // INT64_MIN is returned directly because negating kMax+1 cast to int64 would overflow.
    if (negative) return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::vector<std::string> read_tags(const yaml::Node& node) {
    // `tags:` with nothing after it is an empty list.
    if (node.kind == yaml::Node::Kind::Scalar && node.plain && node.text.empty()) return {};
    // Anything else but a sequence is refused. Items may be plain or quoted scalars, but not
    // nested lists or mappings.
    if (node.kind != yaml::Node::Kind::Sequence) wrong_shape(node, "tags", "a sequence of strings");
    std::vector<std::string> tags;
    tags.reserve(node.items.size());
    for (const auto& item : node.items) {
        if (item.kind != yaml::Node::Kind::Scalar) wrong_shape(item, "tags", "a string");
        tags.push_back(item.text);
    }
    return tags;
}

ArticleFrontmatter parse_yaml(std::string_view yaml_text) {
    const auto mapping = yaml::read_mapping(yaml_text,
                                            {"id", "id_readable", "summary", "project", "parent", "tags", "updated",
                                             "content_sha256"},
                                            "struct ArticleFrontmatter");
    ArticleFrontmatter fm;
    // With no mapping read, every field keeps its default.
    if (!mapping) return fm;
    fm.id = mapping->text("id");
    fm.id_readable = mapping->text("id_readable");
    fm.summary = mapping->text("summary");
    fm.project = mapping->text("project");
    fm.parent = mapping->text("parent");
    if (const auto* tags = mapping->find("tags")) fm.tags = read_tags(*tags);
    // An absent `updated` stays 0.
    if (const auto* updated = mapping->find("updated")) fm.updated = read_integer(*updated, "updated");
    fm.content_sha256 = mapping->text("content_sha256");
    return fm;
}

}  // namespace

ArticleFrontmatter ArticleFrontmatter::from_article(const tracker::models::Article& article) {
    ArticleFrontmatter fm;
    fm.id = article.id;
    fm.id_readable = article.idReadable;
    fm.summary = article.summary;
    // An article without a project leaves `project` empty, which resolve_project treats as unset.
    if (article.project) fm.project = article.project->shortName;
    // The parent's internal id: push and create send it back as a reference.
    if (article.parentArticle) fm.parent = article.parentArticle->id;
    fm.tags.reserve(article.tags.size());
    for (const auto& tag : article.tags) fm.tags.push_back(tag.name);
    fm.updated = article.updated;
    // Hashed over the tracker's content, not over any local body, so push can tell a local edit
    // from the state last pulled.
    fm.content_sha256 = sha256_hex(article.content);
    return fm;
}

ArticleFile read(std::string_view text) {
    std::size_t start = 0;
    // The fence must start at the first byte. Create's check trims leading white space first, so "
    // ---" there reaches this branch and fails as a missing opening fence.
    if (text.starts_with("---\r\n")) start = 5;
    else if (text.starts_with("---\n")) start = 4;
    else throw Error(std::string(kMissingOpening));

    // The closing fence is a line that is exactly "---" once its run of line
    // end characters is taken off; nothing else is trimmed.
    std::size_t line = start;
    std::size_t after_fence = std::string_view::npos;
    // Walks the text line by line. "---\r\r\n" closes because all trailing CR and LF are removed,
    // while "--- " with a trailing space does not.
    while (line < text.size()) {
        const std::size_t lf = text.find('\n', line);
        const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view content = text.substr(line, next - line);
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);
        if (content == "---") {
            after_fence = next;
            break;
        }
        line = next;
    }
    // A final "---" with no line end still closes, since its next position is the text's end.
    if (after_fence == std::string_view::npos) throw Error(std::string(kMissingClosing));

    ArticleFile file;
    file.frontmatter = with_context("parse YAML frontmatter",
                                    [&] { return parse_yaml(text.substr(start, line - start)); });
    std::string_view body = text.substr(after_fence);
    // Only one empty line is dropped; any further blank lines stay in the body.
    if (body.starts_with("\r\n")) body.remove_prefix(2);
    else if (body.starts_with("\n")) body.remove_prefix(1);
    file.body.assign(body);
    return file;
}

std::string write(const ArticleFrontmatter& fm, std::string_view body) {
    const std::string yaml_text = with_context("serialize frontmatter", [&] {
        yaml::MappingWriter w;
        w.text("id", fm.id);
        w.text("id_readable", fm.id_readable);
        w.text("summary", fm.summary);
        w.text("project", fm.project);
        w.text("parent", fm.parent);
        w.texts("tags", fm.tags);
        w.integer("updated", fm.updated);
        w.text("content_sha256", fm.content_sha256);
        return w.finish();
    });
    std::string out;
    // 9 covers the two fence lines of four bytes each and the one empty line.
    out.reserve(yaml_text.size() + body.size() + 9);
    out += "---\n";
    out += yaml_text;
    out += "---\n\n";
    out += body;
    return out;
}

std::string sha256_hex(std::string_view text) { return sha256::hex(text); }

}  // namespace vorn::commands::article::frontmatter
