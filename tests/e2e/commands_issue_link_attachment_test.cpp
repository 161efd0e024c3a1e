// `vorn issue link|unlink` and `issue attachment list|add|get|remove` through
// the built binary against the fake tracker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;
namespace stdfs = std::filesystem;

namespace {

const std::string kLinkTypes =
    "/api/issueLinkTypes?fields=name,localizedName,sourceToTarget,targetToSource,directed&$top=100&$skip=0";
const std::string kAttachments =
    "/api/issues/DEMO-2/attachments?fields=id,name,url,size,mimeType,created,author(login,fullName)";

// Collects every non-GET request in arrival order as "METHOD target", adding " body" only when the
// body is non-empty, so a test can check the writes alone. For example, a DELETE with no body
// yields "DELETE /api/issues/DEMO-2/attachments/117-1".
std::vector<std::string> changes(const FakeTracker& tracker) {
    std::vector<std::string> out;
    for (const auto& r : tracker.requests())
        if (r.method != "GET") out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
}

// Builds the changes() line expected for a command POST. Query and issue are pasted in unescaped,
// so they must not hold quotes or backslashes. For example, ("depends on DEMO-7", "DEMO-2") gives
// POST /api/commands {"query":"depends on DEMO-7","issues":[{"idReadable":"DEMO-2"}]}.
std::string command_body(const std::string& query, const std::string& issue) {
    return "POST /api/commands {\"query\":\"" + query + "\",\"issues\":[{\"idReadable\":\"" + issue + "\"}]}";
}

// Makes a text/plain attachment on DEMO-2 with a fixed created time and author, so listings and
// downloads are the same on every run. Only the id, name and content vary between callers.
TrackerAttachment attachment(std::string id, std::string name, std::string content) {
    TrackerAttachment a;
    a.id = std::move(id);
    a.issue = "DEMO-2";
    a.name = std::move(name);
    a.mimeType = "text/plain";
    a.content = std::move(content);
    a.created = 1767225600000;
    a.author = "jane.doe";
    return a;
}

}  // namespace

// The cases show how --type is resolved: case-insensitively ("DEPENDS ON"), trimmed (" is required
// for "), by type name ("depend" becomes its "depends on" verb), and with "relates to" when --type
// is left out. Unlink sends the same verb prefixed with "remove ".
TEST(IssueLink, ResolvesTheWordingAndSendsTheCommand) {
    TrackerHome t;  // sample link types: Relates, Depend (depends on / is required for), Duplicate, Subtask
    struct Case {
        std::vector<std::string> args;
        std::string query;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"link", "DEMO-2", "DEMO-7", "--type", "DEPENDS ON"},
         "depends on DEMO-7",
         "Linked DEMO-2 depends on DEMO-7.\n"},
        {{"link", "DEMO-2", "DEMO-8"}, "relates to DEMO-8", "Linked DEMO-2 relates to DEMO-8.\n"},  // by the name
        {{"link", "DEMO-2", "DEMO-9", "--type", " is required for "},
         "is required for DEMO-9",
         "Linked DEMO-2 is required for DEMO-9.\n"},
        {{"unlink", "DEMO-2", "DEMO-7", "--type", "depend"},
         "remove depends on DEMO-7",
         "Unlinked DEMO-2 depends on DEMO-7.\n"},
        {{"-q", "unlink", "DEMO-2", "DEMO-9", "--type", "Is Required For"}, "remove is required for DEMO-9", ""},
    };
    // The cases share one TrackerHome, so the store's links build up across them and are checked
    // after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Clearing before each run lets targets() and changes() see only this case's requests.
        t.tracker.clear_requests();
        std::vector<std::string> args{"issue"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // "-q" is a global flag and must come before "issue", so it is swapped to the front.
        // {"issue","-q","unlink",…} becomes {"-q","issue","unlink",…}.
        if (args[1] == "-q") std::swap(args[0], args[1]);
        const RunResult r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Every run, even one using the default type, reads the link types first and then posts
        // exactly one command.
        EXPECT_EQ(t.targets(), (std::vector<std::string>{kLinkTypes, "/api/commands"}));
        EXPECT_EQ(changes(t.tracker), std::vector<std::string>{command_body(c.query, "DEMO-2")});
    }
    // The DEMO-7 and DEMO-9 links are each added and later removed by an unlink case, so only the
    // DEMO-8 relation remains.
    ASSERT_EQ(t.store->data.links.size(), 1u);
    EXPECT_EQ(t.store->data.links[0].verb, "relates to");
    EXPECT_EQ(t.store->data.links[0].target, "DEMO-8");
}

// A dry run still fetches the link types, because the wording must be resolved and checked, but it
// posts nothing. Its four runs give the four identical GETs checked at the end.
TEST(IssueLink, DryRunReadsTheTypesAndSendsNoCommand) {
    TrackerHome t;
    RunResult r = t.run({"--dry-run", "issue", "unlink", "DEMO-2", "DEMO-7", "--type", "is required for"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would unlink DEMO-2 with `remove is required for DEMO-7`.\n");

    // --json prints even under -q. It reports the type name, the verb it resolved to ("Subtask"
    // resolves to "parent for") and the full command text.
    r = t.run({"--dry-run", "-q", "issue", "link", "DEMO-2", "DEMO-7", "--type", "Subtask", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"({
  "issue": "DEMO-2",
  "action": "link",
  "link_type": "Subtask",
  "verb": "parent for",
  "command": "parent for DEMO-7",
  "target": "DEMO-7",
  "dry_run": true,
  "ok": true
}
)");
    // Under -q, a dry run without --json prints nothing at all.
    r = t.run({"--dry-run", "-q", "issue", "link", "DEMO-2", "DEMO-7", "--type", "duplicates"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // An unknown wording fails the dry run as well.
    r = t.run({"--dry-run", "issue", "link", "DEMO-2", "DEMO-7", "--type", " blocks "});
    // The error quotes the wording untrimmed and lists only the forward verbs, here in
    // alphabetical order. The inverse wording "is required for" is still accepted, as the first
    // test shows.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: link type ' blocks ' not found; available: depends on, duplicates, parent for, relates to\n");
    EXPECT_EQ(t.targets(), std::vector<std::string>(4, kLinkTypes));
}

// Errors wrap the failing step around the tracker's message. Without --type the command is built
// from "relates to", and the tracker's 400 body is passed through as it arrived.
TEST(IssueLink, Errors) {
    TrackerHome t;
    RunResult r = t.run({"issue", "link", "DEMO-2", "NOPE-1", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: apply `relates to NOPE-1` to DEMO-2\n\nCaused by:\n    HTTP 400 from " + t.tracker.url() +
                  "/api/commands: {\"error\":\"bad_request\",\"error_description\":\"Issue NOPE-1 not found\"}\n");

    r = t.run({"issue", "link", "DEMO-2", "DEMO-7", "--type", "  "});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: link type must not be empty\n");

    t.tracker.clear_requests();
    // The link types are made unreadable. The run fails, naming the full paged target in the
    // cause, and no command is sent, even though it is a dry run.
    t.tracker.script("GET", "/api/issueLinkTypes", {Reply::text(403, "hidden")});
    r = t.run({"--dry-run", "issue", "link", "DEMO-2", "DEMO-7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: fetch /api/issueLinkTypes to resolve link-type verb\n\nCaused by:\n    HTTP 403 from " +
                         t.tracker.url() + kLinkTypes + ": hidden\n");
    EXPECT_TRUE(changes(t.tracker).empty());
}

TEST(IssueAttachment, UploadListDownloadAndRemove) {
    TrackerHome t;
    const stdfs::path work = t.home.home() / "work";
    const stdfs::path file = t.home.write_file("work/notes.txt", "first line\nsecond line\n");
    RunOptions in_work;
    // The working folder matters only for get without --output, which saves under the attachment's
    // own name relative to cwd.
    in_work.cwd = work;

    RunResult r = t.run({"issue", "attachment", "list", "DEMO-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No attachments on DEMO-2.\n");
    r = t.run({"-q", "issue", "attachment", "list", "DEMO-2", "--json"});
    // An empty list in --json is "[]", and it is printed even under -q.
    EXPECT_EQ(r.out, "[]\n");

    t.tracker.clear_requests();
    r = t.run({"issue", "attachment", "add", "DEMO-2", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Attached notes.txt to DEMO-2.\n");
    ASSERT_EQ(t.tracker.requests().size(), 1u);
    const Request upload = t.tracker.requests()[0];
    // The upload goes to the attachments target with its field list. The body is multipart: field
    // "file", filename set to the base name, and the raw bytes followed by CRLF.
    EXPECT_EQ(upload.method + " " + upload.target, "POST " + kAttachments);
    EXPECT_NE(upload.body.find("name=\"file\"; filename=\"notes.txt\"\r\n\r\nfirst line\nsecond line\n\r\n"),
              std::string::npos);
    ASSERT_EQ(t.store->data.attachments.size(), 1u);
    EXPECT_EQ(t.store->data.attachments[0].content, "first line\nsecond line\n");

    r = t.run({"-q", "issue", "attachment", "list", "DEMO-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // SIZE is 23 B because "first line\n" is 11 bytes and "second line\n" is 12. The ID 117-1 is
    // assigned by the fake tracker, and CREATED is formatted from the stored timestamp.
    EXPECT_EQ(r.out,
              "+-------+-----------+------+------------------+\n"
              "| ID    | NAME      | SIZE | CREATED          |\n"
              "+=============================================+\n"
              "| 117-1 | notes.txt | 23 B | 2026-01-01 00:00 |\n"
              "+-------+-----------+------+------------------+\n");
    r = t.run({"issue", "attachment", "list", "DEMO-2", "--json"});
    // The JSON passes the tracker's fields through, with the author expanded to login and
    // fullName.
    EXPECT_EQ(r.out, R"([
  {
    "id": "117-1",
    "name": "notes.txt",
    "url": "/api/files/117-1?sign=fake",
    "size": 23,
    "mimeType": "application/octet-stream",
    "created": 1767225600000,
    "author": {
      "login": "jane.doe",
      "fullName": "Jane Doe"
    }
  }
]
)");

    // Without --output: into the working folder under its own name,
    // replacing what is there; printed also when quiet and in a dry run.
    write_text(work / "notes.txt", "old");
    // The local source is deleted so the content read back below can only have come from the
    // download.
    stdfs::remove(file);
    t.tracker.clear_requests();
    // Neither --dry-run nor -q stops get: it still downloads, overwrites the existing "old" file,
    // and prints the Saved line.
    r = t.run({"-q", "--dry-run", "issue", "attachment", "get", "DEMO-2", "notes.txt"}, in_work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Saved notes.txt (23 bytes) to notes.txt.\n");
    EXPECT_EQ(read_text(work / "notes.txt"), "first line\nsecond line\n");
    // Get first lists the attachments, paged, to find the name, then fetches the url taken from
    // that listing.
    EXPECT_EQ(t.targets(),
              (std::vector<std::string>{kAttachments + "&$top=100&$skip=0", "/api/files/117-1?sign=fake"}));
    // Request 1 is the download, and it asks for any content type.
    EXPECT_EQ(t.tracker.requests()[1].header("Accept"), "*/*");

    const stdfs::path elsewhere = t.home.home() / "copy.txt";
    r = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt", "--output", elsewhere.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The message repeats the --output path exactly as given.
    EXPECT_EQ(r.out, "Saved notes.txt (23 bytes) to " + elsewhere.string() + ".\n");
    EXPECT_EQ(read_text(elsewhere), "first line\nsecond line\n");

    t.tracker.clear_requests();
    r = t.run({"--dry-run", "issue", "attachment", "remove", "DEMO-2", "117-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DRY-RUN: would remove attachment 117-1 from DEMO-2.\n");
    // Under -q a dry-run remove prints nothing, and neither dry run sends a request.
    r = t.run({"--dry-run", "-q", "issue", "attachment", "remove", "DEMO-2", "117-1"});
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(t.tracker.requests().empty());
    r = t.run({"issue", "attachment", "remove", "DEMO-2", "117-1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Removed attachment 117-1 from DEMO-2.\n");
    // A real remove sends one DELETE by attachment id and the store becomes empty.
    EXPECT_EQ(changes(t.tracker), std::vector<std::string>{"DELETE /api/issues/DEMO-2/attachments/117-1"});
    EXPECT_TRUE(t.store->data.attachments.empty());
}

// Add checks that the path is a regular file before any request. A folder and a missing path give
// the same error, and a dry run checks too.
TEST(IssueAttachment, AddChecksThePathFirstAndDryRunReadsNothing) {
    TrackerHome t;
    const stdfs::path file = t.home.write_file("a.txt", "x");
    stdfs::create_directories(t.home.home() / "folder");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::string folder = (t.home.home() / "folder").string();
    const std::string missing = (t.home.home() / "missing.txt").string();
    const std::vector<Case> cases = {
        {{"--dry-run", "issue", "attachment", "add", "DEMO-2", folder},
         1,
         "",
         "Error: " + folder + " is not a regular file\n"},
        {{"issue", "attachment", "add", "DEMO-2", missing}, 1, "", "Error: " + missing + " is not a regular file\n"},
        {{"--dry-run", "issue", "attachment", "add", "DEMO-2", file.string()},
         0,
         "DRY-RUN: would attach " + file.string() + " to DEMO-2.\n",
         ""},
        {{"--dry-run", "-q", "issue", "attachment", "add", "DEMO-2", file.string()}, 0, "", ""},
    };
    for (const auto& c : cases) {
        const RunResult r = t.run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // None of the four cases reached the tracker, including the successful dry runs.
    EXPECT_TRUE(t.tracker.requests().empty());

    // The tracker's name for the upload is the one reported.
    t.tracker.script("POST", "/api/issues/{id}/attachments",
                     {Reply::json(R"([{"id":"9-1","name":"a (2).txt","url":"/f","size":1,"created":0}])")});
    const RunResult r = t.run({"issue", "attachment", "add", "DEMO-2", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Attached a (2).txt to DEMO-2.\n");
}

// A name matches only exactly and case-sensitively. When two attachments share a name, the first
// in listing order is the one downloaded.
TEST(IssueAttachment, GetPicksTheExactNameAndTheFirstOfTwins) {
    TrackerData d = sample_data();
    d.attachments = {attachment("117-1", "log.txt", "first"), attachment("117-2", "log.txt", "second")};
    TrackerHome t(std::move(d));
    const stdfs::path out = t.home.home() / "out.txt";
    RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", "log.txt", "--output", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text(out), "first");

    t.tracker.clear_requests();
    r = t.run({"issue", "attachment", "get", "DEMO-2", "LOG.txt", "--output", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: no attachment named `LOG.txt` on DEMO-2\n");
    // A failed lookup stops after the listing, and no file is fetched.
    EXPECT_EQ(t.targets(), std::vector<std::string>{kAttachments + "&$top=100&$skip=0"});
}

// Names holding parent references, separators, a drive prefix or a backslash are refused as save
// names when --output is absent.
TEST(IssueAttachment, AHostileNameIsNotUsedAsAPath) {
    TrackerData d = sample_data();
    const std::vector<std::string> names = {"../evil.txt", "sub/evil.txt", "..", "C:evil.txt", "a\\evil.txt"};
    for (std::size_t i = 0; i < names.size(); ++i)
        d.attachments.push_back(attachment("117-" + std::to_string(i + 1), names[i], "evil"));
    TrackerHome t(std::move(d));
    // "sub" exists so that "sub/evil.txt" would have somewhere to land. The checks below show that
    // both folders stay untouched.
    stdfs::create_directories(t.home.home() / "work/sub");
    RunOptions in_work;
    in_work.cwd = t.home.home() / "work";
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        t.tracker.clear_requests();
        const RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", name}, in_work);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: attachment `" + name +
                             "` on DEMO-2 cannot be saved under its own name (it is not a plain file name); pass "
                             "--output <path>\n");
        // The refusal comes after the lookup but before any download.
        EXPECT_EQ(t.targets(), std::vector<std::string>{kAttachments + "&$top=100&$skip=0"});  // nothing downloaded
    }
    EXPECT_EQ(entries(t.home.home() / "work"), std::vector<std::string>{"sub"});
    EXPECT_TRUE(entries(t.home.home() / "work/sub").empty());

    // An explicit --output is taken as typed.
    const RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", "../evil.txt", "--output", "sub/chosen.txt"},
                              in_work);
    // With --output, the path is used as typed, relative to cwd, whatever the attachment's name.
    // The 4 bytes are "evil".
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Saved ../evil.txt (4 bytes) to sub/chosen.txt.\n");
    EXPECT_EQ(read_text(t.home.home() / "work/sub/chosen.txt"), "evil");
}

// When the default save name is a symlink, the link itself is replaced by a regular file, and the
// file it pointed to keeps its content.
TEST(IssueAttachment, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TrackerData d = sample_data();
    d.attachments = {attachment("117-1", "notes.txt", "from the tracker")};
    TrackerHome t(std::move(d));
    const stdfs::path secret = t.home.write_file("private/secret", "keep me");
    stdfs::create_directories(t.home.home() / "work");
    stdfs::create_symlink(secret, t.home.home() / "work/notes.txt");
    RunOptions in_work;
    in_work.cwd = t.home.home() / "work";

    const RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt"}, in_work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(stdfs::is_symlink(t.home.home() / "work/notes.txt"));
    EXPECT_EQ(read_text(t.home.home() / "work/notes.txt"), "from the tracker");
    EXPECT_EQ(read_text(secret), "keep me");
}

// With --output the path is the user's own: a link there stays a link and
// the file it names gets the content, as other commands write a user's
// path. A link to a folder fails before anything is downloaded.
TEST(IssueAttachment, AnOutputLinkKeepsItsLinkAndItsTargetIsReplaced) {
    TrackerData d = sample_data();
    d.attachments = {attachment("117-1", "notes.txt", "from the tracker")};
    TrackerHome t(std::move(d));
    const stdfs::path kept = t.home.write_file("private/kept.txt", "old");
    const stdfs::path work = t.home.home() / "work";
    stdfs::create_directories(work);
    stdfs::create_symlink(kept, work / "out.txt");
    // A second link points at a folder, for the failing case below.
    stdfs::create_symlink(kept.parent_path(), work / "to-folder");
    RunOptions in_work;
    in_work.cwd = work;

    const RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt", "--output", "out.txt"}, in_work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Saved notes.txt (16 bytes) to out.txt.\n");
    EXPECT_TRUE(stdfs::is_symlink(work / "out.txt"));
    EXPECT_EQ(read_text(kept), "from the tracker");
    // Writing through the link leaves no extra file beside its target.
    EXPECT_EQ(entries(kept.parent_path()), std::vector<std::string>{"kept.txt"});

    t.tracker.clear_requests();
    const RunResult w = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt", "--output", "to-folder"}, in_work);
    EXPECT_EQ(w.status, 1);
    EXPECT_EQ(w.out, "");
    // The cause text is the OS error for writing to a directory.
    EXPECT_EQ(w.err, "Error: write to-folder\n\nCaused by:\n    Is a directory (os error 21)\n");
    // The folder target is rejected before the download, and nothing is created in either folder.
    EXPECT_TRUE(sent(t.tracker, "/api/files/").empty());
    EXPECT_EQ(entries(kept.parent_path()), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(entries(work), (std::vector<std::string>{"out.txt", "to-folder"}));
}

TEST(IssueAttachment, AFailedDownloadLeavesTheOldFileWhole) {
    TrackerData d = sample_data();
    d.attachments = {attachment("117-1", "notes.txt", "new content")};
    TrackerHome t(std::move(d));
    const stdfs::path old = t.home.write_file("work/notes.txt", "old content");
    // The body breaks off half way.
    t.tracker.script("GET", "/api/files/{id}", {Reply::truncated("new co", 5)});
    RunOptions in_work;
    in_work.cwd = old.parent_path();
    const RunResult r = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt"}, in_work);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Error: download /api/files/117-1?sign=fake\n\nCaused by:\n")) << r.err;
    EXPECT_NE(r.err.find("transfer closed with 5 bytes remaining"), std::string::npos) << r.err;
    // The old file keeps its content, and no partial or temporary file is left in the folder.
    EXPECT_EQ(read_text(old), "old content");
    EXPECT_EQ(entries(old.parent_path()), std::vector<std::string>{"notes.txt"});

    // A target that cannot be written: a folder.
    stdfs::create_directories(old.parent_path() / "dir/inside");
    // A non-empty folder given as --output fails at the write step, and the folder listing stays
    // the same.
    const RunResult w = t.run({"issue", "attachment", "get", "DEMO-2", "notes.txt", "--output", "dir"}, in_work);
    EXPECT_EQ(w.status, 1);
    EXPECT_TRUE(w.err.starts_with("Error: write dir\n\nCaused by:\n    ")) << w.err;
    EXPECT_EQ(entries(old.parent_path()), (std::vector<std::string>{"dir", "notes.txt"}));
}

// Each subcommand names its own step ahead of the tracker's 404: listing, listing to find the
// target, upload with the path, and delete with the id. Only the start is compared, since the rest
// carries the target and the reply body.
TEST(IssueAttachment, TrackerRefusalsNameTheStep) {
    TrackerHome t;
    const stdfs::path file = t.home.write_file("a.txt", "x");
    const std::string http = "HTTP 404 from " + t.tracker.url();
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    };
    const std::vector<Case> cases = {
        {{"issue", "attachment", "list", "NOPE-1"}, "Error: list attachments\n\nCaused by:\n    " + http},
        {{"issue", "attachment", "get", "NOPE-1", "a.txt"},
         "Error: list attachments to find target\n\nCaused by:\n    " + http},
        {{"issue", "attachment", "add", "NOPE-1", file.string()},
         "Error: upload " + file.string() + "\n\nCaused by:\n    " + http},
        {{"-q", "issue", "attachment", "remove", "DEMO-2", "117-9"},
         "Error: delete attachment 117-9\n\nCaused by:\n    " + http},
    };
    for (const auto& c : cases) {
        const RunResult r = t.run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
    }
}
