// HTTPS: a tracker whose certificate nothing vouches for is refused with a
// clear error before anything is sent; a private certificate authority named
// by SSL_CERT_FILE or SSL_CERT_DIR (as the platform's TLS library reads them)
// is trusted.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "commands_support.hpp"

using namespace vorn::testing;
namespace fs = std::filesystem;

namespace {

// Runs `command` through the shell; its standard output.
std::string shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    if (::pclose(pipe) != 0) ADD_FAILURE() << "failed: " << command;
    return out;
}

// A self-signed certificate for 127.0.0.1 and its key; a folder holding the
// certificate under its hash name, as OpenSSL looks it up.
struct Certificate {
    TempDir dir;
    fs::path cert = dir / "cert.pem", key = dir / "key.pem", folder = dir / "ca";
    Certificate() {
        shell(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
            key.string() + " -out " + cert.string() + " 2>/dev/null");
        std::string hash = shell("openssl x509 -hash -noout -in " + cert.string());
        while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
        fs::create_directories(folder);
        fs::copy_file(cert, folder / (hash + ".0"));
    }
};

// The smallest tracker over TLS: who the token belongs to.
struct TlsTracker {
    httplib::SSLServer server;
    std::thread thread;
    std::atomic<int> requests{0};
    int port = 0;
    explicit TlsTracker(const Certificate& c) : server(c.cert.c_str(), c.key.c_str()) {
        server.Get("/api/users/me", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(
                R"({"id":"1-1","login":"jane.doe","fullName":"Jane Doe","email":"jane@example.com","$type":"Me"})",
                "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsTracker() {
        server.stop();
        thread.join();
    }
};

}  // namespace

TEST(Tls, ASelfSignedCertificateIsRefusedUnlessACaFileOrFolderNamesIt) {
    const Certificate c;
    ASSERT_TRUE(c.dir.path() / "cert.pem" == c.cert && fs::exists(c.cert));
    TlsTracker tracker(c);
    ASSERT_GT(tracker.port, 0);
    TempHome home;
    home.write_instance("work", "https://127.0.0.1:" + std::to_string(tracker.port), kToken);
    home.set_default("work");

    struct Case {
        std::map<std::string, std::optional<std::string>> env;
        int status;
        std::string err_part;
        int requests;
    };
    const Case cases[] = {
        {{}, 1, "SSL certificate problem: self-signed certificate", 0},
        {{{"SSL_CERT_FILE", ""}}, 1, "SSL certificate problem: self-signed certificate", 0},
        {{{"SSL_CERT_FILE", c.cert.string()}}, 0, "", 1},
        {{{"SSL_CERT_DIR", c.folder.string()}}, 0, "", 1},
    };
    // Side by side: a refused certificate is a transport error, tried three times.
    std::vector<std::future<RunResult>> runs;
    for (const auto& k : cases)
        runs.push_back(std::async(std::launch::async, [&] { return home.run({"user", "me"}, with_env(k.env)); }));
    int requests = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.env.empty() ? "no variables" : k.env.begin()->first + "=" + *k.env.begin()->second);
        const RunResult r = runs[i].get();
        EXPECT_EQ(r.status, k.status) << r.err;
        EXPECT_NE(r.err.find(k.err_part), std::string::npos) << r.err;
        if (k.status == 0) {
            EXPECT_NE(r.out.find("jane.doe"), std::string::npos) << r.out;
        }
        requests += k.requests;
    }
    // Nothing reached the tracker over a refused connection.
    EXPECT_EQ(tracker.requests, requests);
}
