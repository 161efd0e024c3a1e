// The `project` family through the built binary: the project table, the
// show view, the State values and the VCS processors, with malformed
// answers, and that neither global flag changes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.hpp"

using namespace vorn::testing;

namespace {

// Target of the one project-list request that every project subcommand makes first, to turn a
// short name into an id.
const std::string kProjects =
    "/api/admin/projects?fields=id,shortName,name,description,archived,leader(id,login,fullName,email,banned)&$top=100&$skip=0";
// State values are read from the custom fields of project 0-1, the DEMO project's id.
const std::string kStates =
    "/api/admin/projects/0-1/customFields?fields=field(name),bundle(values(name,description,isResolved))&$top=100&$skip=0";
// The VCS processors are read from the plugins of project 0-1.
const std::string kVcs =
    "/api/admin/projects/0-1?fields=plugins(vcsIntegrationSettings(processors($type,enabled,path,server(url))))";

// A null values argument leaves the bundle as an empty object with no "values" key. Other JSON,
// even a non-array, is stored as given.
Json state_field(const std::string& name, Json values) {
    Json bundle = Json::object();
    if (!values.is_null()) bundle["values"] = std::move(values);
    return Json{{"field", {{"name", name}}}, {"bundle", bundle}};
}
// One State bundle value. The description defaults to empty, and the JSON form shows it as "".
Json state(const std::string& name, bool resolved, const std::string& description = "") {
    return Json{{"name", name}, {"description", description}, {"isResolved", resolved}};
}

// The sample projects, DEMO's leader without a full name.
TrackerData projects() {
    // With only a login, DEMO's leader prints as the bare login instead of "Full Name (login)".
    TrackerData d = sample_data();
    d.projects[0].leader = "build-bot";
    return d;
}

}  // namespace

TEST(ProjectList, TableJsonAndEmpty) {
    TrackerHome t(projects());
    // The global -q and --dry-run flags leave a read-only listing alone: it still makes the same
    // single request and prints the same table.
    RunResult r = t.run({"-q", "--dry-run", "project", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(t.targets(), std::vector<std::string>{kProjects});
    // The leader column shows "Full Name (login)", the bare login, or nothing when there is no
    // leader. The archived column shows "yes" or nothing.
    EXPECT_EQ(r.out,
              "+------------+-----------------+-------------------+----------+-------------------------+-----+\n"
              "| SHORT NAME | NAME            | LEADER            | ARCHIVED | DESCRIPTION             | ID  |\n"
              "+=============================================================================================+\n"
              "| DEMO       | Demo Project    | build-bot         |          | The product itself      | 0-1 |\n"
              "|------------+-----------------+-------------------+----------+-------------------------+-----|\n"
              "| WEB        | Website         | Sam Lee (sam.lee) |          | Public website and docs | 0-2 |\n"
              "|------------+-----------------+-------------------+----------+-------------------------+-----|\n"
              "| OLD        | Legacy Importer |                   | yes      |                         | 0-3 |\n"
              "+------------+-----------------+-------------------+----------+-------------------------+-----+\n");
    // The JSON form keeps the tracker's field names and nests the leader object.
    r = t.run({"project", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("[\n  {\n    \"id\": \"0-1\",\n    \"shortName\": \"DEMO\",\n    \"name\": \"Demo "
                          "Project\",\n    \"description\": \"The product itself\",\n    \"archived\": false,\n"
                          "    \"leader\": {\n      \"id\": \"1-4\",\n      \"login\": \"build-bot\",\n"))
        << r.out;
    // A missing leader is written as JSON null.
    EXPECT_NE(r.out.find("\"archived\": true,\n    \"leader\": null\n  }\n]\n"), std::string::npos) << r.out;

    TrackerData none = sample_data();
    none.projects.clear();
    TrackerHome empty(std::move(none));
    // No projects prints a sentence in the table form but an empty array in the JSON form.
    EXPECT_EQ(empty.run({"project", "list"}).out, "No projects.\n");
    EXPECT_EQ(empty.run({"project", "list", "--json"}).out, "[]\n");

    // Every later project-list request is answered with 403, so the next run fails at its first
    // step.
    t.tracker.always("GET", "/api/admin/projects", Reply::text(403, "admins only"));
    r = t.run({"project", "list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: list projects\n\nCaused by:\n    HTTP 403 from " + t.tracker.url() + kProjects +
                         ": admins only\n");
}

TEST(ProjectShow, PaddedViewJsonAndExactShortName) {
    TrackerHome t(projects());
    RunResult r = t.run({"-q", "project", "show", "WEB"});
    ASSERT_EQ(r.status, 0) << r.err;
    // show looks the project up in the full list; it makes no request of its own for the chosen
    // project.
    EXPECT_EQ(t.targets(), std::vector<std::string>{kProjects});
    EXPECT_EQ(r.out,
              "short name:  WEB\nname:        Website\nid:          0-2\narchived:    no\n"
              "leader:      Sam Lee (sam.lee)\ndescription: Public website and docs\n");
    // Empty values still get their key and padding. The line ends right after the padding.
    r = t.run({"project", "show", "OLD"});
    EXPECT_EQ(r.out,
              "short name:  OLD\nname:        Legacy Importer\nid:          0-3\narchived:    yes\n"
              "leader:      \ndescription: \n");
    r = t.run({"project", "show", "OLD", "--json"});
    EXPECT_EQ(r.out,
              "{\n  \"id\": \"0-3\",\n  \"shortName\": \"OLD\",\n  \"name\": \"Legacy Importer\",\n"
              "  \"description\": \"\",\n  \"archived\": true,\n  \"leader\": null\n}\n");

    // Letter case counts; show reports the miss without a context, states under its own.
    r = t.run({"project", "show", "web"});
    // The short name must match exactly: "web" does not find WEB.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: project 'web' not found\n");
    // states and vcs wrap the same miss in their own step context, which names the short name as
    // typed.
    r = t.run({"project", "states", "web"});
    EXPECT_EQ(r.err, "Error: list states for web\n\nCaused by:\n    project 'web' not found\n");
    r = t.run({"project", "vcs", "web"});
    EXPECT_EQ(r.err, "Error: list VCS processors for web\n\nCaused by:\n    project 'web' not found\n");
}

// A line break in a value would make a line that passes for another key;
// only the description may run over several lines.
TEST(ProjectShow, ALineBreakInAOneLineValueStartsNoLineOfItsOwn) {
    TrackerData d = projects();
    // The newline in the name is printed as a backslash and n, so the fake "archived:" text stays
    // on the name line. The description's newline is kept as a real line break.
    d.projects[1].name = "Website\narchived:    yes";
    d.projects[1].description = "Public website\nand docs";
    TrackerHome t(std::move(d));
    const RunResult r = t.run({"project", "show", "WEB"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "short name:  WEB\nname:        Website\\narchived:    yes\nid:          0-2\narchived:    no\n"
              "leader:      Sam Lee (sam.lee)\ndescription: Public website\nand docs\n");
}

TEST(ProjectStates, TheFirstStateFieldWithValues) {
    struct Case {
        std::string name;
        Json fields;
        std::string out;
    };
    // Resolved values show "yes" and unresolved ones a blank cell. A missing description is a
    // blank cell.
    const std::string table =
        "+-------+----------+-------------+\n"
        "| STATE | RESOLVED | DESCRIPTION |\n"
        "+================================+\n"
        "| Open  |          | not started |\n"
        "|-------+----------+-------------|\n"
        "| Done  | yes      |             |\n"
        "+-------+----------+-------------+\n";
    const Json values = Json::array({state("Open", false, "not started"), state("Done", true)});
    // Only a field named exactly "State" whose values form an array counts. The first such field
    // is used and later ones are ignored. Anything else leads to the "No State values" line, not
    // an error.
    const std::vector<Case> cases = {
        {"after other fields",
         Json::array({state_field("Priority", Json::array({state("High", false)})), state_field("State", values)}),
         table},
        {"a State entry without values is passed over",
         Json::array({state_field("State", nullptr), state_field("State", Json{{"not", "a list"}}),
                      state_field("State", values), state_field("State", Json::array({state("Later", false)}))}),
         table},
        {"names compare exactly",
         Json::array({state_field("state", values), state_field("Status", values), state_field("State ", values)}),
         "No State values defined for DEMO.\n"},
        {"no fields", Json::array(), "No State values defined for DEMO.\n"},
        {"entries of other shapes",
         Json::array({Json("State"), Json{{"field", "State"}}, Json{{"field", {{"name", 1}}}}}),
         "No State values defined for DEMO.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerData d = projects();
        // Custom fields are keyed by project id; 0-1 is DEMO.
        d.project_custom_fields["0-1"] = c.fields;
        TrackerHome t(std::move(d));
        const RunResult r = t.run({"--dry-run", "-q", "project", "states", "DEMO"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Each case makes just two requests: the project list to find DEMO's id, then its custom
        // fields.
        EXPECT_EQ(t.targets(), (std::vector<std::string>{kProjects, kStates}));
    }

    TrackerData d = projects();
    d.project_custom_fields["0-1"] = Json::array({state_field("State", values)});
    // WEB has a State value whose name is a number, which fails while decoding the value.
    d.project_custom_fields["0-2"] = Json::array({state_field("State", Json::array({Json{{"name", 5}}}))});
    // OLD's custom-field reply is not an array, which fails while decoding the response itself.
    d.project_custom_fields["0-3"] = Json{{"not", "a list"}};
    TrackerHome t(std::move(d));
    RunResult r = t.run({"project", "states", "DEMO", "--json"});
    EXPECT_EQ(
        r.out,
        "[\n  {\n    \"name\": \"Open\",\n    \"description\": \"not started\",\n    \"isResolved\": false\n  },\n"
        "  {\n    \"name\": \"Done\",\n    \"description\": \"\",\n    \"isResolved\": true\n  }\n]\n");
    r = t.run({"project", "states", "OLD", "--json"});
    EXPECT_EQ(r.status, 1);
    // The cause here is numbered, so the decode failure has a further cause under it.
    EXPECT_TRUE(r.err.starts_with("Error: list states for OLD\n\nCaused by:\n    0: decode response from ")) << r.err;
    r = t.run({"project", "states", "WEB"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: list states for WEB\n\nCaused by:\n    decode state value: ")) << r.err;
}

TEST(ProjectVcs, ProcessorsTableJsonAndMalformedEntries) {
    TrackerData d = projects();
    // The four processors are: one well formed; one with wrongly typed enabled, path and server;
    // one that is not an object; and one with no path and a null server URL.
    d.project_plugins["0-1"] = Json{
        {"vcsIntegrationSettings",
         {{"processors",
           Json::array({Json{{"$type", "ForgeProjectVcsChangesProcessor"},
                             {"enabled", true},
                             {"path", "acme/app"},
                             {"server", {{"url", "https://forge.example.com"}}}},
                        Json{{"$type", "ChangesProcessor"}, {"enabled", "true"}, {"path", 7}, {"server", "x"}},
                        Json("not an object"),
                        Json{{"$type", "Processor"}, {"enabled", false}, {"server", {{"url", nullptr}}}}})}}}};
    d.project_plugins["0-2"] = Json{{"vcsIntegrationSettings", {{"processors", {{"not", "a list"}}}}}};
    TrackerHome t(std::move(d));
    RunResult r = t.run({"-q", "--dry-run", "project", "vcs", "DEMO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(t.targets(), (std::vector<std::string>{kProjects, kVcs}));
    // A field of the wrong type shows as a blank cell; "true" as a string does not count as
    // enabled. The type column shortens ForgeProjectVcsChangesProcessor to Forge and
    // ChangesProcessor to Changes, and keeps Processor as it is. A non-object entry gives an
    // all-blank row.
    EXPECT_EQ(r.out,
              "+---------------------------+----------+---------+-----------+\n"
              "| SERVER URL                | PATH     | ENABLED | TYPE      |\n"
              "+============================================================+\n"
              "| https://forge.example.com | acme/app | yes     | Forge     |\n"
              "|---------------------------+----------+---------+-----------|\n"
              "|                           |          |         | Changes   |\n"
              "|---------------------------+----------+---------+-----------|\n"
              "|                           |          |         |           |\n"
              "|---------------------------+----------+---------+-----------|\n"
              "|                           |          |         | Processor |\n"
              "+---------------------------+----------+---------+-----------+\n");

    r = t.run({"project", "vcs", "DEMO", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // In JSON, each entry gets enabled (default false), path and serverUrl (default empty). $type
    // is left out when the entry has none.
    EXPECT_EQ(r.out,
              "[\n  {\n    \"$type\": \"ForgeProjectVcsChangesProcessor\",\n    \"enabled\": true,\n"
              "    \"path\": \"acme/app\",\n    \"serverUrl\": \"https://forge.example.com\"\n  },\n"
              "  {\n    \"$type\": \"ChangesProcessor\",\n    \"enabled\": false,\n    \"path\": \"\",\n"
              "    \"serverUrl\": \"\"\n  },\n"
              "  {\n    \"enabled\": false,\n    \"path\": \"\",\n    \"serverUrl\": \"\"\n  },\n"
              "  {\n    \"$type\": \"Processor\",\n    \"enabled\": false,\n    \"path\": \"\",\n"
              "    \"serverUrl\": \"\"\n  }\n]\n");
    // --enabled-only keeps just the one processor whose enabled is the boolean true.
    r = t.run({"project", "vcs", "DEMO", "--enabled-only", "--json"});
    EXPECT_TRUE(r.out.starts_with("[\n  {\n    \"$type\": \"ForgeProjectVcsChangesProcessor\"")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\"https://forge.example.com\"\n  }\n]\n")) << r.out;

    // No plugins, processors that are not a list, or none enabled: the same line.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // OLD has no plugins, and WEB's processors value is not a list. Both give the same line, and
    // an empty array in JSON.
    const std::vector<Case> cases = {
        {{"OLD"}, "No VCS integration configured for OLD.\n"},
        {{"WEB"}, "No VCS integration configured for WEB.\n"},
        {{"WEB", "--json"}, "[]\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"project", "vcs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = t.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    TrackerData disabled = projects();
    disabled.project_plugins["0-1"] = Json{
        {"vcsIntegrationSettings", {{"processors", Json::array({Json{{"enabled", false}}})}}}};
    TrackerHome off(std::move(disabled));
    // Processors that exist but are all disabled, under --enabled-only, also give the "no VCS
    // integration" line.
    EXPECT_EQ(off.run({"project", "vcs", "DEMO", "--enabled-only"}).out, "No VCS integration configured for DEMO.\n");
}
