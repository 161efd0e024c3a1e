#pragma once
// What the command tests share: a fake tracker serving in-memory data with a
// token check, and a home whose default instance points at it.
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_tracker.hpp"
#include "support/run_vorn.hpp"
#include "support/tracker_data.hpp"
#include "support/tracker_routes.hpp"

namespace vorn::testing {

constexpr Millis kDay = 24LL * 3600 * 1000;
// 2026-03-02 00:00 UTC, a fixed day for dated records.
constexpr Millis k0302 = 1772409600000;

// The wall clock now, in the tracker's milliseconds since the epoch.
inline Millis now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The fields the issue search asks for.
inline const std::string kSearchFields =
    "fields=idReadable,summary,customFields(name,value(login,fullName,presentation,name)),assignee(fullName,login)";

inline const std::string kToken = "e2e-token";

// The first page of boards, as a board is looked up by name.
inline const std::string kBoards = "/api/agiles?fields=id,name,currentSprint(id)&$top=100&$skip=0";

struct TrackerHome {
    FakeTracker tracker;
    std::shared_ptr<TrackerStore> store = std::make_shared<TrackerStore>();
    TempHome home;

    explicit TrackerHome(TrackerData data = sample_data(), const std::string& extra_yaml = "") {
        store->data = std::move(data);
        install_tracker_routes(tracker, store, RouteOptions{kToken});
        home.write_instance("work", tracker.url(), kToken, extra_yaml);
        home.set_default("work");
    }

    RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
        return home.run(args, options);
    }

    // The targets (path and query as sent) of every request so far.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& r : tracker.requests()) out.push_back(r.target);
        return out;
    }
};

// Whether `tracker` has received a `method` request for `path` (the raw path,
// without the query): for a test that acts once a request is in, such as one
// that interrupts the program while the answer is awaited.
inline bool received(const FakeTracker& tracker, const std::string& method, const std::string& path) {
    for (const auto& r : tracker.requests())
        if (r.method == method && r.path == path) return true;
    return false;
}

// An issue in the tracker's shapes: type, state, assignee (nullptr: none),
// estimation and spent time in minutes (0: none), and sprint ids.
inline TrackerIssue make_issue(const std::string& id, const std::string& summary, const std::string& type,
                               const std::string& state, const TrackerUser* assignee, std::int64_t estimate,
                               std::int64_t spent, std::vector<std::string> sprints = {}) {
    TrackerIssue issue;
    issue.idReadable = id;
    issue.summary = summary;
    issue.fields = {
        {"Type", "SingleEnumIssueCustomField", type.empty() ? Json(nullptr) : enum_value(type)},
        {"State", "StateIssueCustomField", state_value(state)},
        {"Priority", "SingleEnumIssueCustomField", enum_value("Normal")},
        {"Assignee", "SingleUserIssueCustomField", assignee ? user_value(*assignee) : Json(nullptr)},
        {"Estimation", "PeriodIssueCustomField", estimate ? period_value(estimate) : Json(nullptr)},
        {"Spent time", "PeriodIssueCustomField", spent ? period_value(spent) : Json(nullptr)},
    };
    issue.sprints = std::move(sprints);
    return issue;
}

// Two users (the token's own "jane" first), one board with two sprints, and
// the issues, in that order, all open and assigned to jane.
inline TrackerData three_issues() {
    TrackerData d;
    d.me = "jane";
    d.users = {{"1-1", "jane", "Jane Doe", "jane@example.com", false}, {"1-2", "sam", "", "", true}};
    d.boards = {{"108-1",
                 "Main",
                 {},
                 {{"109-1", "Sprint 1", "", std::nullopt, std::nullopt, false, false},
                  {"109-2", "Sprint 2", "", std::nullopt, std::nullopt, true, false}}}};
    const auto* jane = &d.users[0];
    d.add_issue(make_issue("X-10", "Tenth", "Bug", "Open", jane, 90, 30, {"109-1", "109-2"}));
    d.add_issue(make_issue("X-9", "Ninth", "", "In Progress", jane, 0, 0, {}));
    d.add_issue(make_issue("A-1", "First", "Task", "Open", jane, 480, 0, {"109-2"}));
    return d;
}

}  // namespace vorn::testing
