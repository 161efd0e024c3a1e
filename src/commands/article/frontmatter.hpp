#pragma once
// The article file: a YAML front matter between two "---" lines, an empty
// line, then the article's Markdown body byte for byte.
//
//   ---
//   id: 226-4
//   id_readable: DOC-A-17
//   summary: Release checklist
//   project: DOC
//   parent: ''
//   tags:
//   - howto
//   updated: 1793610000000
//   content_sha256: 9f86d0...
//   ---
//
//   # Release checklist
//
// The front matter records which tracker article the file belongs to and the
// state the tracker held when the file was written: `article push` compares
// the body with `content_sha256` (unchanged?) and the tracker's `updated` with
// the recorded one (stale?). Pure functions: no I/O.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tracker/models/articles.hpp"

namespace vorn::commands::article::frontmatter {

struct ArticleFrontmatter {
    std::string id;           // internal tracker id; push addresses the article by it
    std::string id_readable;  // project prefix and number
    std::string summary;
    std::string project;  // project short name
    std::string parent;   // the parent article's internal id (create looks up a readable one)
    std::vector<std::string> tags;
    std::int64_t updated = 0;    // the tracker's last-update instant, epoch milliseconds
    std::string content_sha256;  // of the body the tracker held

    // The front matter of an article as the tracker sent it; the hash is
    // taken over the tracker's content.
    static ArticleFrontmatter from_article(const tracker::models::Article& article);

    bool operator==(const ArticleFrontmatter&) const = default;
};

struct ArticleFile {
    ArticleFrontmatter frontmatter;
    std::string body;
};

// Splits a whole file into its front matter and its body. A file with
// "\r\n" line ends reads the same record as its "\n" twin; the body keeps its
// bytes. Missing keys take their defaults, keys other than the eight are
// skipped, a known key given twice is an error. Errors:
// "missing opening `---` frontmatter fence; file was not produced by `vorn article pull`",
// "missing closing `---` frontmatter fence", and "parse YAML frontmatter" over
// the YAML reader's message.
ArticleFile read(std::string_view text);

// The whole file for a front matter and a body: "---\n", the eight keys in
// fixed order, "---\n", "\n", the body unaltered. Texts are quoted only where
// the plain form would read back as something else. Fails with
// "serialize frontmatter" over the writer's message (text that is not UTF-8).
std::string write(const ArticleFrontmatter& frontmatter, std::string_view body);

// Lower-case hexadecimal SHA-256 of the bytes as they are.
std::string sha256_hex(std::string_view text);

}  // namespace vorn::commands::article::frontmatter
