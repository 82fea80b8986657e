/*
 * Runs helper programs for tests as child processes and waits for them with a time limit. A
 * positive pid_ marks a child not yet reaped; the waiting methods reap it once, keep its result in
 * status_ and set pid_ back to -1, so later calls return at once with the stored result. The X
 * server start builds on the same process handling and learns its display number through a pipe.
 */
#include "support/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dvtn_test {

ChildProcess::~ChildProcess() {
    terminate();
}

bool ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& stderrFile) {
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // These pointers refer into argStrings, which must not grow or go away before the spawn.
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (environment.count(name) == 0)
            envStrings.push_back(entry);
    }
    // An empty value removes the variable from the child: the loop above dropped the inherited
    // entry and nothing replaces it here.
    for (const auto& [name, value] : environment)
        if (!value.empty())
            envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A bare name such as "Xvfb" is searched on PATH; a name with a folder is run as given.
    const int rc = program.has_parent_path()
                       ? posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                       : posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // A failed spawn leaves pid_ unspecified, and a stray positive value would later be
        // signalled.
        pid_ = -1;
        return false;
    }
    return true;
}

int ChildProcess::wait() {
    if (pid_ > 0) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit code and yields -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    return status_;
}

bool ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    return waitUntil(
        [this] {
            if (pid_ <= 0)
                return true;
            int status = 0;
            // With WNOHANG the call returns 0 while the child still runs.
            if (waitpid(pid_, &status, WNOHANG) != pid_)
                return false;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
            return true;
        },
        timeout);
}

void ChildProcess::terminate() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        wait();
    }
}

// The condition is tested before the clock, so even a zero timeout checks it once.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // For "/usr/bin:/bin" the first colon is at 8, so the second folder starts at 9 and ends the
    // loop.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

bool PrivateXServer::start() {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // The server writes its display number to the pipe once it accepts connections.
    const std::string fd = std::to_string(fds[1]);
    const bool started =
        server_.start("Xvfb", {"-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    // The child holds its own copy of the write end. With ours closed, the read below sees end of
    // file if the server exits early, instead of blocking forever.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (started && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    // Reading "99" and a newline gives ":99".
    name_ = ":" + number;
    return true;
}

}  // namespace dvtn_test
