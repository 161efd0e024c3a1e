#pragma once
// The tracker's records of the time logged on issues: work items, whole or
// in the shapes only the work check reads.
// (common.hpp tells how a record is read and written.)
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "tracker/models/common.hpp"

namespace vorn::tracker::models {

struct WorkDuration {
    std::int64_t minutes = 0;
    std::string presentation;
};

struct WorkItem {
    Millis date = 0;
    WorkDuration duration;
    Author author;
    std::string text;
};

struct WorkItemFull {
    std::string id;
    Millis date = 0;
    WorkDuration duration;
    Author author;
    std::string text;
};

struct WorkItemDateOnly {
    Millis date = 0;
};

}  // namespace vorn::tracker::models

// ------------------------------------------------ member tables

namespace vorn::tracker::record {

template <>
struct Table<models::WorkDuration> {
    using T = models::WorkDuration;
    static constexpr std::string_view name = "WorkDuration";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("minutes", &T::minutes),
        field<Read::defaulted, Write::always>("presentation", &T::presentation),
    };
};

template <>
struct Table<models::WorkItem> {
    using T = models::WorkItem;
    static constexpr std::string_view name = "WorkItem";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("date", &T::date),
        field<Read::defaulted, Write::always>("duration", &T::duration),
        // The tracker sends null for an item logged without a comment, and
        // for an author it no longer knows.
        field<Read::null_tolerant, Write::always>("author", &T::author),
        field<Read::null_tolerant, Write::always>("text", &T::text),
    };
};

template <>
struct Table<models::WorkItemFull> {
    using T = models::WorkItemFull;
    static constexpr std::string_view name = "WorkItemFull";
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("id", &T::id),
        field<Read::defaulted, Write::always>("date", &T::date),
        field<Read::defaulted, Write::always>("duration", &T::duration),
        // The tracker sends null for an item logged without a comment, and
        // for an author it no longer knows.
        field<Read::null_tolerant, Write::always>("author", &T::author),
        field<Read::null_tolerant, Write::always>("text", &T::text),
    };
};

template <>
struct Table<models::WorkItemDateOnly> {
    using T = models::WorkItemDateOnly;
    static constexpr std::string_view name = "WorkItemDateOnly";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::defaulted, Write::always>("date", &T::date),
    };
};

// ------------------------------------------------ compiled once, in work_items.cpp

#define VORN_WORK_ITEMS_READ_RECORDS(X) \
    X(models::WorkDuration) X(models::WorkItem) X(models::WorkItemFull) X(models::WorkItemDateOnly)
#define VORN_WORK_ITEMS_WRITE_RECORDS(X) X(models::WorkDuration) X(models::WorkItem) X(models::WorkItemFull)

VORN_WORK_ITEMS_READ_RECORDS(VORN_EXTERN_READING)
VORN_WORK_ITEMS_WRITE_RECORDS(VORN_EXTERN_WRITING)

}  // namespace vorn::tracker::record
