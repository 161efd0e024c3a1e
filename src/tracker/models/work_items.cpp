// The one place where the record reader and writer are compiled for the
// records of work_items.hpp (the files that read or write them only declare them).
#include "tracker/models/work_items.hpp"

namespace vorn::tracker::record {

VORN_WORK_ITEMS_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_WORK_ITEMS_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
