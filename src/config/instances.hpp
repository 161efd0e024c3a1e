#pragma once
// The instance store: one configuration file per named tracker instance in
// one folder, and the default pointer that names the instance used when a
// command names none.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"

namespace vorn::config::instances {

// The contents of the default pointer file "config.yml".
struct DefaultPointer {
    std::string name;  // the `default` key; empty when absent

    // Throws the YAML reader's error.
    static DefaultPointer parse(std::string_view text);
    // Throws the YAML writer's error.
    std::string serialize() const;
};

class Instances {
public:
    explicit Instances(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The folder "vornctl" in the configuration home.
    static Instances on_disk(const Env& env);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path default_pointer_path() const;
    // "config-" + name + ".yml" in the folder; the name is not checked.
    std::filesystem::path instance_path(std::string_view name) const;
    bool instance_exists(std::string_view name) const;

    std::optional<std::string> read_default_pointer() const;
    void write_default_pointer(std::string_view name) const;
    // Removes the default pointer file when there is one; throws the
    // operating-system error, with no context of its own.
    void clear_default_pointer() const;
    // Names of the instance files, sorted by their bytes.
    std::vector<std::string> list() const;
    // Removes the instance file (only that; the pointer is the caller's business).
    void delete_instance(std::string_view name) const;

    // The instance a command works with: the trimmed --instance text, else the
    // trimmed "VORNCTL_INSTANCE", else the default pointer (which is read
    // first, so a broken pointer fails every choice). A name from --instance
    // or the environment that holds "/" or NUL is refused, so that it cannot
    // lead out of the folder.
    std::string resolve(const std::optional<std::string>& instance, const Env& env) const;

private:
    std::filesystem::path folder_;
};

// One or more characters: a lowercase ASCII letter, then lowercase ASCII
// letters, digits and "-".
void validate_instance_name(std::string_view name);

// The lower-cased first label of the URL's host ("https://acme.example.com" -> "acme").
std::string derive_instance_from_url(std::string_view url);

}  // namespace vorn::config::instances
