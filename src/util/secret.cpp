/*
 * Keeps a secret in one heap block whose whole capacity is zeroed before release: clear wipes then
 * frees, a move hands the block over and empties the source, and growth copies into a new block
 * before wiping the old one.
 */
#include "util/secret.hpp"

#include <cstring>
#include <string.h>

namespace vorn {

void wipe_bytes(void* data, std::size_t size) noexcept {
    if (data && size) explicit_bzero(data, size);
}

Secret::Secret(std::string_view value) { assign(value); }

Secret::Secret(Secret&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_) {
    // The source keeps no block and a zero capacity, so its destructor wipes nothing.
    other.size_ = other.capacity_ = 0;
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        clear();
        data_ = std::move(other.data_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

Secret::~Secret() { clear(); }

void Secret::clear() noexcept {
    wipe_bytes(data_.get(), capacity_);
    data_.reset();
    size_ = capacity_ = 0;
}

void Secret::assign(std::string_view value) {
    // Copy first: `value` may be a view of our own block.
    std::unique_ptr<char[]> fresh;
    // An empty value keeps no block at all.
    if (!value.empty()) {
        fresh = std::make_unique<char[]>(value.size());
        std::memcpy(fresh.get(), value.data(), value.size());
    }
    clear();
    data_ = std::move(fresh);
    size_ = capacity_ = value.size();
}

void Secret::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto fresh = std::make_unique<char[]>(capacity);
    if (size_) std::memcpy(fresh.get(), data_.get(), size_);
    const std::size_t size = size_;
    clear();
    data_ = std::move(fresh);
    size_ = size;
    capacity_ = capacity;
}

void Secret::push_back(char c) {
    // Growth starts at 64 and doubles: at sizes 0, 64 and 128 the block grows to 64, 128 and 256.
    if (size_ == capacity_) reserve(capacity_ < 64 ? 64 : capacity_ * 2);
    data_[size_++] = c;
}

void wipe(std::string& text) noexcept {
    wipe_bytes(text.data(), text.size());
    text.clear();
}

}  // namespace vorn
