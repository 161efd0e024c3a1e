/*
 * Hashes bytes through an OpenSSL EVP context that a unique_ptr frees, and throws if any step
 * fails. Each digest byte becomes two lower-case hex digits, high nibble first, so 0xA5 becomes
 * "a5".
 */
#include "util/sha256.hpp"

#include <memory>

#include <openssl/evp.h>

#include "util/error.hpp"

namespace vorn::sha256 {

std::string hex(std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) {
        throw Error("SHA-256 digest could not be computed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace vorn::sha256
