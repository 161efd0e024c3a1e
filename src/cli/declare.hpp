#pragma once
// The small language in which the command families declare their commands
// and arguments (see cli/args/). Only the tree's declarations use it.
#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace vorn::cli::declare {

// Chainable declaration of one argument.
struct A {
    Arg a;
    A& req() {
        a.required = true;
        return *this;
    }
    A& list() {
        a.multiple = true;
        return *this;
    }
    A& def(std::string text) {
        a.default_text = std::move(text);
        return *this;
    }
    A& conflicts(std::vector<std::string> ids) {
        a.conflicts = std::move(ids);
        return *this;
    }
    A& hide() {
        a.hidden = true;
        return *this;
    }
    A& global() {
        a.global = true;
        return *this;
    }
    A& env(const std::string& var, const Env& lookup) {
        a.env = var;
        if (auto v = lookup(var.c_str()); v && !v->empty()) a.env_value = *v;
        return *this;
    }
    A& shorthand(char c) {
        a.short_name = c;
        return *this;
    }
    A& type(ValueType t) {
        a.type = t;
        return *this;
    }
    A& choices(std::vector<PossibleValue> pv) {
        a.type = ValueType::Choice;
        a.choices = std::move(pv);
        return *this;
    }
    A& value_name(std::string n) {
        a.value_name = std::move(n);
        return *this;
    }
    operator Arg() const { return a; }  // NOLINT: declarations read better without a call
};

// A flag: no value, true when given.
A flag(std::string id, std::string long_name, std::string help);
// An option taking a value; its value name is the id in capitals.
A opt(std::string id, std::string long_name, std::string help, ValueType t = ValueType::Text);
// A positional argument; its value name is the id in capitals.
A pos(std::string id, std::string help = {}, ValueType t = ValueType::Text);
// A command without subcommands.
Command leaf(std::string name, std::string about, std::vector<Arg> args = {});
// A command whose subcommand is required (given bare, it shows its help).
Command group(std::string name, std::string about, std::vector<Command> subs);

// Help texts that several families share.
inline const std::string kJsonTable = "Emit JSON instead of a table";
inline const std::string kJsonEnvelope = "Emit a JSON envelope describing the action instead of a status line";
inline const std::string kJsonStatus = "Emit JSON instead of a status line";
inline const std::string kJsonSummary = "Emit JSON instead of a one-line summary";
inline const std::string kJsonKeyValue = "Emit JSON instead of a key-value listing";
inline const std::string kJsonFormatted = "Emit JSON instead of a formatted summary";
inline const std::string kJsonMarkers = "Emit JSON instead of a marker-list";
inline const std::string kBoard = "Board name (defaults to the `board` config value)";
inline const std::string kYes = "Skip the confirmation prompt";
inline const std::string kFieldName =
    "Custom field name (case-sensitive, quote when it contains spaces, e.g. \"AI Agent\")";

}  // namespace vorn::cli::declare
