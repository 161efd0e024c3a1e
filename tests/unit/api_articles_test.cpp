/*
 * Tests the article calls of the tracker API against the FakeTracker of the TrackerTest fixture.
 * Each test registers or scripts handlers for the article and project paths, calls one api
 * function through the fixture's client, then checks the exact request lines that were sent, the
 * request bodies, and the decoded result or error. Cases are table-driven and clear the recorded
 * requests first, so each case's checks see only the requests it caused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/api_test_support.hpp"
#include "tracker/api/articles.hpp"

using vorn::testing::api_error_of;
using vorn::testing::kProjectsPath;
using vorn::testing::Reply;
using vorn::testing::Request;
using vorn::testing::sent;
using vorn::testing::TrackerTest;
namespace api = vorn::tracker::api;

namespace {

// Projection expected on the single-article GET and on both POSTs, create and update. It is
// compared verbatim, so the order of its members matters.
constexpr const char* kFull =
    "fields=id,idReadable,summary,content,updated,created,hasChildren,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name),tags(id,name),visibility,reporter(login,fullName)";
// List path with its narrower projection. Each list case appends its own query, $top and $skip
// text to this.
constexpr const char* kList =
    "/api/articles?fields=id,idReadable,summary,updated,parentArticle(id,idReadable,summary),"
    "project(id,shortName,name)";
// Canned answer with every member named in kFull filled, so the get test can check that each one
// is read. Its ids, 226-1 and KB-A-1, are what the update tests compare against.
constexpr const char* kArticle = R"({"id":"226-1","idReadable":"KB-A-1","summary":"Guide","content":"Body",
    "updated":1700000000000,"created":1600000000000,"hasChildren":true,
    "parentArticle":{"id":"226-0","idReadable":"KB-A-0","summary":"Root"},
    "project":{"id":"0-1","shortName":"KB","name":"Knowledge"},"tags":[{"id":"6-1","name":"howto"}],
    "visibility":{"$type":"UnlimitedVisibility"},"reporter":{"login":"ann","fullName":"Ann"}})";

// The tests use the fixture's tracker and client members.
struct Articles : TrackerTest {};

using Opt = std::optional<std::string>;

}  // namespace

// The cases show the rule. A given project, even an empty one or one with a leading space, becomes
// "project: {P}" kept as is. The query follows after one space only if it holds a non-blank
// character. With no project, the query passes through unchanged, blank or not. For example, "KB"
// with "  setup guide " gives "project: {KB}", a space, then "  setup guide ".
TEST(ArticleQuery, ProjectInBracesThenNonBlankQuery) {
    struct Case {
        Opt project, query;
        std::string text;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, ""},
        {"KB", std::nullopt, "project: {KB}"},
        {"KB", "  setup guide ", "project: {KB}   setup guide "},
        {"KB", " \t", "project: {KB}"},
        {"KB", "", "project: {KB}"},
        {"", "x", "project: {} x"},
        {" Team Docs", std::nullopt, "project: { Team Docs}"},
        {std::nullopt, "  ", "  "},
        {std::nullopt, "summary: {a}", "summary: {a}"},
    };
    // The streamed text names the failing case by its project and query.
    for (const auto& c : cases) {
        EXPECT_EQ(api::build_article_query(c.project, c.query), c.text)
            << c.project.value_or("<none>") << " / " << c.query.value_or("<none>");
    }
}

TEST_F(Articles, GetArticleReadsEveryMember) {
    tracker.on("GET", "/api/articles/{id}", [](const Request&) { return Reply::json(kArticle); });
    const auto article = api::get_article(client, "KB-A-1");
    EXPECT_EQ(sent(tracker), std::vector<std::string>{std::string("GET /api/articles/KB-A-1?") + kFull});
    EXPECT_EQ(article.idReadable, "KB-A-1");
    EXPECT_EQ(article.content, "Body");
    EXPECT_TRUE(article.hasChildren);
    ASSERT_TRUE(article.parentArticle && article.project && article.reporter && article.visibility);
    EXPECT_EQ(article.parentArticle->idReadable, "KB-A-0");
    EXPECT_EQ(article.project->shortName, "KB");
    EXPECT_EQ(article.reporter->fullName, "Ann");
    ASSERT_EQ(article.tags.size(), 1u);

    // Clearing first means at(0) is the next call's request.
    tracker.clear_requests();
    // A space becomes %20 and a slash becomes %2F, so the id stays one path segment.
    api::get_article(client, "a b/c");
    EXPECT_EQ(tracker.requests().at(0).path, "/api/articles/a%20b%2Fc");

    // The script replaces the handler, so this lookup answers 404. The error must carry that
    // status as a client error.
    tracker.script("GET", "/api/articles/{id}", {Reply::text(404, "gone")});
    const auto e = api_error_of([&] { api::get_article(client, "KB-A-9"); });
    ASSERT_NE(e.client_error(), nullptr) << e.debug();
    EXPECT_EQ(e.client_error()->status(), 404);
}

TEST_F(Articles, ListArticlesFormsQueryAndCount) {
    tracker.on("GET", "/api/articles", [](const Request&) {
        return Reply::json(R"([{"id":"226-1","idReadable":"KB-A-1","summary":"Guide","updated":5},
                               {"id":"226-2","idReadable":"KB-A-2","summary":"Other","updated":6}])");
    });
    struct Case {
        Opt project, query;
        std::optional<std::uint32_t> top;
        std::string rest;  // after the projection
    };
    // With no top, the defaults $top=100&$skip=0 are sent. A given top, including 0 and the
    // largest uint32, is sent alone with no $skip. In the query, ':', '{' and '+' are
    // percent-escaped, so '+' is not read as a space. A blank query with no project is still sent,
    // as %20%20.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, "&$top=100&$skip=0"},
        {"KB", "setup guide", 10, "&query=project%3A%20%7BKB%7D%20setup%20guide&$top=10"},
        {"KB", "   ", std::nullopt, "&query=project%3A%20%7BKB%7D&$top=100&$skip=0"},
        {std::nullopt, "  ", std::nullopt, "&query=%20%20&$top=100&$skip=0"},
        {std::nullopt, "", 0, "&$top=0"},
        {std::nullopt, "a+b", 4294967295u, "&query=a%2Bb&$top=4294967295"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        const auto articles = api::list_articles(client, c.project, c.query, c.top);
        EXPECT_EQ(sent(tracker), std::vector<std::string>{"GET " + std::string(kList) + c.rest});
        ASSERT_EQ(articles.size(), 2u);
        EXPECT_EQ(articles[1].idReadable, "KB-A-2");
        // Not asked for by the list: read as absent.
        EXPECT_EQ(articles[0].content, "");
        EXPECT_FALSE(articles[0].project);
    }
}

// The lookups read; the POST is the one request of create_article, so that
// it can be sent on its own. A parent reference travels as a database id: a
// readable one is looked up first.
TEST_F(Articles, CreateArticleResolvesProjectAndParentThenPostsBody) {
    // Two projects are named "KB", and one is named "kb". The expected bodies all use 0-1, so the
    // match on the short name is case-sensitive and the first exact match is taken.
    tracker.on("GET", "/api/admin/projects", [](const Request&) {
        return Reply::json(
            R"([{"id":"0-0","shortName":"kb"},{"id":"0-1","shortName":"KB"},{"id":"0-2","shortName":"KB"}])");
    });
    // Every parent lookup answers 226-0, which is the id expected in the body when a readable
    // parent is given.
    tracker.on("GET", "/api/articles/{id}", [](const Request&) { return Reply::json(R"({"id":"226-0"})"); });
    tracker.on("POST", "/api/articles", [](const Request&) { return Reply::json(kArticle); });
    struct Case {
        std::string summary, content;
        Opt parent;
        std::vector<std::string> lookups;  // after the project's
        std::string body;
    };
    // Summary and content are sent untrimmed. An empty parent adds no lookup and no parentArticle.
    // A database id such as 226-17 goes straight into the body. A readable id is fetched with
    // fields=id, escaped in the path.
    const std::vector<Case> cases = {
        {"Guide", "Body", std::nullopt, {}, R"({"project":{"id":"0-1"},"summary":"Guide","content":"Body"})"},
        {"  Guide  ", "", "", {}, R"({"project":{"id":"0-1"},"summary":"  Guide  ","content":""})"},
        {"Guide",
         "x\ny",
         "KB-A-0",
         {"GET /api/articles/KB-A-0?fields=id"},
         R"({"project":{"id":"0-1"},"summary":"Guide","content":"x\ny","parentArticle":{"id":"226-0"}})"},
        {"Guide",
         "",
         "KB A/0",
         {"GET /api/articles/KB%20A%2F0?fields=id"},
         R"({"project":{"id":"0-1"},"summary":"Guide","content":"","parentArticle":{"id":"226-0"}})"},
        // A database id goes as it is.
        {"Guide",
         "",
         "226-17",
         {},
         R"({"project":{"id":"0-1"},"summary":"Guide","content":"","parentArticle":{"id":"226-17"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent.value_or("<none>"));
        tracker.clear_requests();
        // prepare_article only reads: the project list, then the parent lookup if one is needed.
        const auto prepared = api::prepare_article(client, "KB", c.summary, c.content, c.parent);
        std::vector<std::string> reads = {"GET " + kProjectsPath};
        reads.insert(reads.end(), c.lookups.begin(), c.lookups.end());
        EXPECT_EQ(sent(tracker), reads);
        tracker.clear_requests();
        // create_article then sends exactly one request, the POST.
        const auto created = api::create_article(client, prepared);
        EXPECT_EQ(created.idReadable, "KB-A-1");
        EXPECT_EQ(sent(tracker), std::vector<std::string>{"POST /api/articles?" + std::string(kFull)});
        EXPECT_EQ(tracker.requests().back().body, c.body);
    }
}

TEST_F(Articles, CreateArticleErrors) {
    tracker.on("GET", "/api/admin/projects",
               [](const Request&) { return Reply::json(R"([{"id":"0-1","shortName":"KB"}])"); });
    tracker.on("GET", "/api/articles/{id}", [](const Request& req) {
        return req.params.at("id") == "KB-A-0" ? Reply::json(R"({"id":"226-0"})") : Reply::text(404, "no such article");
    });
    tracker.on("POST", "/api/articles", [](const Request&) { return Reply::text(500, "down"); });
    struct Case {
        std::string project, summary;
        Opt parent;
        std::string message;
        std::size_t requests;
    };
    // The expected request counts show where each check stops. A blank project is reported before
    // a blank summary, with nothing sent. An unknown project, such as "kb" or "KB " with its
    // trailing space, stops after the project list, before any parent lookup. A missing parent
    // stops after two requests. A 500 on the POST is reported with its full URL and body after
    // three requests, so there is no retry. A summary that is not valid UTF-8 is refused before
    // anything is sent.
    const std::vector<Case> cases = {
        // The project is checked first.
        {" ", " ", std::nullopt, "project short name is required", 0},
        {"KB", "\t ", std::nullopt, "article summary is required", 0},
        {"kb", "Guide", "KB-A-9", "project 'kb' not found", 1},
        {"KB ", "Guide", std::nullopt, "project 'KB ' not found", 1},
        // A parent that does not exist is named, and nothing is sent.
        {"KB", "Guide", "KB-A-9", "parent article 'KB-A-9' not found", 2},
        // The POST is sent once.
        {"KB", "Guide", "KB-A-0", "HTTP 500 from " + tracker.url() + "/api/articles?" + kFull + ": down", 3},
        // A summary that cannot travel as JSON is refused before the lookups.
        {"KB", "caf\xe9", "KB-A-0", "the request holds text that is not valid UTF-8", 0},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        // Both calls sit in one lambda, so an error from either the prepare step or the create
        // step is captured.
        const auto e = api_error_of(
            [&] { api::create_article(client, api::prepare_article(client, c.project, c.summary, "", c.parent)); });
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(tracker.request_count(), c.requests) << c.message;
    }
}

TEST_F(Articles, UpdateArticleSendsGivenMembers) {
    // The answer is the article asked for.
    tracker.on("POST", "/api/articles/{id}", [](const Request& req) {
        // The handler echoes the asked id back as idReadable, so the answer always matches the
        // request and the check on update's answer passes.
        auto article = nlohmann::json::parse(kArticle);
        article["idReadable"] = req.params.at("id");
        return Reply::json(article.dump());
    });
    struct Case {
        Opt summary, content;
        std::string body;
    };
    // Only the members that are given go into the body. An empty summary is still sent, as "".
    const std::vector<Case> cases = {
        {std::nullopt, "new body", R"({"content":"new body"})"},
        {"", std::nullopt, R"({"summary":""})"},
        {"S", "C", R"({"summary":"S","content":"C"})"},
    };
    for (const auto& c : cases) {
        tracker.clear_requests();
        EXPECT_EQ(api::update_article(client, "KB A/1", c.summary, c.content).id, "226-1");
        EXPECT_EQ(sent(tracker), std::vector<std::string>{"POST /api/articles/KB%20A%2F1?" + std::string(kFull)});
        EXPECT_EQ(tracker.requests().back().body, c.body);
    }
    tracker.clear_requests();
    // With neither member given, the call fails before any request.
    const auto e = api_error_of([&] { api::update_article(client, "KB-A-1", std::nullopt, std::nullopt); });
    EXPECT_EQ(e.message(), "nothing to update: pass at least one of summary, content");
    EXPECT_EQ(tracker.request_count(), 0u);
}

// An answer for another article would tie the pushed file to that one.
TEST_F(Articles, UpdateArticleTakesOnlyTheArticleItAskedFor) {
    // Whatever is asked, the answer is article 226-1 (KB-A-1).
    tracker.on("POST", "/api/articles/{id}", [](const Request&) { return Reply::json(kArticle); });
    struct Case {
        std::string asked;
        std::string answered;  // "" for the answer taken
    };
    // An answer is accepted when the asked text equals its database id exactly, or its readable id
    // ignoring case, as with "kb-a-1". "226-01" is refused, so database ids are compared as text,
    // not as numbers.
    const std::vector<Case> cases = {
        {"226-1", ""},
        {"KB-A-1", ""},
        {"kb-a-1", ""},
        {"226-2", "226-1 (KB-A-1)"},
        {"KB-A-2", "226-1 (KB-A-1)"},
        {"226-01", "226-1 (KB-A-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        if (c.answered.empty()) {
            EXPECT_EQ(api::update_article(client, c.asked, "S", std::nullopt).id, "226-1");
            continue;
        }
        const auto e = api_error_of([&] { api::update_article(client, c.asked, "S", std::nullopt); });
        EXPECT_EQ(e.message(), "decode response from " + tracker.url() + "/api/articles/" + c.asked + "?" + kFull +
                                   ": the answer is article " + c.answered + ", not " + c.asked);
    }
}

TEST_F(Articles, DeleteArticleIgnoresAnswerBody) {
    // The replies are used in order. The first is a 200 whose body is not JSON, and it still
    // succeeds because the body is not read. The second is a 404, which must come back as a client
    // error.
    tracker.script("DELETE", "/api/articles/{id}", {Reply::text(200, "not json"), Reply::text(404, "no such article")});
    api::delete_article(client, "KB-A-1");
    const auto e = api_error_of([&] { api::delete_article(client, "KB-A-1"); });
    ASSERT_NE(e.client_error(), nullptr) << e.debug();
    EXPECT_EQ(e.client_error()->status(), 404);
    // A DELETE is sent with no projection query.
    EXPECT_EQ(sent(tracker), (std::vector<std::string>{"DELETE /api/articles/KB-A-1", "DELETE /api/articles/KB-A-1"}));
}
