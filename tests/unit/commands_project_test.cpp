// The cells of the project tables: the leader text and the short processor type.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/project/project.hpp"

TEST(ProjectCells, ShortProcessorType) {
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
    for (const auto& [type, shown] : cases) EXPECT_EQ(vorn::commands::project::short_processor_type(type), shown) << type;
}

TEST(ProjectCells, LeaderDisplay) {
    using vorn::tracker::models::User;
    auto user = [](std::string login, std::string full) {
        User u;
        u.login = std::move(login);
        u.fullName = std::move(full);
        return std::optional<User>(u);
    };
    using vorn::commands::project::leader_display;
    EXPECT_EQ(leader_display(std::nullopt), "");
    EXPECT_EQ(leader_display(user("jane", "Jane Doe")), "Jane Doe (jane)");
    EXPECT_EQ(leader_display(user("", "Jane Doe")), "Jane Doe");
    EXPECT_EQ(leader_display(user("jane", "")), "jane");
    EXPECT_EQ(leader_display(user("", "")), "");
}
