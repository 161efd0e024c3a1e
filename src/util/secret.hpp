#pragma once
// A holder for the API token. Its bytes live in one heap block that is
// overwritten with zeros whenever the value is replaced or released, and the
// holder moves by handing over the block, so no stray copy is left behind.
// There is deliberately no stream or fmt support: the characters are reachable
// only through expose().
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

class Secret {
public:
    Secret() noexcept = default;
    explicit Secret(std::string_view value);
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret();

    // Replaces the value; the old bytes are wiped first. `value` may point into
    // this holder's own bytes.
    void assign(std::string_view value);
    // Appends one byte; a block outgrown is wiped before it is freed.
    void push_back(char c);
    void clear() noexcept;

    [[nodiscard]] std::string_view expose() const noexcept { return {data_.get(), size_}; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

private:
    void reserve(std::size_t capacity);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Overwrites `size` bytes at `data` with zeros, in a way the compiler keeps
// even when the bytes are never read again.
void wipe_bytes(void* data, std::size_t size) noexcept;

// Overwrites a string's bytes with zeros and empties it (for transient buffers
// that held a token, such as the text of a configuration file).
void wipe(std::string& text) noexcept;

// Wipes a buffer that held a secret when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) noexcept : text_(&text) {}
    WipeOnExit(void* data, std::size_t size) noexcept : data_(data), size_(size) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() {
        if (text_) wipe(*text_);
        else wipe_bytes(data_, size_);
    }

private:
    std::string* text_ = nullptr;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vorn
