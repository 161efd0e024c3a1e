// The one place where the record reader and writer are compiled for the
// records of projects_users.hpp (the files that read or write them only declare them).
#include "tracker/models/projects_users.hpp"

namespace vorn::tracker::record {

VORN_PROJECTS_USERS_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_PROJECTS_USERS_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
