/*
 * Helpers shared by the configuration tests. TempDir makes a unique folder with mkdtemp and
 * removes it with everything inside when it goes out of scope. write_text creates missing parent
 * folders before writing. mode_of reads permission bits without following symlinks. FakeEnv turns
 * a fixed map into a config::Env lookup.
 */
#pragma once
// Shared by the configuration tests: a scratch folder and a fake environment.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "config/config.hpp"

namespace vorn::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so the same buffer then holds the created
        // folder's name.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    // A path that cannot be inspected reports mode 0. The mask keeps the permission, setuid,
    // setgid and sticky bits only.
    if (::lstat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// An environment of exactly the given variables.
struct FakeEnv {
    std::map<std::string, std::string> vars;
    config::Env env() const {
        // The map is copied into the lambda, so the returned Env stays usable after a temporary
        // FakeEnv is destroyed, as in FakeEnv{...}.env().
        return [vars = vars](const char* name) -> std::optional<std::string> {
            const auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    }
};

}  // namespace vorn::testing
