/*
 * Reads, chooses, writes and prints the tool's configuration. A load takes a path (given, from the
 * environment, or an instance file under the config home), reads it with a size limit, checks it
 * is UTF-8, and maps the YAML into Config. A save serializes back and writes atomically with
 * owner-only access. Strings that hold the token are wiped when they go out of scope.
 */
#include "config/config.hpp"

#include <fmt/core.h>

#include "config/instances.hpp"
#include "util/text.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/yaml.hpp"

namespace vorn::config {

namespace stdfs = std::filesystem;

stdfs::path xdg_config_home(const Env& env) {
    // An empty XDG_CONFIG_HOME counts as unset, but an empty HOME does not: it yields the relative
    // path .config.
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty()) return stdfs::path(*xdg);
    if (auto home = env("HOME")) return stdfs::path(*home) / ".config";
    throw Error("HOME not set");
}

std::optional<stdfs::path> config_path_or_env(const std::optional<stdfs::path>& config_path, const Env& env) {
    if (config_path) return config_path;
    // Here too, an empty variable counts as unset.
    if (auto from_env = env("VORNCTL_CONFIG"); from_env && !from_env->empty()) return stdfs::path(*from_env);
    return std::nullopt;
}

std::optional<std::string> instance_or_env(const std::optional<std::string>& instance, const Env& env) {
    if (instance) return instance;
    // An empty value is returned as given, not dropped.
    return env("VORNCTL_INSTANCE");
}

std::string ConfigSource::label() const {
    if (const auto* file = std::get_if<File>(&where)) return file->path.string();
    // Anything that is not a File is an Instance, since the variant holds only those two.
    return fmt::format("instance '{}'", std::get<Instance>(where).name);
}

std::string read_utf8_file(const stdfs::path& path) {
    // A configuration of a few lines; 1 MiB is far more than any needs.
    constexpr std::size_t kMaxConfigBytes = std::size_t(1) << 20;
    std::string text = fs::read_regular_file(path, kMaxConfigBytes);
    if (!text::is_valid_utf8(text)) {
        // The refused text may hold the token, so it is wiped before the error is thrown.
        vorn::wipe(text);
        throw Error("stream did not contain valid UTF-8");
    }
    // Some editors start a UTF-8 file with a byte-order mark; it is no part
    // of the text.
    if (text.starts_with("\xEF\xBB\xBF")) {
        // Copies from byte 3 on, then wipes the original, which held the whole file.
        std::string without(text, 3);
        vorn::wipe(text);
        return without;
    }
    return text;
}

Config Config::parse(std::string_view text) {
    const auto mapping = yaml::read_mapping(text, {"url", "token", "default_sprint", "board_name"});
    Config config;
    // When read_mapping finds no mapping, every field stays empty.
    if (!mapping) return config;
    config.url = mapping->text("url");
    // The token passes through a local string that is wiped on exit, leaving it only in the
    // Secret.
    std::string token = mapping->text("token");
    const WipeOnExit wipe_token(token);
    config.token.assign(token);
    config.default_sprint = mapping->text("default_sprint");
    config.board_name = mapping->text("board_name");
    return config;
}

std::string Config::serialize() const {
    yaml::MappingWriter writer;
    writer.text("url", url);
    writer.text("token", token.expose());
    // url and token are always written, even when empty; the two defaults only when set.
    if (!default_sprint.empty()) writer.text("default_sprint", default_sprint);
    if (!board_name.empty()) writer.text("board_name", board_name);
    return writer.finish();
}

Config Config::load(const stdfs::path& path) {
    // Something that is there but is no file (a folder, a device such as
    // /dev/null, a pipe) is not a missing configuration: logging in would not
    // mend it, so only what is wrong is said.
    std::error_code ec;
    const stdfs::file_status status = stdfs::status(path, ec);
    // A status error, such as a missing file, falls through to the read, whose error carries the
    // login hint.
    if (!ec && stdfs::exists(status) && !stdfs::is_regular_file(status))
        throw make_error("{} is not a regular file", path.string());
    std::string text = with_context(
        fmt::format("config file not found at {}, please run 'vorn auth login --base-url <url>'", path.string()),
        [&] { return read_utf8_file(path); });
    const WipeOnExit wipe_text(text);
    return with_context(fmt::format("parse {}", path.string()), [&] { return parse(text); });
}

Config Config::load_or_default(const stdfs::path& path) {
    // A missing file gives empty defaults; any other problem still fails through load.
    if (!fs::exists(path)) return Config{};
    return load(path);
}

Active Config::load_active(const std::optional<stdfs::path>& config_path, const std::optional<std::string>& instance,
                           const Env& env) {
    // A given or environment path wins and skips the instance store entirely.
    if (const auto file = config_path_or_env(config_path, env)) return Active{load(*file), ConfigSource::file(*file)};

    const instances::Instances store(xdg_config_home(env) / "vornctl");
    // The name is resolved before its file is loaded, so "no instance configured" comes before any
    // file error.
    std::string name = store.resolve(instance, env);
    const stdfs::path path = store.instance_path(name);
    Config config = with_context(fmt::format("load instance '{}' from {}", name, path.string()),
                                 [&] { return load(path); });
    return Active{std::move(config), ConfigSource::instance(std::move(name))};
}

void Config::save(const stdfs::path& path) const {
    std::string text = with_context("serialize config", [&] { return serialize(); });
    const WipeOnExit wipe_text(text);
    write_secure(path, text);
}

void Config::save_to(const ConfigSource& source, const Env& env) const {
    if (const auto* file = std::get_if<ConfigSource::File>(&source.where)) {
        save(file->path);
        return;
    }
    const instances::Instances store(xdg_config_home(env) / "vornctl");
    save(store.instance_path(std::get<ConfigSource::Instance>(source.where).name));
}

std::string mask_token(std::string_view token) {
    std::vector<std::size_t> starts;  // byte offset of each character
    // Steps by whole UTF-8 characters, so the output never splits one. For a 10-character token
    // abcdefghij, head_end is 4 and tail_begin is 6, giving abcd...ghij.
    for (std::size_t pos = 0; pos < token.size(); pos += text::char_length(token, pos)) starts.push_back(pos);
    if (starts.empty()) return {};
    // Tokens of 1 to 8 characters show only the fixed mask, which reveals neither their ends nor
    // their length.
    if (starts.size() <= 8) return "********";
    const std::size_t head_end = starts[4];
    const std::size_t tail_begin = starts[starts.size() - 4];
    return fmt::format("{}...{}", token.substr(0, head_end), token.substr(tail_begin));
}

void Config::print_masked(std::ostream& out) const {
    out << "YouTrack URL: " << url << '\n'
        << "API Token: " << mask_token(token.expose()) << '\n'
        << "Default Board: " << board_name << '\n'
        << "Default Sprint: " << default_sprint << '\n';
}

void Config::print_raw(std::ostream& out) const {
    std::string text = with_context("serialize config", [&] { return serialize(); });
    const WipeOnExit wipe_text(text);
    out << text;
}

void Config::set_value(std::string_view key, std::string_view value) {
    // The keys sprint and board set default_sprint and board_name; any other key is refused with
    // the list of valid keys.
    if (key == "url") url = std::string(value);
    else if (key == "token") token.assign(value);
    else if (key == "sprint") default_sprint = std::string(value);
    else if (key == "board") board_name = std::string(value);
    else throw make_error("unknown config key: {} (valid: url, token, sprint, board)", key);
}

void ensure_app_dir(const stdfs::path& folder) {
    with_context(fmt::format("create {}", folder.string()), [&] { fs::create_folders_owner_only(folder); });
}

void write_secure(const stdfs::path& path, std::string_view contents) {
    // A bare file name has an empty parent, so no folder is created.
    if (const stdfs::path parent = path.parent_path(); !parent.empty()) ensure_app_dir(parent);
    with_context(fmt::format("write {}", path.string()),
                 [&] { fs::write_atomic(path, contents, fs::Access::OwnerOnly); });
}

}  // namespace vorn::config
