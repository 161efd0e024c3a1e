// The one place where the record reader and writer are compiled for the
// records of issues.hpp (the files that read or write them only declare them).
#include "tracker/models/issues.hpp"

namespace vorn::tracker::record {

VORN_ISSUES_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_ISSUES_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
