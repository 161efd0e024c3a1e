/*
 * Manages named instances kept as config-NAME.yml files in one folder, plus a config.yml pointer
 * naming the default. resolve takes the instance from the command line, then VORNCTL_INSTANCE,
 * then the pointer. Names that are written or deleted must pass validate_instance_name, while
 * resolved names are only refused for '/' or NUL. derive_instance_from_url takes a name from the
 * first label of a URL's host: it normalizes the scheme and slashes, parses with libcurl, and
 * refuses IP addresses and single-label hosts.
 */
#include "config/instances.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include <curl/curl.h>
#include <dirent.h>
#include <locale.h>
#include <unistd.h>

#include <fmt/core.h>

#include "util/text.hpp"
#include "util/curl_util.hpp"
#include "util/error.hpp"
#include "util/fs.hpp"
#include "util/yaml.hpp"

namespace vorn::config::instances {

namespace stdfs = std::filesystem;

DefaultPointer DefaultPointer::parse(std::string_view text) {
    const auto mapping = yaml::read_mapping(text, {"default"});
    DefaultPointer pointer;
    // A pointer file without a mapping leaves the name empty.
    if (mapping) pointer.name = mapping->text("default");
    return pointer;
}

std::string DefaultPointer::serialize() const {
    yaml::MappingWriter writer;
    writer.text("default", name);
    return writer.finish();
}

Instances Instances::on_disk(const Env& env) { return Instances(xdg_config_home(env) / "vornctl"); }

stdfs::path Instances::default_pointer_path() const { return folder_ / "config.yml"; }

stdfs::path Instances::instance_path(std::string_view name) const {
    return folder_ / fmt::format("config-{}.yml", name);
}

bool Instances::instance_exists(std::string_view name) const { return fs::exists(instance_path(name)); }

std::optional<std::string> Instances::read_default_pointer() const {
    const stdfs::path path = default_pointer_path();
    // A missing pointer file, a blank one, or a blank default name all mean no default rather than
    // an error.
    if (!fs::exists(path)) return std::nullopt;
    const std::string text = with_context(fmt::format("read {}", path.string()), [&] { return read_utf8_file(path); });
    if (text::trim_space(text).empty()) return std::nullopt;
    const DefaultPointer pointer = with_context(fmt::format("parse {}", path.string()),
                                                [&] { return DefaultPointer::parse(text); });
    const std::string_view name = text::trim_space(pointer.name);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

void Instances::write_default_pointer(std::string_view name) const {
    // The name is validated before the folder is created, so a bad name leaves nothing on disk.
    validate_instance_name(name);
    ensure_app_dir(folder_);
    const std::string text = with_context("serialize default pointer",
                                          [&] { return DefaultPointer{std::string(name)}.serialize(); });
    write_secure(default_pointer_path(), text);
}

void Instances::clear_default_pointer() const {
    const stdfs::path path = default_pointer_path();
    // A missing pointer is skipped, so clearing twice does not fail.
    if (fs::exists(path) && ::unlink(path.c_str()) != 0) throw fs::os_error(errno);
}

std::vector<std::string> Instances::list() const {
    std::vector<std::string> names;
    if (!fs::exists(folder_)) return names;
    // closedir as the deleter closes the folder on every exit, including the throws below.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder_.c_str()), &::closedir);
    if (!dir) throw fs::os_error(errno).context(fmt::format("read {}", folder_.string()));
    constexpr std::string_view prefix = "config-", suffix = ".yml";
    for (;;) {
        // A null readdir result means either the end of the folder or a failure; only errno, reset
        // here, tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) throw fs::os_error(errno);
            break;
        }
        const std::string_view file = entry->d_name;
        // At least one character must sit between prefix and suffix, so config-.yml is skipped,
        // and the pointer config.yml never matches the prefix. Names that are not valid UTF-8 are
        // skipped.
        if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix) ||
            !text::is_valid_utf8(file))
            continue;
        names.emplace_back(file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()));
    }
    // readdir gives no set order, so names are sorted bytewise.
    std::sort(names.begin(), names.end());
    return names;
}

void Instances::delete_instance(std::string_view name) const {
    validate_instance_name(name);
    const stdfs::path path = instance_path(name);
    // Checked first so a missing instance gets a plain message rather than the system error.
    if (!fs::exists(path)) throw make_error("instance '{}' does not exist", name);
    if (::unlink(path.c_str()) != 0) throw fs::os_error(errno).context(fmt::format("remove {}", path.string()));
}

namespace {

// A name chosen on the command line or in the environment becomes part of a
// file name; "/" or NUL would take it out of the store folder or cut it short.
std::string reject_path_characters(std::string_view name) {
    // The two-character view is needed: the literal "/\0" alone would stop at the NUL and search
    // for '/' only.
    if (name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos) return std::string(name);
    std::string shown;
    for (char c : name) {
        // NUL is shown as \0 so the message stays printable.
        if (c == '\0') shown += "\\0";
        else shown += c;
    }
    throw make_error("invalid instance name '{}': it must not contain '/' or NUL", shown);
}

}  // namespace

std::string Instances::resolve(const std::optional<std::string>& instance, const Env& env) const {
    // The pointer is read first, so an unreadable or malformed config.yml fails resolve even when
    // --instance is given.
    std::optional<std::string> pointer = read_default_pointer();
    if (instance) {
        if (const auto name = text::trim_space(*instance); !name.empty()) return reject_path_characters(name);
    }
    // A VORNCTL_INSTANCE that is not valid UTF-8 is passed over like a blank one and falls through
    // to the pointer.
    if (const auto from_env = env("VORNCTL_INSTANCE"); from_env && text::is_valid_utf8(*from_env)) {
        if (const auto name = text::trim_space(*from_env); !name.empty()) return reject_path_characters(name);
    }
    if (pointer) return std::move(*pointer);
    throw Error("no instance configured. Run `vorn auth login --base-url <url>` to create one.");
}

void validate_instance_name(std::string_view name) {
    if (name.empty()) throw Error("instance name cannot be empty");
    // The first byte must be a-z, so the first character is always one byte and the loop can start
    // at 1.
    if (name[0] < 'a' || name[0] > 'z')
        throw make_error("instance name must start with a lowercase letter: '{}'", name);
    // Steps by whole characters, so the error quotes a multi-byte character entire, such as 'é',
    // and not one of its bytes.
    for (std::size_t pos = 1; pos < name.size(); pos += text::char_length(name, pos)) {
        const char c = name[pos];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') continue;
        throw make_error(
            "instance name contains invalid character '{}': only lowercase letters, digits, and '-' allowed",
            name.substr(pos, text::char_length(name, pos)));
    }
}

namespace {

// Schemes whose URLs always have a host and whose host is lower-cased and
// converted to ASCII; the slashes after their colon may be missing or doubled.
bool special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// libcurl hands a host to the IDN library as text of the current locale; the
// program never sets one, so UTF-8 is named for this thread while it does.
class Utf8CtypeForThisThread {
public:
    // If C.UTF-8 cannot be had, the object does nothing and the lookup runs under the current
    // locale.
    Utf8CtypeForThisThread() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        // uselocale changes only this thread's locale; the destructor restores the previous one.
        if (locale_) previous_ = ::uselocale(locale_);
    }
    Utf8CtypeForThisThread(const Utf8CtypeForThisThread&) = delete;
    Utf8CtypeForThisThread& operator=(const Utf8CtypeForThisThread&) = delete;
    ~Utf8CtypeForThisThread() {
        if (!locale_) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Dotted decimal with four parts of 0 to 255.
bool ipv4_address(std::string_view host) {
    int parts = 0;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        // The length is checked before stoi, so a long run of digits never reaches it. "1.2.3"
        // gives three parts and is no address; a trailing dot leaves an empty part, which fails.
        if (!all_digits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// A host whose last label is a number is read as an IPv4 address.
bool ends_in_number(std::string_view host) {
    // One trailing dot is dropped first, so "example.123." still ends in a number; hexadecimal
    // such as 0x1F counts too.
    if (host.ends_with('.')) host.remove_suffix(1);
    const std::size_t dot = host.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (all_digits(last)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string derive_instance_from_url(std::string_view url) {
    const std::string parse_context = fmt::format("parse URL {}", url);
    const std::string_view text = text::trim_space(url);

    const std::size_t colon = text.find(':');
    // A scheme is a letter followed by letters, digits, '+', '-' or '.', up to the first colon.
    // "localhost:8080" passes with scheme "localhost", then fails below for lacking "//".
    const bool has_scheme = colon != std::string_view::npos && colon > 0 &&
                            std::isalpha(static_cast<unsigned char>(text[0])) &&
                            std::all_of(text.begin(), text.begin() + colon, [](char c) {
                                return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                            });
    if (!has_scheme) throw Error("relative URL without a base").context(parse_context);
    const std::string scheme = text::ascii_lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const bool special = special_scheme(scheme);

    std::string normalized;
    if (special) {
        // "http:host", "http:/host" and "http:\\host" all name the host.
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
        normalized = scheme + "://" + std::string(rest);
    } else {
        // Other schemes need an authority, so "mailto:x@y" has no host.
        if (!rest.starts_with("//")) throw make_error("URL has no host: {}", url);
        normalized = scheme + ":" + std::string(rest);
    }

    const curl_util::UrlHandle handle(curl_url());
    if (!handle) throw Error("out of memory").context(parse_context);
    // CURLU_NON_SUPPORT_SCHEME lets libcurl accept schemes it does not itself handle.
    if (const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, normalized.c_str(), CURLU_NON_SUPPORT_SCHEME);
        rc != CURLUE_OK) {
        if (rc == CURLUE_NO_HOST && !special) throw make_error("URL has no host: {}", url);
        throw Error(curl_url_strerror(rc)).context(parse_context);
    }
    curl_util::Text raw_host;
    CURLUcode rc;
    {
        const Utf8CtypeForThisThread utf8;
        char* host = nullptr;
        // CURLU_PUNYCODE asks for the ASCII form of an internationalized host, and only for
        // special schemes.
        rc = curl_url_get(handle.get(), CURLUPART_HOST, &host, special ? CURLU_PUNYCODE : 0);
        raw_host.reset(host);
    }
    // For a missing or empty host, special schemes report "empty host" and others report the
    // no-host message.
    if (rc == CURLUE_NO_HOST || (rc == CURLUE_OK && (!raw_host || !*raw_host))) {
        if (special) throw Error("empty host").context(parse_context);
        throw make_error("URL has no host: {}", url);
    }
    if (rc != CURLUE_OK) throw Error(curl_url_strerror(rc)).context(parse_context);
    // Special hosts are lower-cased here; others keep their case until the label is lowered below.
    const std::string host = special ? text::ascii_lower(raw_host.get()) : std::string(raw_host.get());

    // A bracketed IPv6 literal or a dotted IPv4 address yields no name, so the user must name the
    // instance.
    if (host.starts_with('[') || ipv4_address(host))
        throw make_error("cannot derive instance name from IP address {}; pass --instance <name>", host);
    // A host such as "example.123", whose last label is numeric, is taken as a malformed IPv4
    // address.
    if (special && ends_in_number(host)) throw Error("invalid IPv4 address").context(parse_context);

    const std::size_t dot = host.find('.');
    // "tracker.example.com" gives "tracker"; "localhost" has no dot and is refused, as is an empty
    // first label.
    if (dot == std::string::npos || dot == 0)
        throw make_error("cannot derive instance name from single-label host {}; pass --instance <name>", host);
    const std::string label = host.substr(0, dot);
    // Lowering again matters for non-special schemes, whose host kept its case.
    std::string name = text::ascii_lower(label);
    // The label must still start with a letter and hold only a-z, 0-9 and '-', so
    // "my_team.example.com" is refused.
    with_context(fmt::format("subdomain {} is not a valid instance name", label),
                 [&] { validate_instance_name(name); });
    return name;
}

}  // namespace vorn::config::instances
