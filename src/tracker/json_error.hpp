#pragma once
#include <stdexcept>

namespace vorn::tracker::json {

// A response body that could not be read into the requested type: malformed
// JSON, or JSON that breaks a record's reading rules. The message is the
// reader's own text (with the position when read from text).
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vorn::tracker::json
