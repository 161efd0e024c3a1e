#include "support/run_vorn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace vorn::testing {

RunOptions with_env(std::map<std::string, std::optional<std::string>> env) {
    RunOptions options;
    options.env = std::move(env);
    return options;
}

fs::path TempHome::write_instance(const std::string& name, const std::string& url, const std::string& token,
                                  const std::string& extra_yaml) const {
    const fs::path path = instance_file(name);
    write_text(path, "url: \"" + url + "\"\ntoken: \"" + token + "\"\n" + extra_yaml);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    return path;
}

void TempHome::set_default(const std::string& name) const {
    write_text(store() / "config.yml", "default: " + name + "\n");
}

fs::path TempHome::write_file(const std::string& relative, const std::string& text) const {
    const fs::path path = home() / relative;
    write_text(path, text);
    return path;
}

RunResult TempHome::run(const std::vector<std::string>& args, const RunOptions& options,
                        const std::string& binary) const {
    return run_vorn(args, home(), options, binary);
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

RunResult run_vorn(const std::vector<std::string>& args, const fs::path& home, const RunOptions& options,
                   const std::string& binary) {
    if (binary.empty()) throw std::runtime_error("run_vorn: no program to run");
    // Output goes to files so that neither stream can fill a pipe and block.
    const fs::path dir = home / ".run";
    fs::create_directories(dir);
    const fs::path out_file = dir / "stdout";
    const fs::path err_file = dir / "stderr";
    const fs::path in_file = dir / "stdin";
    if (options.stdin_text) write_text(in_file, *options.stdin_text);
    if (options.stdout_path) write_text(out_file, "");
    const std::string in_path = options.stdin_path   ? options.stdin_path->string()
                                : options.stdin_text ? in_file.string()
                                                     : std::string("/dev/null");

    std::map<std::string, std::string> env;
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    env["HOME"] = home.string();
    env["XDG_CONFIG_HOME"] = (home / "config").string();
    env["NO_COLOR"] = "1";
    // A sanitizer build's settings (report format, exit status) reach the
    // program, so a finding in it fails the test the same way as in-process.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env[name] = value;
    }
    for (const auto& [name, value] : options.env) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    // Everything the child needs is built before vfork: the child shares the
    // test's memory, this frame included, until it calls execve or _exit, so it
    // may only make plain system calls. A fork would copy the memory map of a
    // test process full of fake-tracker threads, and on a busy machine that
    // copy cost more than the program's own run.
    std::vector<std::string> env_lines;
    for (const auto& [name, value] : env) env_lines.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& line : env_lines) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_texts{binary};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : arg_texts) argv.push_back(a.data());
    argv.push_back(nullptr);

    int master = -1, slave = -1;
    if (options.typed && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");

    const pid_t pid = ::vfork();
    if (pid < 0) throw std::runtime_error("vfork failed");
    if (pid == 0) {
        // A session of its own: without a pseudo-terminal the program has no
        // controlling terminal and cannot reach the test runner's.
        ::setsid();
        if (slave >= 0) {
            ::close(master);
            ::ioctl(slave, TIOCSCTTY, 0);
        }
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = options.stdout_path ? ::open(options.stdout_path->c_str(), O_WRONLY)
                                            : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (slave > 2) ::close(slave);
        if (options.cwd && ::chdir(options.cwd->c_str()) != 0) ::_exit(126);
        if (options.file_size_limit) {
            // Ignored, a write past the limit fails instead of killing the
            // program; the setting survives exec.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                               static_cast<rlim_t>(*options.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (slave >= 0) ::close(slave);

    RunResult r;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool typed = false;
    bool signalled = false;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (!signalled && ((options.signal_when_exists && fs::exists(*options.signal_when_exists)) ||
                           (options.signal_when && options.signal_when()))) {
            ::kill(pid, options.signal_number);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        if (master >= 0) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) r.terminal.append(buf, static_cast<std::size_t>(n));
                else std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!typed && r.terminal.find(options.prompt) != std::string::npos) {
                const std::string& keys = *options.typed;
                (void)!::write(master, keys.data(), keys.size());
                typed = true;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (master >= 0) {
        // Whatever is still buffered on the terminal.
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            r.terminal.append(buf, static_cast<std::size_t>(n));
        }
        ::close(master);
    }
    r.status = (!r.timed_out && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    if (!r.timed_out && WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = read_text(out_file);
    r.err = read_text(err_file);
    return r;
}

}  // namespace vorn::testing
