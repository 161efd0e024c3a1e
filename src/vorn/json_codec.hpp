#pragma once
// The one doorway between tracker JSON text and the program's records.
//
// decode<T> reads a whole response body into T (a record, a list of records, a
// raw JSON value or a list of raw values) by the record reading rules, and
// throws DecodeError with the reader's message on any failure. encode<T>
// writes T as compact JSON text by the record writing rules.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::json {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T decode(std::string_view body);

template <class T>
std::string encode(const T& value);

}  // namespace vorn::json
