#pragma once
// The active configuration: the tracker URL, the API token and the two
// defaults of one instance, where such files live, and how they are read,
// chosen and written back.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "util/env.hpp"
#include "util/secret.hpp"

namespace vorn::config {

// "XDG_CONFIG_HOME" when set and not empty, else HOME/.config; "HOME not set"
// when neither is there.
std::filesystem::path xdg_config_home(const Env& env);

// The --config path as given, else "VORNCTL_CONFIG" when set and not empty.
// (The command-line parser may already have applied the same fallback.)
std::optional<std::filesystem::path> config_path_or_env(const std::optional<std::filesystem::path>& config_path,
                                                        const Env& env);
// The --instance text as given, else "VORNCTL_INSTANCE" when set.
std::optional<std::string> instance_or_env(const std::optional<std::string>& instance, const Env& env);

// Where the active configuration came from and is saved back to.
struct ConfigSource {
    struct File {
        std::filesystem::path path;  // the --config path
    };
    struct Instance {
        std::string name;
    };
    std::variant<File, Instance> where;

    static ConfigSource file(std::filesystem::path path) { return {File{std::move(path)}}; }
    static ConfigSource instance(std::string name) { return {Instance{std::move(name)}}; }
    // The path, or "instance '{}'".
    std::string label() const;
};

struct Active;

class Config {
public:
    std::string url;
    Secret token;
    std::string default_sprint;
    std::string board_name;

    // Reads a configuration document. Throws the YAML reader's error.
    static Config parse(std::string_view text);
    // The file form: url and token always, then default_sprint and board_name
    // when not empty. Throws the YAML writer's error. The text holds the token.
    std::string serialize() const;

    static Config load(const std::filesystem::path& path);
    // An empty configuration when the file's metadata cannot be read.
    static Config load_or_default(const std::filesystem::path& path);
    // The --config file when given (else "VORNCTL_CONFIG" when set and not
    // empty), otherwise the instance chosen by Instances::resolve.
    static Active load_active(const std::optional<std::filesystem::path>& config_path,
                              const std::optional<std::string>& instance, const Env& env);

    void save(const std::filesystem::path& path) const;
    void save_to(const ConfigSource& source, const Env& env) const;

    // `config show`: four lines, the token masked.
    void print_masked(std::ostream& out) const;
    // `config view`: the file form, token in full.
    void print_raw(std::ostream& out) const;
    // `config set`: key url, token, sprint or board.
    void set_value(std::string_view key, std::string_view value);
};

struct Active {
    Config config;
    ConfigSource source;
};

// The token as `config show` prints it: first 4 and last 4 characters around
// "..." when longer than 8 characters, eight asterisks for 1 to 8, empty for empty.
std::string mask_token(std::string_view token);

// Creates `folder` and the missing folders above it, owner-only ("create {}").
void ensure_app_dir(const std::filesystem::path& folder);
// Writes a file that holds a token: parent folders as ensure_app_dir, then an
// atomic owner-only write ("write {}").
void write_secure(const std::filesystem::path& path, std::string_view contents);

// Reads a whole configuration file (at most 1 MiB, a regular file) as UTF-8
// text without a leading byte-order mark. Throws the refusals of
// fs::read_regular_file, the operating-system error, or "stream did not
// contain valid UTF-8".
std::string read_utf8_file(const std::filesystem::path& path);

}  // namespace vorn::config
