// The one place where the record reader and writer are compiled for the
// records of common.hpp (the files that read or write them only declare them).
#include "tracker/models/common.hpp"

namespace vorn::tracker::record {

VORN_COMMON_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_COMMON_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
