/*
 * Tests the tracker API calls for attachments, work items, link types and the work check against a
 * FakeTracker that the AttachmentsWork fixture fills with canned answers. Table tests clear the
 * recorded requests before each case and compare the exact request lines, bodies included, so each
 * case sees only its own traffic. Failure tables record how many requests went out, which
 * separates checks made before any network use from errors the tracker returns. The work check and
 * the base-path download tests build their own FakeTracker and client, because they need routes or
 * a base URL the fixture does not give.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/api_test_support.hpp"
#include "support/files.hpp"
#include "util/log.hpp"
#include "tracker/api/attachments_work.hpp"

using vorn::testing::api_error_of;
using vorn::testing::FakeTracker;
using vorn::testing::Reply;
using vorn::testing::sent_with_bodies;
using vorn::testing::TempDir;
using vorn::testing::TrackerTest;
using vorn::testing::write_text;
using vorn::tracker::ApiError;
using vorn::tracker::Client;
using vorn::tracker::models::Attachment;
using Strings = std::vector<std::string>;
namespace stdfs = std::filesystem;

namespace {

// Field selector shared by the attachment list, the upload and every expected target; a change
// here must match in each expected request line.
constexpr const char* kAttachmentFields = "?fields=id,name,url,size,mimeType,created,author(login,fullName)";
// One attachment whose url is a path on the tracker; the list and upload routes both answer with
// this array, so either call yields id 8-1.
constexpr const char* kAttachmentJson =
    R"([{"id":"8-1","name":"a.txt","url":"/api/files/8-1?sign=x","size":5,"mimeType":"text/plain","created":1,)"
    R"("author":{"login":"jane","fullName":"Jane"}}])";

// The routes registered in the constructor answer every test in the fixture unless a test scripts
// replies over them; scratch files live in a temporary folder.
struct AttachmentsWork : TrackerTest {
    TempDir scratch;
    // Set after scratch because members are initialised in declaration order; swapping the two
    // would read the path of a TempDir not yet built.
    stdfs::path folder = scratch.path();

    AttachmentsWork() {
        tracker.on("GET", "/api/issues/{id}/attachments", [](const auto&) { return Reply::json(kAttachmentJson); });
        tracker.on("POST", "/api/issues/{id}/attachments", [](const auto&) { return Reply::json(kAttachmentJson); });
        // Six bytes with an embedded NUL, built with an explicit length so the literal is not cut
        // at the zero byte; downloads must keep every byte.
        tracker.on("GET", "/api/files/{id}", [](const auto&) { return Reply::text(200, std::string("by\0tes", 6)); });
        tracker.on("DELETE", "/api/issues/{id}/attachments/{a}", [](const auto&) { return Reply::text(200, "ok"); });
        // The answer is plain text, not a work item record, which lets the add case show that an
        // answer that does not parse still counts as success.
        tracker.on("POST", "/api/issues/{id}/timeTracking/workItems",
                   [](const auto&) { return Reply::text(200, "fine"); });
        tracker.on("GET", "/api/issues/{id}/timeTracking/workItems", [](const auto&) {
            return Reply::json(R"([{"id":"9-1","date":100,"duration":{"minutes":90,"presentation":"1h 30m"},)"
                               R"("author":{"login":"jane"},"text":"Fix"}])");
        });
        tracker.on("DELETE", "/api/issues/{id}/timeTracking/workItems/{w}",
                   [](const auto&) { return Reply::text(200, ""); });
        tracker.on("GET", "/api/issueLinkTypes", [](const auto&) {
            return Reply::json(R"([{"name":"Depend","localizedName":null,"sourceToTarget":"depends on",)"
                               R"("targetToSource":"is required for","directed":true}])");
        });
    }

    // Writes the content under the scratch folder and returns the full path, so uploads read a
    // real file.
    stdfs::path file(const std::string& name, const std::string& content) const {
        const stdfs::path p = folder / name;
        write_text(p, content);
        return p;
    }
};

// Only id, name and url are set; the error texts below quote the name and id, so they must stay
// "a.txt" and "8-1".
Attachment attachment_at(std::string url) {
    Attachment a;
    a.id = "8-1";
    a.name = "a.txt";
    a.url = std::move(url);
    return a;
}

// The attachment's bytes, collected from the pieces as they arrive.
std::string download_whole(const vorn::tracker::Client& client, const vorn::tracker::models::Attachment& attachment) {
    std::string bytes;
    // The callback receives the body in pieces; appending them in order rebuilds the whole file.
    const auto size = vorn::tracker::api::download_attachment(client, attachment,
                                                              [&](std::string_view piece) { bytes.append(piece); });
    // The returned size must equal the bytes handed to the callback, so a count that disagrees
    // with the pieces fails here.
    EXPECT_EQ(size, bytes.size());
    return bytes;
}

}  // namespace

TEST_F(AttachmentsWork, EachOperationSendsItsExactRequest) {
    const std::string attachments = std::string("/attachments") + kAttachmentFields;
    struct Case {
        const char* name;
        std::function<void(const vorn::tracker::Client&)> run;
        std::string expected;
    };
    // Ids holding a blank or slash are encoded as one path segment: "A B/1" becomes "A%20B%2F1"
    // and "8 1" becomes "8%201". The download url is sent as given, so its "%2F" is not encoded
    // twice. Adding 90 minutes sends the presentation "90m" and keeps a one-blank text, which
    // passes the description check that an empty text fails. Lists expect one request at $skip=0,
    // since a one-item answer is a short page.
    const std::vector<Case> cases = {
        {"list attachments, id encoded",
         [](const vorn::tracker::Client& c) {
             EXPECT_EQ(vorn::tracker::api::list_attachments(c, "A B/1").at(0).url, "/api/files/8-1?sign=x");
         },
         "GET /api/issues/A%20B%2F1" + attachments + "&$top=100&$skip=0"},
        {"delete attachment",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::delete_attachment(c, "ABC-1", "8 1"); },
         "DELETE /api/issues/ABC-1/attachments/8%201"},
        {"download: the tracker's url after the base url, unchanged",
         [](const vorn::tracker::Client& c) {
             EXPECT_EQ(download_whole(c, attachment_at("/api/files/8-1?sign=a%2Fb")), std::string("by\0tes", 6));
         },
         "GET /api/files/8-1?sign=a%2Fb"},
        {"add work item: duration then text, no date; an answer that is no record is success",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::add_work_item(c, "ABC-1", 90, " "); },
         R"(POST /api/issues/ABC-1/timeTracking/workItems?fields=date,duration(minutes),author(login),text {"duration":{"presentation":"90m"},"text":" "})"},
        {"list work items",
         [](const vorn::tracker::Client& c) {
             EXPECT_EQ(vorn::tracker::api::list_work_items(c, "ABC-1").at(0).duration.presentation, "1h 30m");
         },
         "GET /api/issues/ABC-1/timeTracking/workItems?fields=id,date,duration(minutes,presentation),author(login,fullName),text&$top=100&$skip=0"},
        {"delete work item",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::delete_work_item(c, "ABC-1", "9/1"); },
         "DELETE /api/issues/ABC-1/timeTracking/workItems/9%2F1"},
        {"link types",
         [](const vorn::tracker::Client& c) {
             const auto types = vorn::tracker::api::list_link_types(c);
             ASSERT_EQ(types.size(), 1u);
             EXPECT_EQ(types[0].sourceToTarget, "depends on");
             EXPECT_FALSE(types[0].localizedName.has_value());
         },
         "GET /api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed&$top=100&$skip=0"},
    };
    // Each case starts from an empty request log, so the comparison holds only the one request
    // that case makes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        c.run(client);
        // sent_with_bodies renders each request as method and target, followed by the body when
        // there is one, as the POST case shows.
        EXPECT_EQ(sent_with_bodies(tracker), Strings{c.expected});
    }
}

TEST_F(AttachmentsWork, UploadSendsOneFilePartNamedAfterThePathsLastComponent) {
    // The name holds a blank and the content holds CRLF and a NUL, 10 bytes in all, to show that
    // both reach the multipart body unaltered.
    const auto path = file("report 1.txt", std::string("line\r\n\0end", 10));
    const auto created = vorn::tracker::api::upload_attachment(client, "ABC-1", path);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].id, "8-1");

    const auto requests = tracker.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, std::string("/api/issues/ABC-1/attachments") + kAttachmentFields);
    const std::string type = requests[0].header("Content-Type").value_or("");
    // rfind from position 0 only tests whether the header starts with the prefix.
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    // The boundary is whatever follows the first '='; the expected body is rebuilt around it
    // because the test does not fix its value.
    const std::string boundary = type.substr(type.find('=') + 1);
    // One part named "file" whose filename is the last path component with its blank kept, then
    // the raw bytes and the closing boundary.
    EXPECT_EQ(requests[0].body, "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"report 1.txt\"\r\n\r\n" +
                                    std::string("line\r\n\0end", 10) + "\r\n--" + boundary + "--\r\n");
}

// Cases with zero requests are refused before anything is sent, and their whole message is
// compared; a request error is compared only by its start, because the rest holds the server URL.
TEST_F(AttachmentsWork, FailuresAndWhatTheySend) {
    const auto missing = folder / "missing.txt";
    // The name bytes are not valid UTF-8, so the upload is refused by name and no request is sent.
    const auto bad_name = file("\xff\xfe.bin", "data");
    // Only the list route is scripted to refuse; the fixture's other routes stay in place.
    tracker.script("GET", "/api/issues/{id}/attachments", {Reply::text(404, "no issue")});
    struct Case {
        const char* name;
        std::function<void(const vorn::tracker::Client&)> run;
        std::string message;  // the error's text, or its beginning for request errors
        std::size_t requests;
    };
    // With minutes 0 and an empty description both wrong, the minutes message wins, so minutes are
    // checked first. A missing file and a folder report the OS error text and number. A url
    // starting with "@" is refused just like a foreign host, since neither is a path on the
    // tracker.
    const std::vector<Case> cases = {
        {"minutes come first",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::add_work_item(c, "ABC-1", 0, ""); },
         "minutes must be positive", 0},
        {"empty description",
         [](const vorn::tracker::Client& c) { vorn::tracker::api::add_work_item(c, "ABC-1", 5, ""); },
         "description is required", 0},
        {"upload of a missing file",
         [&](const vorn::tracker::Client& c) { vorn::tracker::api::upload_attachment(c, "ABC-1", missing); },
         "read " + missing.string() + ": No such file or directory (os error 2)", 0},
        {"upload of a folder",
         [&](const vorn::tracker::Client& c) { vorn::tracker::api::upload_attachment(c, "ABC-1", folder); },
         "read " + folder.string() + ": Is a directory (os error 21)", 0},
        {"upload of a file whose name is not UTF-8",
         [&](const vorn::tracker::Client& c) { vorn::tracker::api::upload_attachment(c, "ABC-1", bad_name); },
         "invalid filename: " + (folder / "\xEF\xBF\xBD\xEF\xBF\xBD.bin").string(), 0},
        {"download without url", [](const vorn::tracker::Client& c) { download_whole(c, attachment_at("")); },
         "attachment 'a.txt' (id 8-1) has no download url", 0},
        {"download from another host",
         [](const vorn::tracker::Client& c) { download_whole(c, attachment_at("https://elsewhere.example/f")); },
         "attachment 'a.txt' (id 8-1) has a download url that is not a path on the tracker: "
         "'https://elsewhere.example/f'",
         0},
        {"download from a relative url",
         [](const vorn::tracker::Client& c) { download_whole(c, attachment_at("@elsewhere.example/f")); },
         "attachment 'a.txt' (id 8-1) has a download url that is not a path on the tracker: '@elsewhere.example/f'", 0},
        {"refused list", [](const vorn::tracker::Client& c) { vorn::tracker::api::list_attachments(c, "ABC-1"); },
         "HTTP 404 from", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.clear_requests();
        // api_error_of runs the call and returns the ApiError it throws.
        const vorn::tracker::ApiError e = api_error_of([&] { c.run(client); });
        if (c.requests == 0) {
            EXPECT_EQ(e.message(), c.message) << e.debug();
        } else {
            EXPECT_EQ(e.message().substr(0, c.message.size()), c.message) << e.debug();
        }
        // Counts the requests actually sent, whichever branch compared the message.
        EXPECT_EQ(tracker.request_count(), c.requests);
    }
}

TEST_F(AttachmentsWork, CheckWorkListsIssuesWithoutWorkInTheWindowAndSkipsThoseItCannotRead) {
    // The window runs from 1000 to 2000 ms. Among the answers below, an item dated 1000 counts for
    // A-1, one dated 2000 does not count for A-2, and 1999 counts for "A 5". So A-2, and A-4 with
    // no items, are missing, while A-3 answers 403 and is only counted as unchecked.
    constexpr vorn::tracker::models::Millis start = 1'000, end = 2'000;
    FakeTracker t;
    // A client of its own, so its routes and recorded requests stay apart from the fixture's
    // tracker.
    vorn::tracker::Client c{t.url(), "token"};
    t.on("GET", "/api/issues", [](const auto&) {
        return Reply::json(
            R"([{"idReadable":"A-1","summary":"at start","updated":5},{"idReadable":"A-2","summary":"at end"},)"
            R"({"idReadable":"A-3","summary":"unreadable"},{"idReadable":"A-4","summary":"none"},)"
            R"({"idReadable":"A 5","summary":"inside"}])");
    });
    t.on("GET", "/api/issues/{id}/timeTracking/workItems", [](const auto& r) {
        const std::string& id = r.params.at("id");
        if (id == "A-1") return Reply::json(R"([{"date":999},{"date":1000}])");
        if (id == "A-2") return Reply::json(R"([{"date":2000},{"date":-5}])");
        if (id == "A-3") return Reply::text(403, "hidden");
        if (id == "A 5") return Reply::json(R"([{"date":1999}])");
        return Reply::json("[]");
    });
    // Guards warnings in case the log handler is called from more than one thread.
    std::mutex mutex;
    Strings warnings;
    vorn::log::install(
        [&](const vorn::log::Event& ev) {
            std::lock_guard lock(mutex);
            std::string line = std::string(ev.target) + " " + std::string(ev.message);
            // Fields are appended as name=value after target and message, which gives the line
            // compared below.
            for (const auto& f : ev.fields) line += " " + f.name + "=" + std::get<std::string>(f.value);
            warnings.push_back(line);
        },
        nullptr);
    const auto check = vorn::tracker::api::check_work(c, start, end);
    // Reset at once, because the handler holds references to mutex and warnings, which are locals
    // of this test.
    vorn::log::reset();

    // Missing issues are reported as "id: summary", in the order the issue list gave them.
    EXPECT_EQ(check.missing, (Strings{"A-2: at end", "A-4: none"}));
    EXPECT_EQ(check.unchecked, 1u);
    // The single warning names the skipped issue and carries the full request error, target
    // included.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "vorn::vorn::api could not fetch work items for issue; skipping issue=A-3 error=HTTP 403 from " +
                  t.url() + "/api/issues/A-3/timeTracking/workItems?fields=id,date&$top=100&$skip=0: hidden");
    const auto requests = t.requests();
    // One issue list, then one work item read per issue, five in all; the last is for "A 5" with
    // its blank encoded.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].target, "/api/issues?fields=idReadable,summary,updated&query=for:me&$top=100&$skip=0");
    EXPECT_EQ(requests[5].target, "/api/issues/A%205/timeTracking/workItems?fields=id,date&$top=100&$skip=0");
}

TEST_F(AttachmentsWork, CheckWorkFailsOnlyWhenTheIssueListFails) {
    tracker.on("GET", "/api/issues", [](const auto&) { return Reply::text(401, "who are you"); });
    // A 401 on the issue list ends the check with an error that still carries the client error and
    // its status.
    const vorn::tracker::ApiError e = api_error_of([&] { vorn::tracker::api::check_work(client, 0, 1); });
    ASSERT_NE(e.client_error(), nullptr);
    EXPECT_EQ(e.client_error()->status(), 401);
}

// A tracker served under a path answers urls that already hold that path.
TEST(AttachmentDownload, UrlUnderTheBasePathIsJoinedToTheServerRoot) {
    struct Case {
        const char* base_path;
        const char* url;
        const char* requested;
    };
    // A base path matches only whole segments. "/trackers/..." and a url equal to "/tracker" with
    // nothing after it are appended like any other path, giving "/tracker/trackers/..." and
    // "/tracker/tracker". A trailing slash on the base path changes nothing, and an empty base
    // path leaves the url as it is.
    const std::vector<Case> cases = {
        {"/tracker", "/tracker/api/files/8-1?sign=x", "/tracker/api/files/8-1?sign=x"},
        {"/tracker/", "/tracker/api/files/8-1", "/tracker/api/files/8-1"},
        {"/a/b", "/a/b/api/files/8-1", "/a/b/api/files/8-1"},
        // Anything else is appended to the base URL as before.
        {"/tracker", "/api/files/8-1", "/tracker/api/files/8-1"},
        {"/tracker", "/trackers/api/files/8-1", "/tracker/trackers/api/files/8-1"},
        {"/tracker", "/tracker", "/tracker/tracker"},
        {"", "/api/files/8-1", "/api/files/8-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base_path) + " + " + c.url);
        FakeTracker tracker;
        const std::string requested = c.requested;
        // The route is the path without its query, so the signed query of the first case need not
        // match the route.
        tracker.always("GET", requested.substr(0, requested.find('?')), Reply::json("bytes"));
        // The base path is appended to the server URL, so the client's base URL carries it.
        const Client client(tracker.url() + c.base_path, "perm:token", vorn::testing::quick_client_options());
        EXPECT_EQ(download_whole(client, attachment_at(c.url)), "bytes");
        // Exactly one GET, with its query kept, shows that the url was joined once.
        EXPECT_EQ(vorn::testing::sent(tracker), Strings{"GET " + requested});
        tracker.clear_faults();
    }
}
