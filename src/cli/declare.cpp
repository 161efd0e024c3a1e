/*
 * Builds argument and command declarations. flag, opt and pos each return a chainable A holding an
 * Arg with its kind set, and options and positionals take their value name from the id in
 * capitals. leaf and group wrap args or subcommands into a Command.
 */
#include "cli/declare.hpp"

#include <cctype>

namespace vorn::cli::declare {

namespace {

std::string upper(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F out of toupper's undefined negative range;
    // "board" becomes "BOARD".
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

A flag(std::string id, std::string long_name, std::string help) {
    A x;
    x.a.id = std::move(id);
    x.a.kind = ArgKind::Flag;
    x.a.long_name = std::move(long_name);
    x.a.help = std::move(help);
    return x;
}

A opt(std::string id, std::string long_name, std::string help, ValueType t) {
    A x;
    x.a.kind = ArgKind::Option;
    // upper copies id before the next line moves from it, so this order must stay.
    x.a.value_name = upper(id);
    x.a.id = std::move(id);
    x.a.long_name = std::move(long_name);
    x.a.help = std::move(help);
    x.a.type = t;
    return x;
}

A pos(std::string id, std::string help, ValueType t) {
    A x;
    x.a.kind = ArgKind::Positional;
    x.a.value_name = upper(id);
    x.a.id = std::move(id);
    x.a.help = std::move(help);
    x.a.type = t;
    return x;
}

Command leaf(std::string name, std::string about, std::vector<Arg> args) {
    Command c;
    c.name = std::move(name);
    c.about = std::move(about);
    c.args = std::move(args);
    return c;
}

Command group(std::string name, std::string about, std::vector<Command> subs) {
    Command c;
    c.name = std::move(name);
    c.about = std::move(about);
    c.subcommands = std::move(subs);
    // With no subcommand given, matching fails with an error, or shows help when the group got no
    // tokens at all.
    c.subcommand_required = true;
    return c;
}

}  // namespace vorn::cli::declare
