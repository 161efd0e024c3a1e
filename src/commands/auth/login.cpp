#include <arpa/inet.h>
#include <netinet/in.h>

#include <fmt/core.h>

#include "commands/auth/auth.hpp"
#include "config/instances.hpp"
#include "tracker/client.hpp"
#include "tracker/json_reader.hpp"
#include "tracker/record.hpp"
#include "util/curl_util.hpp"
#include "util/text.hpp"
#include "util/error.hpp"
#include "util/prompt.hpp"
#include "util/terminal.hpp"

// The login check's answer, read by the same rules as the tracker's records.
template <>
struct vorn::tracker::record::Table<vorn::commands::auth::Me> {
    using T = vorn::commands::auth::Me;
    static constexpr std::string_view name = "Me";
    static constexpr Use use = Use::read_only;
    static constexpr auto members = std::tuple{
        field<Read::required, Write::always>("login", &T::login),
        field<Read::optional, Write::always>("fullName", &T::full_name),
    };
};

namespace vorn::commands::auth {

namespace cfg = vorn::config;
using cfg::instances::Instances;

std::string display_name(std::string_view login, const std::optional<std::string>& full_name) {
    // Shown within a line: a line break in a name must not start a line of its own.
    if (full_name && !full_name->empty())
        return fmt::format("{} ({})", terminal::one_line(login), terminal::one_line(*full_name));
    return terminal::one_line(login);
}

Error redirected_elsewhere(std::string_view base_url, std::string_view origin) {
    return make_error(
        "the tracker at {} redirects to {}; the token was not checked there: run vorn auth login "
        "--base-url {} if that is the tracker",
        base_url, origin, origin);
}

namespace login {

std::string normalize_base_url(std::string_view text) {
    return std::string(tracker::trim_base_url(text::trim_space(text)));
}

std::string check_url(std::string_view base_url) {
    return fmt::format("{}/api/users/me?fields=login,fullName", base_url);
}

Me decode_me(std::string_view body) {
    namespace json = tracker::json;
    try {
        json::Document document = json::parse(body);
        // The answer is an object: the array form that the tracker's records
        // may also take is not an answer of this check.
        if (document.root.kind != json::Value::Kind::Object)
            tracker::record::Source{body}.type_error(document.root, tracker::record::expectation<Me>());
        return tracker::record::deserialize<Me>(std::move(document.root), body);
    } catch (const json::DecodeError& e) {
        throw Error(e.what());
    }
}

Me interpret_check_response(std::string_view base_url, const CheckResponse& response) {
    if (response.status == 401 || response.status == 403)
        throw make_error("token rejected by {} (HTTP {}); not saved", base_url, response.status_text);
    if (response.status >= 200 && response.status <= 299) {
        const std::string context = fmt::format("parse {} response", check_url(base_url));
        if (!response.body) throw Error(response.body_error).context(context);
        return with_context(context, [&] { return decode_me(*response.body); });
    }
    throw make_error("unexpected response from {} (HTTP {}): {}", base_url, response.status_text,
                     response.body.value_or(""));
}

namespace {
// The --instance name to use, when one is given and not blank.
std::optional<std::string> given_instance(const std::optional<std::string>& instance, const vorn::Env& env) {
    const auto text = cfg::instance_or_env(instance, env);
    if (!text) return std::nullopt;
    const std::string_view name = text::trim_space(*text);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

// The instance the credentials go to: none with --config (a file is named),
// else the given name, checked, else the name the address gives.
std::optional<std::string> instance_name(const std::optional<std::filesystem::path>& config_path,
                                         const std::optional<std::string>& instance, const std::string& base_url,
                                         const vorn::Env& env) {
    if (cfg::config_path_or_env(config_path, env)) return std::nullopt;
    if (auto given = given_instance(instance, env)) {
        // The name becomes part of a file name: it must follow the naming rule
        // before any file is read or written under it.
        cfg::instances::validate_instance_name(*given);
        return given;
    }
    return with_context("could not derive instance name from --base-url; pass --instance <name> explicitly",
                        [&] { return cfg::instances::derive_instance_from_url(base_url); });
}
}  // namespace

Target prepare_target(const std::optional<std::filesystem::path>& config_path,
                      const std::optional<std::string>& instance, const std::string& base_url, const vorn::Env& env) {
    auto name = instance_name(config_path, instance, base_url, env);
    if (!name) {
        const auto file = *cfg::config_path_or_env(config_path, env);
        return Target{cfg::Config::load_or_default(file), cfg::ConfigSource::file(file), false};
    }
    const Instances store = Instances::on_disk(env);
    cfg::Config config = cfg::Config::load_or_default(store.instance_path(*name));
    const bool becomes_default = !store.read_default_pointer();
    return Target{std::move(config), cfg::ConfigSource::instance(std::move(*name)), becomes_default};
}

bool is_loopback_host(std::string_view host) {
    if (text::iequals_ascii(host, "localhost") || text::iequals_ascii(host, "localhost.")) return true;
    const std::string bare(host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host);
    in_addr v4{};
    if (::inet_pton(AF_INET, bare.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, bare.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4 loopback address written in IPv6 form (::ffff:127.0.0.1).
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

std::optional<std::string> clear_text_host(std::string_view base_url) {
    if (!text::starts_with_ascii_ci(base_url, "http://")) return std::nullopt;
    const curl_util::UrlHandle url(curl_url());
    const std::string text(base_url);
    char* raw = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK || !raw) {
        // Not understood here: the check request will say what is wrong with
        // it; until then, nothing says the token stays on this machine.
        return std::string(base_url);
    }
    const curl_util::Text host(raw);
    if (is_loopback_host(host.get())) return std::nullopt;
    return std::string(host.get());
}

Secret prompt_token() { return prompt::read_hidden_line("API token: "); }

void run(std::string_view base_url_arg, const std::optional<std::filesystem::path>& config_path,
         const std::optional<std::string>& instance, std::ostream& out, std::ostream& err, const vorn::Env& env) {
    const std::string base_url = normalize_base_url(base_url_arg);
    // The token goes only where the client would send it later: a guessed
    // scheme could carry it in clear text to wherever the name resolves.
    if (!tracker::is_http_url(base_url))
        throw make_error("base URL '{}' must begin with http:// or https://; the token is not asked for", base_url);
    // A name that breaks the rule, or none to be had from the address, is
    // refused before the user types a token that could not be saved.
    instance_name(config_path, instance, base_url, env);
    // Said before the token is typed, so that the user can still stop.
    if (const auto host = clear_text_host(base_url))
        err << "Warning: the token will travel unencrypted to " << terminal::one_line(*host)
            << " (plain http://); use an https:// address unless the network between is trusted\n"
            << std::flush;

    Secret token;
    {
        Secret line = with_context("read token from stdin", [] {
            try {
                return prompt_token();
            } catch (const prompt::NoTerminal& e) {
                // A script that pipes the token in has a way of its own.
                throw Error(e.message() +
                            "; a script or CI job writes a configuration file instead and names it in VORNCTL_CONFIG "
                            "(see \"Scripts and CI\" in the README)");
            }
        });
        token.assign(text::trim_space(line.expose()));
    }
    if (token.empty()) throw Error("token is empty");

    const Me me = check_token(base_url, token);

    Target target = prepare_target(config_path, instance, base_url, env);
    target.config.url = base_url;
    target.config.token = std::move(token);
    // The instance file is saved before the pointer names it, so the default
    // never points at an instance whose save failed.
    target.config.save_to(target.source, env);
    const auto* named = std::get_if<cfg::ConfigSource::Instance>(&target.source.where);
    if (target.becomes_default && named) Instances::on_disk(env).write_default_pointer(named->name);

    out << "Authenticated as " << display_name(me.login, me.full_name) << " on " << base_url << '\n';
    out << "Saved credentials to " << target.source.label() << '\n';
    if (target.becomes_default && named) out << "Set default instance to '" << named->name << "'\n";
}

}  // namespace login

}  // namespace vorn::commands::auth
