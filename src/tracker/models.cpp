// The one place where the record reader and writer are compiled for the
// records of models.hpp (the files that read or write them only declare them).
#include "tracker/models.hpp"

namespace vorn::tracker::record {

#define VORN_INSTANTIATE_READING(T)                                 \
    template T deserialize<T>(json::Value&&, std::string_view);     \
    template std::vector<T> deserialize<std::vector<T>>(json::Value&&, std::string_view);
#define VORN_INSTANTIATE_WRITING(T)                        \
    template nlohmann::ordered_json serialize<T>(const T&); \
    template nlohmann::ordered_json serialize<std::vector<T>>(const std::vector<T>&);

VORN_READ_RECORDS(VORN_INSTANTIATE_READING)
VORN_WRITE_RECORDS(VORN_INSTANTIATE_WRITING)

}  // namespace vorn::tracker::record
