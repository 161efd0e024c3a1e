/*
 * Exercises the instance store: the rule for instance names, deriving a name from a URL's first
 * host label, the default-pointer file, and listing and deleting per-instance config files. Each
 * test works inside its own TempDir, so nothing touches the real configuration folder. The outcome
 * helper turns either a returned string or a thrown Error into one string, which lets success and
 * failure sit side by side in the same case tables.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "config/instances.hpp"
#include "support/files.hpp"
#include "util/error.hpp"

using namespace vorn;
using config::instances::DefaultPointer;
using config::instances::derive_instance_from_url;
using config::instances::Instances;
using config::instances::validate_instance_name;
using vorn::testing::mode_of;
using vorn::testing::read_text;
using vorn::testing::TempDir;
using vorn::testing::write_text;

namespace {
// Returns f's string on success, or "error: " followed by the error's one-line chain. Only vorn
// Error is caught, so any other exception still fails the test.
template <class F>
std::string outcome(F&& f) {
    try {
        return f();
    } catch (const Error& e) {
        return "error: " + e.one_line();
    }
}
}  // namespace

// Per the cases: the first character must be an ASCII lowercase letter, and the rest may only be
// lowercase letters, digits or '-'. Trailing and doubled '-' pass. A non-ASCII letter is refused
// with the "must start" message in first place and as an invalid character later, and that
// character is quoted whole.
TEST(InstanceName, NamingRule) {
    struct Case {
        std::string name;
        std::string result;
    };
    const Case cases[] = {
        {"a", "ok"},
        {"a-", "ok"},
        {"a--1", "ok"},
        {"work2", "ok"},
        {"", "error: instance name cannot be empty"},
        {"Work", "error: instance name must start with a lowercase letter: 'Work'"},
        {"2work", "error: instance name must start with a lowercase letter: '2work'"},
        {"-a", "error: instance name must start with a lowercase letter: '-a'"},
        {"ärger", "error: instance name must start with a lowercase letter: 'ärger'"},
        {"work_1",
         "error: instance name contains invalid character '_': only lowercase letters, digits, and '-' allowed"},
        {"wörk",
         "error: instance name contains invalid character 'ö': only lowercase letters, digits, and '-' allowed"},
        {"a/b", "error: instance name contains invalid character '/': only lowercase letters, digits, and '-' allowed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] {
                      validate_instance_name(c.name);
                      return std::string("ok");
                  }),
                  c.result);
}

// The first host label is lower-cased and then checked with the naming rule, whose message is
// wrapped with the label. Single-label hosts (including one with an empty first label,
// ".example.com") and IP addresses are refused with a hint to pass --instance. URL parse failures,
// and URLs that parse but have no host, carry the parser's own reason.
TEST(InstanceName, DerivedFromTheUrlHost) {
    struct Case {
        std::string url;
        std::string result;
    };
    const Case cases[] = {
        {"https://acme.tracker.example:8443/tracker/?x=1", "acme"},
        {"https://ACME.example.com", "acme"},
        {"http:acme.example.com", "acme"},
        {"foo://Acme.example.com/", "acme"},  // host kept as written, label lower-cased
        {"https://localhost:8080",
         "error: cannot derive instance name from single-label host localhost; pass --instance <name>"},
        {"https://.example.com",
         "error: cannot derive instance name from single-label host .example.com; pass --instance <name>"},
        {"http://127.0.0.1:8080",
         "error: cannot derive instance name from IP address 127.0.0.1; pass --instance <name>"},
        {"http://[::1]/", "error: cannot derive instance name from IP address [::1]; pass --instance <name>"},
        {"https://1st.example.com",
         "error: subdomain 1st is not a valid instance name: instance name must start with "
         "a lowercase letter: '1st'"},
        {"https://My_Team.example.com",
         "error: subdomain my_team is not a valid instance name: instance name "
         "contains invalid character '_': only lowercase letters, digits, and '-' "
         "allowed"},
        {"mailto:someone@example.com", "error: URL has no host: mailto:someone@example.com"},
        {"acme.example.com", "error: parse URL acme.example.com: relative URL without a base"},
        {"", "error: parse URL : relative URL without a base"},
        {"https://", "error: parse URL https://: No host part in the URL"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome([&] { return derive_instance_from_url(c.url); }), c.result) << c.url;

    // The internationalised host is only checked when the linked libcurl reports IDN support,
    // because the conversion to an "xn--" label depends on that build feature.
    if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_IDN) {
        EXPECT_EQ(derive_instance_from_url("https://bücher.example.com"), "xn--bcher-kva");
    }
}

// A missing file, a blank file, an empty value and a whitespace-only value all mean no default. A
// value is trimmed but not checked against the naming rule when read, so "Not-Checked" comes back
// as is. A document that is not a mapping, or that has a duplicate key, is an error naming the
// file with line and column.
TEST(DefaultPointerFile, ReadWriteAndMeaningOfBlank) {
    TempDir dir;
    const Instances store(dir / "cfg/vornctl");
    const auto pointer = store.default_pointer_path();
    struct Case {
        const char* text;  // null: no file
        std::string result;
    };
    const Case cases[] = {
        {nullptr, "none"},
        {"   \n\n", "none"},
        {"default:\n", "none"},
        {"default: '   '\n", "none"},
        {"default: '  work '\n", "work"},
        {"other: x\ndefault: Not-Checked\n", "Not-Checked"},
        {"- work\n",
         "error: parse " + pointer.string() + ": invalid type: sequence, expected a mapping at line 1 column 1"},
        {"default: a\ndefault: b\n",
         "error: parse " + pointer.string() + ": duplicate key `default` at line 2 column 1"},
    };
    for (const auto& c : cases) {
        // The file is removed first so that a case without text really has no file, rather than
        // the previous case's file.
        std::filesystem::remove(pointer);
        if (c.text) write_text(pointer, c.text);
        EXPECT_EQ(outcome([&] { return store.read_default_pointer().value_or("none"); }), c.result)
            << (c.text ? c.text : "(none)");
    }

    // Removing the whole folder first shows that writing the pointer creates the missing folders,
    // with the file at 0600 and the folder at 0700.
    std::filesystem::remove_all(dir / "cfg");
    store.write_default_pointer("work");
    EXPECT_EQ(read_text(pointer), "default: work\n");
    EXPECT_EQ(mode_of(pointer), 0600u);
    EXPECT_EQ(mode_of(store.folder()), 0700u);
    EXPECT_EQ(store.read_default_pointer(), "work");
    // A bad name is refused before anything is written, so the earlier "work" pointer stays byte
    // for byte.
    EXPECT_EQ(outcome([&] {
                  store.write_default_pointer("Bad");
                  return std::string("written");
              }),
              "error: instance name must start with a lowercase letter: 'Bad'");
    EXPECT_EQ(read_text(pointer), "default: work\n");
    // The word null is quoted so that it reads back as the text "null" and not as a YAML null,
    // which would mean no default.
    EXPECT_EQ(DefaultPointer{"null"}.serialize(), "default: 'null'\n");

    // Clearing deletes the file; clearing again, with nothing left, is not an error. The folder
    // remains and is left empty.
    store.clear_default_pointer();
    EXPECT_FALSE(std::filesystem::exists(pointer));
    EXPECT_EQ(store.read_default_pointer(), std::nullopt);
    store.clear_default_pointer();  // nothing left to clear
    EXPECT_EQ(std::filesystem::directory_iterator(store.folder()), std::filesystem::directory_iterator());
}

// list takes names from files named config-<name>.yml and returns them in byte order, which puts
// "Zed" before "a". It skips config.yml, an empty name, a different-case prefix or extension, and
// other files. A folder with a matching name is still listed. Names from list are not checked
// against the naming rule.
TEST(InstanceStore, ListExistsAndDelete) {
    TempDir dir;
    const Instances store(dir / "vornctl");
    EXPECT_TRUE(store.list().empty());  // no folder yet
    EXPECT_EQ(store.read_default_pointer(), std::nullopt);

    for (const char* f : {"config-b.yml", "config-a.yml", "config.yml", "config-.yml", "notes.txt", "Config-c.yml",
                          "config-d.YML", "config-Zed.yml", "config-b2.yml"})
        write_text(store.folder() / f, "url: x\n");
    std::filesystem::create_directories(store.folder() / "config-dir.yml");
    EXPECT_EQ(store.list(), (std::vector<std::string>{"Zed", "a", "b", "b2", "dir"}));
    EXPECT_TRUE(store.instance_exists("a"));
    EXPECT_FALSE(store.instance_exists("c"));

    // Deleting removes the file, and a second delete of the same name fails because the instance
    // no longer exists.
    store.delete_instance("a");
    EXPECT_FALSE(std::filesystem::exists(store.folder() / "config-a.yml"));
    EXPECT_EQ(outcome([&] {
                  store.delete_instance("a");
                  return std::string();
              }),
              "error: instance 'a' does not exist");
    // The naming rule comes first, even when such a file exists.
    EXPECT_EQ(outcome([&] {
                  // "Zed" is listed and exists, yet delete refuses it by the naming rule, and the
                  // file is kept.
                  store.delete_instance("Zed");
                  return std::string();
              }),
              "error: instance name must start with a lowercase letter: 'Zed'");
    EXPECT_TRUE(store.instance_exists("Zed"));
}
