// The one place where the record reader and writer are compiled for the
// records of boards_sprints.hpp (the files that read or write them only declare them).
#include "tracker/models/boards_sprints.hpp"

namespace vorn::tracker::record {

VORN_BOARDS_SPRINTS_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_BOARDS_SPRINTS_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
