/*
 * Plain records for the `issue` family: each leaf command has an Args struct, and IssueCommands
 * holds exactly one of them in a std::variant whose alternative names the command. Sprint, Tag and
 * Attachment hold a second variant instead of args, so a two-word command such as `issue tag add`
 * becomes two nested choices. read_issue builds one IssueCommands from the matches of the tree
 * that issue_tree declares. Command and Matches are only forward-declared here, so callers of
 * those two functions need their full definitions.
 */
#pragma once
// `vorn issue`: the records that its command line is read into and that its
// command takes; and the grammar's side, its declared commands and the reader
// that fills the records (both in args/issue.cpp).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn::cli {

struct Command;
struct Matches;

using Path = std::filesystem::path;

// Only project and summary are plain strings. The other fields are optional so that a missing
// option stays distinct from an empty one, and nothing in the record stops description and
// description_file from both being set.
struct IssueCreateArgs {
    std::string project;
    std::string summary;
    std::optional<std::string> description;
    std::optional<std::string> description_file;
    std::optional<std::string> issue_type;
    std::optional<std::string> assignee;
    bool json = false;
};
// issue_id is the only required value. Every change is optional, so a field left unset can be told
// apart from one set to an empty string.
struct IssueUpdateArgs {
    std::string issue_id;
    std::optional<std::string> summary;
    std::optional<std::string> description;
    std::optional<std::string> description_file;
    std::optional<std::string> state;
    std::optional<std::string> priority;
    std::optional<std::string> issue_type;
    std::optional<std::string> assignee;
    bool json = false;
};
struct IssueDeleteArgs {
    std::string issue_id;
    bool yes = false;
};
struct IssueCommentArgs {
    std::string issue_id;
    // Held as a list of words rather than one string; how they become the comment body is left to
    // the command that takes the record.
    std::vector<std::string> text;
    std::optional<std::string> comment_file;
    bool json = false;
};
struct IssueInspectArgs {
    std::string issue_id;
    bool json = false;
};
struct IssueHistoryArgs {
    std::string issue_id;
    std::vector<std::string> categories;
    std::optional<std::string> since;
    std::optional<std::string> until;
    // Defaults to 100 whenever the record is built without this field being assigned.
    std::size_t limit = 100;
    bool json = false;
};
struct IssueSprintShowArgs {
    std::string issue_id;
    bool json = false;
};
struct IssueSprintSetArgs {
    std::vector<std::string> issue_ids;
    std::optional<std::string> board;
    std::optional<std::string> sprint;
    bool json = false;
};
// A value-initialised IssueSprintCommands holds Show, since std::variant default-constructs its
// first alternative; the same holds for the other variants here.
struct IssueSprintCommands {
    struct Show {
        IssueSprintShowArgs args;
    };
    struct Set {
        IssueSprintSetArgs args;
    };
    std::variant<Show, Set> value;
};
struct IssueTagAddArgs {
    std::string issue_id;
    std::string tag;
    bool json = false;
};
struct IssueTagRemoveArgs {
    std::string issue_id;
    std::string tag;
    bool json = false;
};
struct IssueTagCommands {
    struct Add {
        IssueTagAddArgs args;
    };
    struct Remove {
        IssueTagRemoveArgs args;
    };
    std::variant<Add, Remove> value;
};
// Shared by the Link and Unlink commands below; which of the two was asked for is carried only by
// the IssueCommands alternative that holds it.
struct IssueLinkArgs {
    std::string issue_id;
    std::string link_type;
    std::string target_id;
    bool json = false;
};
struct IssueAttachmentListArgs {
    std::string issue_id;
    bool json = false;
};
struct IssueAttachmentAddArgs {
    std::string issue_id;
    Path file;
};
struct IssueAttachmentGetArgs {
    std::string issue_id;
    std::string name;
    std::optional<Path> output;
};
struct IssueAttachmentRemoveArgs {
    std::string issue_id;
    std::string attachment_id;
};
struct IssueAttachmentCommands {
    struct List {
        IssueAttachmentListArgs args;
    };
    struct Add {
        IssueAttachmentAddArgs args;
    };
    struct Get {
        IssueAttachmentGetArgs args;
    };
    struct Remove {
        IssueAttachmentRemoveArgs args;
    };
    std::variant<List, Add, Get, Remove> value;
};
struct IssueApplyArgs {
    std::vector<std::string> issue_ids;
    std::string command;
};
struct IssueGetFieldArgs {
    std::string issue_id;
    std::string field;
    bool json = false;
};
struct IssueSetFieldArgs {
    std::string issue_id;
    std::string field;
    std::vector<std::string> value;
    bool json = false;
};
struct IssueSetStateArgs {
    std::string issue_id;
    std::vector<std::string> state;
    bool json = false;
};
struct IssueSetEstimationArgs {
    std::string issue_id;
    // Unsigned 32-bit, so no negative estimate fits; 0 is what an unassigned record carries.
    std::uint32_t minutes = 0;
    bool json = false;
};
struct IssueDailySyncArgs {
    std::string issue_id;
    // Optional, unlike IssueSetEstimationArgs::minutes, so an omitted time and an explicit 0 stay
    // distinct.
    std::optional<std::uint32_t> minutes;
    std::optional<std::string> comment;
    std::optional<std::string> state;
    std::optional<std::string> work;
};

// Seventeen alternatives, one per leaf or sub-family. A std::visit over value must handle each of
// them, and adding a command means adding both a nested struct and a variant entry.
struct IssueCommands {
    struct Create {
        IssueCreateArgs args;
    };
    struct Update {
        IssueUpdateArgs args;
    };
    struct Delete {
        IssueDeleteArgs args;
    };
    struct Comment {
        IssueCommentArgs args;
    };
    struct Inspect {
        IssueInspectArgs args;
    };
    struct History {
        IssueHistoryArgs args;
    };
    struct Sprint {
        IssueSprintCommands command;
    };
    struct Tag {
        IssueTagCommands command;
    };
    struct Link {
        IssueLinkArgs args;
    };
    struct Unlink {
        IssueLinkArgs args;
    };
    struct Attachment {
        IssueAttachmentCommands command;
    };
    struct Apply {
        IssueApplyArgs args;
    };
    struct GetField {
        IssueGetFieldArgs args;
    };
    struct SetField {
        IssueSetFieldArgs args;
    };
    struct SetState {
        IssueSetStateArgs args;
    };
    struct SetEstimation {
        IssueSetEstimationArgs args;
    };
    struct DailySync {
        IssueDailySyncArgs args;
    };
    std::variant<Create, Update, Delete, Comment, Inspect, History, Sprint, Tag, Link, Unlink, Attachment, Apply,
                 GetField, SetField, SetState, SetEstimation, DailySync>
        value;
};

// The family's commands as declared: arguments, defaults and help texts.
Command issue_tree();
// Fills the records from the matches below the command word; throws
// ReadError when they disagree.
IssueCommands read_issue(Matches& m);

}  // namespace vorn::cli
