#pragma once
// Serves the in-memory tracker data (tracker_data.hpp) on a FakeTracker: the
// REST paths the client uses, with `$top`/`$skip` paging, the `fields=`
// projection, the search text of `query=` and an optional token check.
//
// Each family registers its own paths, so a new family of requests is a new
// install_* function here and one line in install_tracker_routes.
#include <memory>
#include <optional>
#include <string>

#include "fake_tracker.hpp"
#include "tracker_data.hpp"

namespace vorn::testing {

struct RouteOptions {
    // When set, a request whose Authorization is not "Bearer <token>" gets 401.
    std::optional<std::string> token;
};

// Every family below.
void install_tracker_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, RouteOptions options = {});

// GET /api/issues (query, $top, $skip), GET /api/issues/{id}/sprints.
void install_issue_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options);
// GET /api/agiles.
void install_board_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options);
// GET /api/users/me, /api/users (query, $top, $skip), /api/users/{login}.
void install_user_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options);
// GET /api/admin/projects.
void install_project_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options);
// GET /api/articles (query, $top), GET, POST and DELETE /api/articles/{id},
// POST /api/articles (create).
void install_article_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store, const RouteOptions& options);

// Issue commands I: GET, POST (update) and DELETE /api/issues/{id}, POST
// /api/issues (create), GET and POST /api/issues/{id}/comments, GET
// /api/issues/{id}/activities (categories, start, end, $top, $skip), POST
// /api/commands (the command words of tracker_data.hpp). Also GET
// /api/issues/{id}/timeTracking/workItems and /links, answering an empty list
// until the commands that make those store them.
void install_issue_change_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store,
                                 const RouteOptions& options);
// ---- issue sprint set, tags, links and attachments ----
// POST /api/commands (the words of TrackerData::run_command; 400 otherwise),
// GET /api/issueLinkTypes, GET /api/agiles/{id}/sprints ($top, $skip),
// GET/POST /api/issues/{id}/attachments (one multipart part named "file"),
// DELETE /api/issues/{id}/attachments/{attachment}, GET /api/files/{attachment}.
void install_link_attachment_routes(FakeTracker& tracker, std::shared_ptr<TrackerStore> store,
                                    const RouteOptions& options);
// ---- end of issue sprint set, tags, links and attachments ----

// For the benchmarks:
// GET /__stats: {"connections": N, "requests": M} counted since the start,
// this request and its connection included.
// GET /__requests?from=K: the targets (path and query, as sent) of the
// requests received from the K-th on (counted from 0), in order, leaving out
// these /__ requests.
void install_stats_route(FakeTracker& tracker);

}  // namespace vorn::testing
