// The one place where the record reader and writer are compiled for the
// records of articles.hpp (the files that read or write them only declare them).
#include "tracker/models/articles.hpp"

namespace vorn::tracker::record {

VORN_ARTICLES_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_ARTICLES_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
