#pragma once
// The tracker's records of agile boards and their sprints, and a sprint as
// an issue's sprint list gives it.
// (common.hpp tells how a record is read and written.)
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "tracker/models/common.hpp"

namespace vorn::tracker::models {

struct Sprint {
    std::string id;
    std::string name;
    bool isCurrent = false;
    std::optional<Millis> start;
    std::optional<Millis> finish;
    bool archived = false;
};

// A reference to a sprint: its id alone.
struct SprintRef {
    std::string id;
};

struct AgileBoard {
    std::string id;
    std::string name;
    // The sprint the board itself names as current; read only where the
    // request asks for it, and then written too.
    std::optional<SprintRef> currentSprint;
};

// A sprint's board as the sprint names it: only the sprint the board holds
// current (none when the board names none).
struct SprintBoard {
    std::optional<SprintRef> currentSprint;
};

// A sprint as an issue's sprint list gives it when its board is asked for the
// board's current sprint; the commands get a Sprint made from it.
struct IssueSprint {
    std::string id;
    std::string name;
    bool isCurrent = false;
    std::optional<Millis> start;
    std::optional<Millis> finish;
    bool archived = false;
    std::optional<SprintBoard> agile;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::Sprint> {
    using T = models::Sprint;
    static constexpr std::string_view name = "Sprint";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::defaulted, Write::always>("isCurrent", &T::isCurrent),
        field<Read::optional, Write::always>("start", &T::start),
        field<Read::optional, Write::always>("finish", &T::finish),
        field<Read::defaulted, Write::always>("archived", &T::archived),
    };
};

template <>
struct Table<models::SprintRef> {
    using T = models::SprintRef;
    static constexpr std::string_view name = "SprintRef";
    static constexpr auto members = std::tuple{
        field<Read::null_tolerant, Write::always>("id", &T::id),
    };
};

template <>
struct Table<models::AgileBoard> {
    using T = models::AgileBoard;
    static constexpr std::string_view name = "AgileBoard";
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::optional, Write::omitted_when_none>("currentSprint", &T::currentSprint),
    };
};

template <>
struct Table<models::SprintBoard> {
    using T = models::SprintBoard;
    static constexpr std::string_view name = "SprintBoard";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::optional, Write::omitted_when_none>("currentSprint", &T::currentSprint),
    };
};

template <>
struct Table<models::IssueSprint> {
    using T = models::IssueSprint;
    static constexpr std::string_view name = "Sprint";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("id", &T::id),
        field<Read::required, Write::always>("name", &T::name),
        field<Read::defaulted, Write::always>("isCurrent", &T::isCurrent),
        field<Read::optional, Write::always>("start", &T::start),
        field<Read::optional, Write::always>("finish", &T::finish),
        field<Read::defaulted, Write::always>("archived", &T::archived),
        field<Read::optional, Write::omitted_when_none>("agile", &T::agile),
    };
};

// ------------------------------------------------ compiled once, in boards_sprints.cpp

#define VORN_BOARDS_SPRINTS_READ_RECORDS(X) X(models::Sprint) X(models::AgileBoard) X(models::IssueSprint)
#define VORN_BOARDS_SPRINTS_WRITE_RECORDS(X) X(models::Sprint) X(models::AgileBoard)

VORN_BOARDS_SPRINTS_READ_RECORDS(VORN_EXTERN_READING)
VORN_BOARDS_SPRINTS_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record
