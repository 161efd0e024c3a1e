// The cells of the project tables: the leader text and the short processor
// type; and the table fitted to the width the frame gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "commands/project/project.hpp"
#include "support/fake_tracker.hpp"
#include "support/tracker_data.hpp"
#include "support/tracker_routes.hpp"

TEST(ProjectCells, ShortProcessorType) {
    // The expected results show the longest known ending being cut only when something is left in
    // front of it, so "ProjectVcsChangesProcessor" loses "VcsChangesProcessor" and becomes
    // "Project", while "Processor" alone, or a type with no known ending, is shown unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"ForgeProjectVcsChangesProcessor", "Forge"},
        {"ForgeVcsChangesProcessor", "Forge"},
        {"ForgeChangesProcessor", "Forge"},
        {"ForgeProcessor", "Forge"},
        {"ProjectVcsChangesProcessor", "Project"},  // equal to an ending: the next, shorter one applies
        {"VcsChangesProcessor", "Vcs"},
        {"ChangesProcessor", "Changes"},
        {"Processor", "Processor"},
        {"Forge", "Forge"},
        {"", ""},
    };
    // The input type is streamed into each failure so that a failing case can be told apart from
    // the others.
    for (const auto& [type, shown] : cases)
        EXPECT_EQ(vorn::commands::project::short_processor_type(type), shown) << type;
}

TEST(ProjectCells, LeaderDisplay) {
    using vorn::tracker::models::User;
    // Builds an optional User with only login and full name set, leaving every other field at its
    // default.
    auto user = [](std::string login, std::string full) {
        User u;
        u.login = std::move(login);
        u.fullName = std::move(full);
        return std::optional<User>(u);
    };
    using vorn::commands::project::leader_display;
    // The rule checked here: with both names the result is "Full (login)", with one name it is
    // that name alone, and with none, or no user at all, it is empty.
    EXPECT_EQ(leader_display(std::nullopt), "");
    EXPECT_EQ(leader_display(user("jane", "Jane Doe")), "Jane Doe (jane)");
    EXPECT_EQ(leader_display(user("", "Jane Doe")), "Jane Doe");
    EXPECT_EQ(leader_display(user("jane", "")), "jane");
    EXPECT_EQ(leader_display(user("", "")), "");
}

TEST(ProjectList, TableFitsTheWidthInTheFrameWithoutATerminal) {
    vorn::testing::FakeTracker tracker;
    auto store = std::make_shared<vorn::testing::TrackerStore>();
    vorn::testing::TrackerProject project;
    project.id = "0-1";
    project.shortName = "DEMO";
    project.name = "Demonstration";
    project.description = "A description far too long for a narrow terminal to show on one line";
    store->data.projects = {project};
    vorn::testing::install_tracker_routes(tracker, store);
    vorn::config::Config cfg;
    cfg.url = tracker.url();
    cfg.token.assign("perm:token");

    // Runs the list command over string streams with the given width, checks that the project's
    // short name was printed, and returns the length of the longest output line.
    const auto widest_line = [&](std::optional<std::size_t> width) {
        std::istringstream in;
        std::ostringstream out, err;
        vorn::commands::project::list({}, cfg,
                                      vorn::commands::Context{.in = in, .out = out, .err = err, .width = width});
        EXPECT_NE(out.str().find("DEMO"), std::string::npos) << out.str();
        std::istringstream lines(out.str());
        std::size_t widest = 0;
        for (std::string line; std::getline(lines, line);) widest = std::max(widest, line.size());
        return widest;
    };
    // With no width, as when there is no terminal, the long description is printed in full, so
    // some line is longer than 60; with width 60, every line must fit.
    EXPECT_GT(widest_line(std::nullopt), 60u);
    EXPECT_LE(widest_line(60), 60u);
}
